/*
 * Moves a block of registration data in chunks and follows its records as they arrive, so that a
 * read can tell when the block is whole. On a read, each accepted answer is added to block, whose
 * size becomes the next request's OFFSET; with the stream check on, the same bytes are fed to it
 * and its result decides whether polling goes on. On a write, sent plays that part and moves on
 * when a request is built, not when it is answered. Validate resets this progress, so it has to
 * run before the first request of a transfer.
 */
#include "CmdSETF.h"

#include <algorithm>

#include "nq/bytes.h"

namespace {

constexpr int kAnswerRefused = 4;
constexpr int kStreamPollMs = 20;
constexpr int kPlainPollMs = 20;
constexpr int kWritePollMs = 1;
constexpr int kBadChunkSize = 1;

constexpr std::uint8_t kTagHeader = 0xFB;
constexpr std::uint8_t kTagGroup = 0xFC;
constexpr std::uint8_t kTagRepeater = 0xFD;

// Bytes of a record head the check reads: length, tag and the counts that follow them.
constexpr std::size_t kHeaderHead = 4;
constexpr std::size_t kGroupHead = 5;
constexpr std::size_t kRecordHead = 3;

// 0xFB to 0xFD are left out of the range because they mark the header, group and repeater records.
bool IsRemoteUnitTag(std::uint8_t tag) {
    return tag == 0xF7 || tag == 0xF8 || tag == 0xF9 || tag == 0xFA || tag == 0xFE;
}

std::size_t RecordLength(const TFrameBytes& b) {
    return nq::le::get16(b, 0);
}

TFrameBytes DecimalParam(std::size_t value) {
    return IntToDecimalBytes(static_cast<int>(value));
}

}  // namespace

void SetfStreamCheck::Reset() {
    stage = kHeader;
    pending.clear();
    lastResult = kNeedMore;
    groupsLeft = repeatersLeft = remoteUnitsLeft = 0;
}

bool SetfStreamCheck::Feed(const std::uint8_t* bytes, std::size_t count) {
    if (lastResult == kFormatError || lastResult == kComplete) return lastResult == kComplete;
    if (bytes && count) pending.insert(pending.end(), bytes, bytes + count);
    // The last call usually ended with kNeedMore; without this the loop would not run and the new
    // bytes would stay unread.
    lastResult = kWorking;
    while (lastResult == kWorking) lastResult = Step();
    return lastResult == kNeedMore || lastResult == kComplete;
}

// One record, or one stage change: kWorking to go on, or the result the walk stops with.
// A length shorter than the head it announces would never move the walk on; such a stream is
// not registration data.
int SetfStreamCheck::Step() {
    // Removes the record at the front of pending, but only once all of it is there. On kNeedMore
    // neither pending nor stage has changed, so the next Feed tries the same record again from its
    // first byte: a record of length 10 with 6 bytes received waits until 4 more arrive. The
    // caller has checked that the head is present, which the length read relies on.
    auto take = [this](std::size_t head) -> int {
        const std::size_t length = RecordLength(pending);
        if (length < head) return kFormatError;
        if (pending.size() < length) return kNeedMore;
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
        return kWorking;
    };
    switch (stage) {
        case kHeader: {
            if (pending.size() < kHeaderHead) return kNeedMore;
            if (pending[2] != kTagHeader) return kFormatError;
            // Copied before take erases the record that holds the count, and stored in the member
            // only after take succeeds.
            const std::uint8_t groups = pending[3];
            if (const int r = take(kHeaderHead); r != kWorking) return r;
            groupsLeft = groups;
            stage = kGroup;
            return kWorking;
        }
        case kGroup: {
            // Reached after the header and again after the remote units of each group, so a header
            // with a group count of 0 completes at once. Bytes that follow the last record stay in
            // pending unchecked.
            if (groupsLeft == 0) return kComplete;
            if (pending.size() < kGroupHead) return kNeedMore;
            if (pending[2] != kTagGroup) return kFormatError;
            const std::uint8_t repeaters = pending[3];
            const std::uint8_t units = pending[4];
            if (const int r = take(kGroupHead); r != kWorking) return r;
            repeatersLeft = repeaters;
            remoteUnitsLeft = units;
            --groupsLeft;
            stage = kRepeaters;
            return kWorking;
        }
        case kRepeaters: {
            if (repeatersLeft == 0) {
                stage = kRemoteUnits;
                return kWorking;
            }
            if (pending.size() < kRecordHead) return kNeedMore;
            if (pending[2] != kTagRepeater) return kFormatError;
            if (const int r = take(kRecordHead); r != kWorking) return r;
            --repeatersLeft;
            return kWorking;
        }
        // stage is a plain int, so a value outside the enum is handled as this stage too.
        case kRemoteUnits:
        default: {
            if (remoteUnitsLeft == 0) {
                stage = kGroup;
                return kWorking;
            }
            if (pending.size() < kRecordHead) return kNeedMore;
            if (!IsRemoteUnitTag(pending[2])) return kFormatError;
            if (const int r = take(kRecordHead); r != kWorking) return r;
            --remoteUnitsLeft;
            return kWorking;
        }
    }
}

