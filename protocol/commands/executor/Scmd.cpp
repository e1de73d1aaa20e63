/*
 * Builds binary request frames, takes their answers apart, and picks frames out of a byte stream.
 * The executor's path is buildRequest, then parseFrame, then isOk; a stream receiver uses
 * syncFrameStart, extractFrame and verifyFrame instead. Both paths depend on requestFrame or
 * answerFrame, which clearAnswer empties between runs. An answer is matched against the request
 * last built, so verifyFrame accepts nothing before buildRequest has run.
 */
#include "Scmd.h"

#include "ExecResult.h"
#include "NqChType/NqChType.h"

namespace norvaq::com {
namespace {

// Where the family's programming errors say they come from.
constexpr const char* kSource = "norvaq\\com\\Scmd";
constexpr int kLineIllegalMode = 66;
constexpr int kLineOversized = 67;

constexpr std::size_t kCheckBytes = 2;
// Stream receivers also take frames that start with this byte.
constexpr std::uint8_t kOtherStartByte = 0x02;

// The length travels low byte first, so 0x2C 0x01 is 300. The CRC at the frame's end has the
// opposite order.
std::size_t LengthField(std::uint8_t low, std::uint8_t high) {
    return static_cast<std::size_t>(low) | (static_cast<std::size_t>(high) << 8);
}

ExecResult Fault(const char* step, int code) {
    return ExecResult(ExecResult::Error, step, code, 0);
}

}  // namespace

Scmd::Scmd(std::uint8_t code, int mode) : checkMode(mode), commandByte(code) {}

void Scmd::clearAnswer() {
    requestFrame.clear();
    answerData.clear();
    // The last run's answer must not vouch for this one.
    answerFrame.clear();
}

ByteVector Scmd::buildRequest(State state) {
    const ByteVector data = payload(state);
    requestFrame = BuildFrame(startByte, commandByte, subByte, data, checkMode);
    return requestFrame;
}

void Scmd::parseFrame(State, const ByteVector& frame) {
    // Kept before any check, so a refused frame can still be looked at after the throw and isOk
    // reads its status. answerData is assigned only once both checks have passed.
    answerFrame = frame;
    // Status comes before length: a refusal whose length is wrong as well is reported as 201, not
    // 203.
    DoVerifyParseFrameCmd2(frame);
    const std::size_t n = GetDataLength(frame);
    const auto data = frame.begin() + static_cast<std::ptrdiff_t>(kDataAt);
    answerData.assign(data, data + static_cast<std::ptrdiff_t>(n));
}

bool Scmd::isOk() const {
    // The size test makes this false after clearAnswer, when there is no status byte to read.
    return answerFrame.size() > kSubAt && answerFrame[kSubAt] == kAccepted;
}

int Scmd::syncFrameStart(std::deque<std::uint8_t>& queue) {
    while (!queue.empty()) {
        if (queue[0] != startByte) {
            queue.pop_front();
            continue;
        }
        // A lone start byte stays queued because its command byte may still arrive. With 55 01 in
        // the queue, 55 is dropped and 1 is returned.
        if (queue.size() < 2) return 1;
        if (queue[1] == commandByte) return static_cast<int>(queue.size());
        queue.pop_front();
        queue.pop_front();
    }
    return 0;
}

bool Scmd::verifyFrame(State state, const ByteVector& frame) {
    // False means the frame belongs to something else and may be ignored; a throw further down
    // means it is this command's answer but damaged.
    if (frame.empty() || requestFrame.empty() || frame[kStartAt] != requestFrame[kStartAt])
        return false;
    if (!matchesCommand(state, frame)) return false;
    DoVerifyParseValidateValue(state, frame);
    return true;
}

bool Scmd::matchesCommand(State, const ByteVector& frame) {
    return frame.size() > kCommandAt && requestFrame.size() > kCommandAt &&
           frame[kCommandAt] == requestFrame[kCommandAt];
}

void Scmd::DoVerifyParseFrameCmd2(const ByteVector& frame) {
    if (frame.size() <= kSubAt || frame[kSubAt] != kAccepted)
        throw Fault("Scmd::DoVerifyParseFrameCmd2", kFaultRefused);
}

void Scmd::DoVerifyParseValidateValue(State, const ByteVector& frame) {
    if (checkMode != CheckCrc) return;
    if (frame.size() < kCheckBytes) throw Fault("Scmd::DoVerifyParseValidateValue", kFaultCrc);
    const std::size_t checkAt = frame.size() - kCheckBytes;
    const std::uint16_t crc = Crc16(std::span(frame).first(checkAt));
    // High byte first: a frame ending in 12 34 (hex) stores 0x1234. The CRC covers everything in
    // front of these two bytes, the start byte included.
    const std::uint16_t stored =
        static_cast<std::uint16_t>((frame[checkAt] << 8) | frame[checkAt + 1]);
    if (crc != stored) throw Fault("Scmd::DoVerifyParseValidateValue", kFaultCrc);
}

bool Scmd::extractFrame(std::deque<std::uint8_t>& queue, ByteVector& out) {
    if (queue.size() < kFrameOverhead) return false;
    if (queue[kStartAt] != kStartByte && queue[kStartAt] != kOtherStartByte) return false;
    // The length field counts only the data, so the fixed overhead is added. The size test above
    // guarantees that both length bytes are present.
    const std::size_t size = LengthField(queue[kLengthAt], queue[kLengthAt + 1]) + kFrameOverhead;
    if (queue.size() < size) return false;
    const auto end = queue.begin() + static_cast<std::ptrdiff_t>(size);
    // The copy must come before the erase, which invalidates both iterators.
    out.assign(queue.begin(), end);
    queue.erase(queue.begin(), end);
    return true;
}

ByteVector Scmd::payload(State) {
    return ByteVector(4, 0);
}

ByteVector Scmd::BuildFrame(std::uint8_t start, std::uint8_t command, std::uint8_t sub,
                            std::span<const std::uint8_t> data, int mode) {
    if (mode != CheckByteSum && mode != CheckCrc)
        throw detail::SeriousError(kSource, kLineIllegalMode, "illegal value.");
    // The length field would not hold it; nothing of this program sends more than 26 bytes.
    if (data.size() > kMaxData)
        throw detail::SeriousError(kSource, kLineOversized, "illegal value.");
    return BuildSFrame(start, command, sub, data, mode);
}

std::size_t Scmd::GetDataLength(const ByteVector& frame) {
    if (frame.size() < kDataAt) throw Fault("Scmd::GetDataLength", kFaultLength);
    const std::size_t n = LengthField(frame[kLengthAt], frame[kLengthAt + 1]);
    // Only a shortage is a fault. Bytes behind the data, the check bytes among them, are expected
    // and not counted in n.
    if (frame.size() < kDataAt + n) throw Fault("Scmd::GetDataLength", kFaultLength);
    return n;
}

}  // namespace norvaq::com
