/*
 * Turns a name and its parameters into a T frame and takes the answer apart in stages: envelope,
 * payload, name, status. Each stage relies on the one before it, since the payload parser gets its
 * offset and length from the envelope check and the status is looked up among the parsed
 * parameters. The static functions receive their error factory from the caller, which decides the
 * stage number of a fault; parseFrame supplies those of this command. request survives a run,
 * while answer and the status numbers are replaced.
 */
#include "Tcmd.h"

#include <algorithm>

#include "ArgException.h"
#include "nq/bytes.h"

namespace norvaq::com {
namespace {

// Answer stages.
constexpr int kStageEnvelope = 1;
constexpr int kStagePayload = 2;
constexpr int kStageName = 3;
constexpr int kStageStatus = 4;

// Envelope details.
constexpr std::size_t kMinFrame = 5;
constexpr int kEnvTooShort = 1;
constexpr int kEnvNotT = 2;
constexpr int kEnvSizeCode = 3;
constexpr int kEnvSize = 4;
constexpr int kEnvSum1 = 5;
constexpr int kEnvSum2 = 6;
constexpr int kEnvSum4 = 7;

// Payload details.
constexpr int kPayBeyondFrame = 1;
constexpr int kPayNoColon = 2;
constexpr int kPayEmptyName = 3;
constexpr int kPayNoEquals = 4;
constexpr int kPayEmptyKey = 5;
constexpr int kPayNoLength = 6;
constexpr int kPayShortValue = 7;

constexpr std::uint8_t kColon = ':';
constexpr std::uint8_t kEquals = '=';

// For every size code header equals lengthAt + lengthBytes, and the checksum is as wide as the
// length field except for "E", which has none.
struct Envelope {
    std::size_t header;    // bytes before the payload
    std::size_t lengthAt;  // offset of the length field
    std::size_t lengthBytes;
    std::size_t sumBytes;  // 0 for "E"
    int sumDetail;
};

bool EnvelopeOf(std::uint8_t sizeCode, Envelope& e) {
    switch (sizeCode) {
        case kTFrameSize1:
            e = {3, 2, 1, 1, kEnvSum1};
            return true;
        case kTFrameSize2:
            e = {4, 2, 2, 2, kEnvSum2};
            return true;
        case kTFrameSize4:
            e = {6, 2, 4, 4, kEnvSum4};
            return true;
        case kTFrameSizeE:
            e = {6, 2, 4, 0, 0};
            return true;
        default:
            return false;
    }
}

std::uint64_t LittleEndian(const ByteVector& bytes, std::size_t at, std::size_t count) {
    std::uint64_t v = 0;
    // Walks from the last byte down to the first, so the bytes 34 12 (hex) give 0x12 and then
    // 0x1234. The caller must have checked that the range lies inside the frame.
    for (std::size_t i = count; i > 0; --i) v = (v << 8) | bytes[at + i - 1];
    return v;
}

// The bytes [from, to) of the frame cut at their first NUL.
std::string CutAtNul(const ByteVector& frame, std::size_t from, std::size_t to) {
    const auto begin = frame.begin() + static_cast<std::ptrdiff_t>(from);
    const auto end = frame.begin() + static_cast<std::ptrdiff_t>(to);
    return std::string(begin, std::find(begin, end, std::uint8_t{0}));
}

ErrorFunction StageError(int stage) {
    // Fixes the stage and leaves the detail open, so a parser can report what went wrong without
    // knowing which stage it serves.
    return [stage](int detail) { return ComLibException(stage, detail); };
}

}  // namespace

Tcmd::Tcmd(const std::string& name) : name_(name) {}

// request is left alone, so the same command object can be run again with its arguments.
void Tcmd::clearAnswer() {
    answer.clear();
    statusMajor = 0;
    statusMinor = 0;
}

ByteVector Tcmd::buildRequest(State) {
    ByteVector frame = buildTcmdFrame(name(), request);
    // Nothing this layer sends comes near the limit; an oversized value must not leave as an
    // empty or truncated frame.
    ThrowUnless(!frame.empty(), ArgException::IllegalValueFunctor(name()));
    return frame;
}

void Tcmd::parseFrame(State, const ByteVector& frame) {
    const auto payload = extractTcmdPrmsFrame(frame, StageError(kStageEnvelope));
    std::string answerName;
    parseTcmdPrmsFrame(frame, payload, answerName, answer, StageError(kStagePayload));
    // Compared only after the whole payload was read, so answer already holds the other command's
    // parameters when this throws.
    if (answerName != name()) throw ComLibException(kStageName, 0);
    const auto [major, minor] = answer.getStatusValues(StageError(kStageStatus));
    // Assigned last, after everything that can throw, so a faulty answer leaves the earlier
    // numbers in place.
    statusMajor = major;
    statusMinor = minor;
}

void Tcmd::setPrm(const std::string& key, const std::string& value) {
    // Copies by size, not up to a NUL, so a value made of 64 zero bytes is stored as 64 bytes.
    request.set(key, ByteVector(value.begin(), value.end()));
}

ByteVector Tcmd::buildTcmdFrame(const std::string& name, const TcmdPrms& request) {
    return BuildTFrame(request.values(), name);
}

std::pair<int, int> Tcmd::extractTcmdPrmsFrame(const ByteVector& frame,
                                               const ErrorFunction& error) {
    if (frame.size() < kMinFrame) throw error(kEnvTooShort);
    if (frame[0] != kTFrameStart) throw error(kEnvNotT);
    Envelope e{};
    if (!EnvelopeOf(frame[1], e)) throw error(kEnvSizeCode);
    // A 4-byte length field does not fit a 5-byte frame: the size cannot be what it says.
    if (frame.size() < e.header) throw error(kEnvSize);
    const std::uint64_t length = LittleEndian(frame, e.lengthAt, e.lengthBytes);
    // In 64 bits: a 4-byte length near 4 GiB must not wrap into a match.
    if (static_cast<std::uint64_t>(e.header) + length + e.sumBytes != frame.size())
        throw error(kEnvSize);
    if (e.sumBytes > 0) {
        std::uint32_t sum = 0;
        for (std::size_t i = e.header; i < e.header + length; ++i) sum += frame[i];
        // The sum is compared modulo the checksum's width. With a one-byte checksum the mask is
        // 0xFF, so a payload sum of 300 must be stored as 44.
        const std::uint64_t mask = e.sumBytes == 4 ? 0xFFFFFFFFull : (1ull << (8 * e.sumBytes)) - 1;
        // The size match above bounds length by the frame's size, so this cast loses nothing and
        // the checksum bytes exist.
        const std::size_t sumAt = e.header + static_cast<std::size_t>(length);
        if ((sum & mask) != LittleEndian(frame, sumAt, e.sumBytes)) throw error(e.sumDetail);
    }
    return {static_cast<int>(e.header), static_cast<int>(length)};
}

void Tcmd::parseTcmdPrmsFrame(const ByteVector& frame, const std::pair<int, int>& payload,
                              std::string& name, TcmdPrms& parameters, const ErrorFunction& error) {
    parameters.clear();
    const auto [offset, length] = payload;
    // Checked here as well because this function is public and may be given a pair that did not
    // come from extractTcmdPrmsFrame. The addition is done in 64 bits so that it cannot overflow
    // an int.
    if (offset < 0 || length < 0 ||
        static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length) > frame.size())
        throw error(kPayBeyondFrame);
    const std::size_t begin = static_cast<std::size_t>(offset);
    const std::size_t end = begin + static_cast<std::size_t>(length);