CmdSETF::CmdSETF(const std::string& name_, int handle_, int retries_)
    : CmdBase(name_, handle_, retries_) {}

std::unique_ptr<CmdBase> CmdSETF::Clone() const {
    return std::make_unique<CmdSETF>(*this);
}

CmdRSETF::CmdRSETF(int handle_, int retries_) : CmdSETF("RSETF", handle_, retries_) {}

std::unique_ptr<CmdBase> CmdRSETF::Clone() const {
    return std::make_unique<CmdRSETF>(*this);
}

int CmdRSETF::Validate() {
    block.clear();
    streamCheck.Reset();
    lastAnswerEmpty_ = false;
    return 0;
}

int CmdRSETF::BuildRequest(int, TFrameBytes& out) {
    TFrameParams request;
    request["SIZE"] = IntToDecimalBytes(chunkSize);
    // The bytes collected so far give the position: after answers of 4096 and 1000 bytes the next
    // request asks from 5096.
    request["OFFSET"] = DecimalParam(block.size());
    out = BuildTFrame(request, name);
    return out.empty() ? 1 : 0;
}

int CmdRSETF::CheckResponse(int phase) {
    // A refused answer leaves before params, block and the stream check are touched.
    if (statusMinor != 0) return kAnswerRefused;
    params = answers;
    const TFrameBytes data = GetData();
    // Phase 6 is the first answer and replaces whatever block held; the answers to polling
    // requests are appended.
    if (phase == 6) {
        block = data;
    } else {
        block.insert(block.end(), data.begin(), data.end());
    }
    lastAnswerEmpty_ = data.empty();
    if (!useStreamCheck) return 0;
    if (!data.empty()) streamCheck.Feed(data.data(), data.size());
    int failure = 0;
    if (streamCheck.lastResult == SetfStreamCheck::kFormatError)
        failure = kNotRegistrationData;
    else if (streamCheck.lastResult == SetfStreamCheck::kNeedMore && data.empty())
        failure = kBlockIncomplete;
    if (failure == 0) return 0;
    // Callers judge a read by its STATUS alone and store a read judged good, so the answer's
    // 2/0000 must not stand for bytes that are no registration data: a later write of what
    // they parse to would erase the registrations held by the base unit.
    statusMinor = static_cast<std::uint16_t>(failure);
    // params was copied from the answer above, so the rejected bytes have to be taken out again.
    params.erase("DATA");
    return failure;
}

int CmdRSETF::Complete() {
    // Until now DATA holds just the last chunk; this puts the whole block in its place.
    params["DATA"] = block;
    return 0;
}

// With the stream check on, a format error ends the polling just as completion does. Without it
// the size is tested between chunks, so block can end up longer than the limit: two chunks of 4096
// stop at exactly 8192, while chunks of 3000 stop at 9000.
bool CmdRSETF::PollAgain() {
    if (useStreamCheck) return streamCheck.lastResult == SetfStreamCheck::kNeedMore;
    // An answer without bytes means the block has ended; asking on would bring no more.
    return block.size() < kPlainReadBytes && !lastAnswerEmpty_;
}

int CmdRSETF::PollIntervalMs() {
    if (!PollAgain()) return 0;
    return useStreamCheck ? kStreamPollMs : kPlainPollMs;
}

CmdWSETF::CmdWSETF(int handle_) : CmdSETF("WSETF", handle_, 0) {}

std::unique_ptr<CmdBase> CmdWSETF::Clone() const {
    return std::make_unique<CmdWSETF>(*this);
}

int CmdWSETF::Validate() {
    sent = 0;
    return chunkSize < 1 ? kBadChunkSize : 0;
}

// A block no longer than one chunk goes out whole from offset 0, whatever sent holds. A longer one
// is cut: 5000 bytes with a chunkSize of 2048 go out as 2048 at 0, 2048 at 2048 and 904 at 4096.
int CmdWSETF::BuildRequest(int, TFrameBytes& out) {
    TFrameParams request;
    const std::size_t length = block.size();
    const std::size_t chunk = static_cast<std::size_t>(std::max(chunkSize, 1));
    // Limiting sent to the range from 0 to length keeps the unsigned subtraction below from
    // wrapping.
    const std::size_t from = std::min(static_cast<std::size_t>(std::max(sent, 0)), length);
    std::size_t n = length;
    std::size_t offset = 0;
    if (chunk < length) {
        n = std::min(chunk, length - from);
        offset = from;
    }
    request["SIZE"] = DecimalParam(n);
    request["OFFSET"] = DecimalParam(offset);
    request["DATA"] = TFrameBytes(block.begin() + static_cast<std::ptrdiff_t>(offset),
                                  block.begin() + static_cast<std::ptrdiff_t>(offset + n));
    out = BuildTFrame(request, name);
    if (out.empty()) return 1;
    // Set only once a frame exists, so a failed build leaves the position where it was.
    sent = static_cast<int>(offset + n);
    return 0;
}

bool CmdWSETF::PollAgain() {
    // For an empty block this is false from the start, so no polling request is called for.
    return sent < static_cast<int>(block.size());
}

int CmdWSETF::PollIntervalMs() {
    return PollAgain() ? kWritePollMs : 0;
}