    const auto first = frame.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = frame.begin() + static_cast<std::ptrdiff_t>(end);
    const auto colon = std::find(first, last, kColon);
    if (colon == last) throw error(kPayNoColon);
    const std::size_t colonAt = static_cast<std::size_t>(colon - frame.begin());
    std::string readName = CutAtNul(frame, begin, colonAt);
    if (readName.empty()) throw error(kPayEmptyName);
    name = std::move(readName);

    std::size_t pos = colonAt + 1;
    // A payload that ends right after the colon is valid and gives no parameters. For AB:N= 02 00
    // 12, with 12 as text, pos starts at 3, "=" is at 4, the length is read at 5, the value at 7,
    // and pos ends at 9, which is end.
    while (pos < end) {
        // Searched only from the start of a key. Values are skipped by their length, so "=", ":"
        // or NUL bytes inside them do no harm.
        const auto eq = std::find(frame.begin() + static_cast<std::ptrdiff_t>(pos), last, kEquals);
        if (eq == last) throw error(kPayNoEquals);
        const std::size_t eqAt = static_cast<std::size_t>(eq - frame.begin());
        std::string key = CutAtNul(frame, pos, eqAt);
        if (key.empty()) throw error(kPayEmptyKey);
        pos = eqAt + 1;
        // eqAt lies below end, so pos is at most end and this unsigned subtraction cannot wrap.
        // The same holds after the two length bytes are skipped.
        if (end - pos < 2) throw error(kPayNoLength);
        const std::size_t valueLength = nq::le::get16(frame, pos);
        pos += 2;
        if (end - pos < valueLength) throw error(kPayShortValue);
        const auto value = frame.begin() + static_cast<std::ptrdiff_t>(pos);
        parameters.set(key, ByteVector(value, value + static_cast<std::ptrdiff_t>(valueLength)));
        pos += valueLength;
    }
}

}  // namespace norvaq::com
