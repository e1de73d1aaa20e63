/*
 * Answers a host on a serial line the way a collector does, with the data sets, logger and radio
 * kept in one state object. Bytes arrive through a hook on the base unit that shares the line;
 * takeBytes builds request frames from them, answer checks and records each one, perform turns it
 * into replies, and send applies a fault and writes at line speed. A header request must select a
 * data set before blocks can be fetched. One mutex guards the state, records and counters, and it
 * is not held while the line pauses or is written.
 */
#include "nqsim/CollectorDevice.h"

#include <algorithm>

#include "nq/bytes.h"
#include "nq/log.h"

namespace nqsim {
namespace {

using namespace std::chrono_literals;

constexpr const char* kModule = "nqsim";

// A request the host leaves unfinished this long is given up when the next bytes come.
constexpr auto kStaleRequest = 300ms;
// No request of the collector's host carries more data than its 128-byte request block.
constexpr std::size_t kMaxRequestData = 128;
// The start byte, command, sub byte and a 16-bit length, low byte first. The data and a two-byte
// sum follow, so a request with 8 data bytes is 5 + 8 + 2 = 15 bytes long.
constexpr std::size_t kHeaderSize = 5;
constexpr std::uint8_t kTStart = 'T';
constexpr std::uint8_t kWakeUp = 0x00;

// After a 0x01: whether `next` continues a request (a command the collector knows). 'T' is a
// command (the header write 0x54) and also starts a T-frame: a T-frame has its size code after
// the 'T', a header write its sub byte 0; without the byte after it, the T-frame side has it.
bool startsRequest(std::span<const std::uint8_t> next) {
    // The caller must pass at least one byte, since the first is read unchecked.
    if (!CollectorKnowsCommand(next[0])) return false;
    if (next[0] != kTStart) return true;
    if (next.size() < 2) return false;
    const std::uint8_t size = next[1];
    return size != '1' && size != '2' && size != '4' && size != 'E';
}

constexpr std::uint8_t kDataHeaderCommand = 0x11;
constexpr std::size_t kDataHeaderPart = 16;
constexpr std::size_t kDataHeaderSize = 64;
constexpr std::size_t kDataHeaderCountAt = 58;
constexpr std::uint8_t kNoMoreRecords = 4;

// The 64-byte data header of the 0x11 family for a data set: the first bytes of its header,
// and at 58 its byte count and the two bytes the count includes beyond the data.
std::vector<std::uint8_t> dataHeaderOf(const CollectorDataSet& set) {
    std::vector<std::uint8_t> h(kDataHeaderSize, 0);
    std::copy_n(set.header.begin(), std::min(kDataHeaderCountAt, set.header.size()), h.begin());
    const std::size_t count = set.data.size() + 2;
    nq::le::put16(h, kDataHeaderCountAt, static_cast<std::uint16_t>(count));
    return h;
}

// Sub bytes of a block request: go on to the next block, or send the last one again.
constexpr std::uint8_t kBlockNext = 0x06;
constexpr std::uint8_t kBlockAgain = 0x15;
// First data byte of the two replies to a delete, sent in this order.
constexpr std::uint8_t kDeleteAccepted = 1;
constexpr std::uint8_t kDeleteDone = 2;

LoggerMessage ack(std::uint8_t command, std::vector<std::uint8_t> data = {0, 0, 0, 0}) {
    return {command, kLoggerAck, std::move(data)};
}
LoggerMessage refusal(std::uint8_t command) {
    return {command, kLoggerNak, {}};
}

// Time on a line of `baud` baud for `bytes` bytes of 10 bits.
std::chrono::microseconds lineTime(std::size_t bytes, std::uint32_t baud) {
    // Multiplied in 64 bits before dividing, to keep the fraction of a bit time: 100 bytes at 9600
    // baud give 104166 microseconds. The baud rate must not be 0, so callers test for that first.
    return std::chrono::microseconds(static_cast<std::int64_t>(bytes) * 10'000'000 / baud);
}

}  // namespace

CollectorDevice::CollectorDevice(const CollectorOptions& options)
    : options_(options),
      clock_(std::make_shared<UnitClock>(UnitClockOptions{
          .skew = options.clockSkew, .diff = options.zoneDiff, .status = kCollectorStatusDone})) {
    if (options_.sampleData) {
        state_.dataSets = CollectorSampleDataSets();
        state_.logger = CollectorLoggerState::Sample();
        state_.radio = CollectorRadioState::Sample();
    }
    BaseUnitOptions unit = options_.unit;
    // The hook returns how many bytes it took from the front. It captures this object, so it must
    // be set in the options before the unit is built from them.
    unit.sharedLine = [this](std::span<const std::uint8_t> b, PtyDevice& line) {
        return takeBytes(b, line);
    };
    unit_ = std::make_unique<BaseUnit>(unit);
    // Both responders share ownership of the clock, so a time written with WDTIM is kept in the
    // same object that RDTIM reads.
    unit_->setResponder("RDTIM", [c = clock_](const Request&) { return c->readReply(); });
    unit_->setResponder("WDTIM", [c = clock_](const Request& r) { return c->write(r); });
}

CollectorDevice::~CollectorDevice() {
    // The unit goes first because its hook calls back into this object and needs the mutex and
    // state still alive.
    unit_.reset();
}

CollectorState CollectorDevice::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void CollectorDevice::setState(const CollectorState& state) {
    std::lock_guard lock(mutex_);
    state_ = state;
    // The old position may point into data sets that are gone, so block requests are refused until
    // the host selects a set again.
    current_.reset();
    lastBlock_.reset();
    dataHeaderBlocks_ = false;
}

void CollectorDevice::update(const std::function<void(CollectorState&)>& change) {
    std::lock_guard lock(mutex_);
    // Runs with the mutex held, so the callback must not call this object's other methods. Unlike
    // setState, it leaves a block transfer at its current position.
    change(state_);
}

void CollectorDevice::setRefused(std::uint8_t command, bool refused) {
    std::lock_guard lock(mutex_);
    if (refused)
        refused_.insert(command);
    else
        refused_.erase(command);
}

void CollectorDevice::queueFault(const CollectorFault& fault) {
    std::lock_guard lock(mutex_);
    // Each queued fault is used up by one reply, not one request: a delete sends two replies and
    // can take two faults.
    queuedFaults_.push_back(fault);
}

void CollectorDevice::setDefaultFault(const CollectorFault& fault) {
    std::lock_guard lock(mutex_);
    defaultFault_ = fault;
}

std::vector<CollectorRequest> CollectorDevice::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void CollectorDevice::clearRequests() {
    // The counters for finished replies, wake-ups and breaks run on, so waitForRequests counts
    // from here but waitForRepliesDone does not.
    std::lock_guard lock(mutex_);
    requests_.clear();
    lineBytes_.clear();
}

bool CollectorDevice::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Requests with a bad sum count too. The condition is tested before waiting, so requests that
    // came earlier are not missed; false means the time ran out.
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

std::size_t CollectorDevice::repliesDone() const {
    std::lock_guard lock(mutex_);
    // Counts requests whose answering is over, not reply frames. A request that got no reply is
    // counted as well.
    return repliesDone_;
}

bool CollectorDevice::waitForRepliesDone(std::size_t count,
                                         std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return repliesDone_ >= count; });
}

std::vector<std::uint8_t> CollectorDevice::lineBytes() const {
    std::lock_guard lock(mutex_);
    return lineBytes_;
}

std::size_t CollectorDevice::wakeUps() const {
    std::lock_guard lock(mutex_);
    return wakeUps_;
}

std::size_t CollectorDevice::breaks() const {
    std::lock_guard lock(mutex_);
    return breaks_;
}

// Returns the number of bytes taken; those left over belong to the base-unit side. An unfinished
// request stays in pending_ between calls, so a frame may arrive in pieces.
std::size_t CollectorDevice::takeBytes(std::span<const std::uint8_t> bytes, PtyDevice& line) {
    const auto now = std::chrono::steady_clock::now();
    if (!pending_.empty() && now - lastByte_ >= kStaleRequest) {
        nq::log::write(nq::log::Level::Info, kModule, "COM%d: dropped %zu bytes of a request",
                       comNumber(), pending_.size());
        pending_.clear();
    }
    lastByte_ = now;
    std::size_t used = 0;
    while (used < bytes.size() && !line.stopping()) {
        const std::uint8_t c = bytes[used];
        if (pending_.empty()) {
            // Only between requests: inside one, the same value can be a command or data byte.
            if (c == kTStart) break;  // a T-frame: the base-unit side's
            ++used;
            std::lock_guard lock(mutex_);
            lineBytes_.push_back(c);
            if (c == kWakeUp) ++wakeUps_;
            if (c == kLoggerSoh) pending_.push_back(c);
            continue;  // anything else before a request is line noise
        }
        // The byte is not yet taken here, so the next round sees it with nothing pending. For 01
        // 54 31 the 01 counts as a break, then the 'T' ends the loop and goes to the base-unit
        // side.
        if (pending_.size() == 1 && !startsRequest(bytes.subspan(used))) {
            // The 0x01 stood alone (the host's break byte); look at this byte afresh.
            std::lock_guard lock(mutex_);
            ++breaks_;
            pending_.clear();
            continue;
        }
        ++used;
        pending_.push_back(c);
        {
            std::lock_guard lock(mutex_);
            lineBytes_.push_back(c);
        }
        if (pending_.size() < kHeaderSize) continue;
        const std::size_t n = nq::le::get16(pending_, 3);
        // Tested as soon as the length is in, so a garbled length cannot make the collector wait
        // for thousands of bytes. What follows is read as if between requests.
        if (n > kMaxRequestData) {
            nq::log::write(nq::log::Level::Info, kModule, "COM%d: request of %zu bytes dropped",
                           comNumber(), n);
            pending_.clear();
            continue;
        }
        if (pending_.size() < kHeaderSize + n + 2) continue;
        const std::vector<std::uint8_t> frame = std::move(pending_);
        // A moved-from vector has no guaranteed content, and the next byte relies on this one
        // being empty.
        pending_.clear();
        // Called without the mutex, which answer takes itself. Further bytes wait until the
        // replies are out.
        answer(frame, line);
    }
    return used;
}

void CollectorDevice::answer(const std::vector<std::uint8_t>& frame, PtyDevice& line) {
    CollectorRequest request;
    request.frame = frame;
    unsigned sum = 0;
    // The sum covers everything before its own two bytes, modulo 65536. For 01 11 01 00 00 it is
    // 0x13, so the frame must end in 13 00.
    for (std::size_t i = 0; i + 2 < frame.size(); ++i) sum += frame[i];
    request.sumOk = (sum & 0xFFFFu) == nq::le::get16(frame, frame.size() - 2);
    request.message = {frame[1], frame[2], {frame.begin() + kHeaderSize, frame.end() - 2}};
    {
        std::lock_guard lock(mutex_);
        // Recorded before it is carried out, so a waiting thread can wake while the replies are
        // still to come.
        requests_.push_back(request);
    }
    changed_.notify_all();

    std::vector<CollectorReply> replies;
    if (request.sumOk) {
        replies = perform(request.message);
    } else {
        nq::log::write(nq::log::Level::Info, kModule, "COM%d: request 0x%02X with a bad sum",
                       comNumber(), request.message.command);
    }
    // The request's own time on the line, before the collector has it whole.
    if (options_.baud > 0 && !replies.empty())
        line.pause(
            std::chrono::ceil<std::chrono::milliseconds>(lineTime(frame.size(), options_.baud)));
    for (const CollectorReply& out : replies) {
        if (out.pauseBefore.count() > 0 && !line.pause(out.pauseBefore)) break;
        // The fault is chosen by the reply's command, which can differ from the request's: the end
        // of a 0x11 transfer answers a block request with command 0x11.
        send(out.message, takeFault(out.message.command), line);
    }
    {
        std::lock_guard lock(mutex_);
        // Reached also after a bad sum or a broken-off pause, so waiters are not left hanging.
        ++repliesDone_;
    }
    changed_.notify_all();
}

// Changes the state in one step under the mutex and only returns the replies, so that their pauses
// happen after it is released.
std::vector<CollectorReply> CollectorDevice::perform(const LoggerMessage& request) {
    std::lock_guard lock(mutex_);
    const std::uint8_t cmd = request.command;
    if (refused_.count(cmd)) return {{refusal(cmd)}};
    auto& sets = state_.dataSets;
    // A data-set number from 1; nullopt for one the collector does not hold.
    auto setAt = [&](std::uint8_t number) -> std::optional<std::size_t> {
        if (number < 1 || number > sets.size()) return std::nullopt;
        return std::size_t{number} - 1;
    };
    switch (cmd) {
        case kCollectorMachineCodeCommand:
            return {{ack(cmd, {static_cast<std::uint8_t>(state_.machineCode & 0xFF),
                               static_cast<std::uint8_t>(state_.machineCode >> 8),
                               state_.machineCodeExtra[0], state_.machineCodeExtra[1]})}};
        case kCollectorMemo:
            // Sub 0 writes exactly 8 bytes and puts a zero after them; sub 1 reads back the whole
            // array.
            if (request.sub == 0) {
                if (request.data.size() != 8) return {{refusal(cmd)}};
                std::copy(request.data.begin(), request.data.end(), state_.memo.begin());
                state_.memo[8] = 0;
                return {{ack(cmd)}};
            }
            if (request.sub == 1) return {{ack(cmd, {state_.memo.begin(), state_.memo.end()})}};
            return {{refusal(cmd)}};
        case kCollectorRequest:
            return {{ack(cmd)}};
        case kCollectorList: {
            std::vector<std::uint8_t> data;
            for (const CollectorDataSet& s : sets) {
                // High byte first, unlike the machine code: model 161 is sent as 00 A1. A set's
                // place in this list, counted from 1, is the number other requests use.
                data.push_back(static_cast<std::uint8_t>(s.modelCode() >> 8));
                data.push_back(static_cast<std::uint8_t>(s.modelCode() & 0xFF));
            }
            return {{ack(cmd, std::move(data))}};
        }
        case kCollectorHeader: {
            const auto at = setAt(request.sub);
            if (!at) return {{refusal(cmd)}};
            current_ = at;
            lastBlock_.reset();
            dataHeaderBlocks_ = false;
            return {{ack(cmd, sets[*at].header)}};
        }
        case kDataHeaderCommand: {
            const auto at = setAt(request.sub);
            // An unknown number is acknowledged with zeros rather than refused, and the earlier
            // selection stays.
            if (!at) return {{ack(cmd, {0, 0, 0, 0})}};
            current_ = at;
            lastBlock_.reset();
            dataHeaderBlocks_ = true;
            const std::size_t bytes = sets[*at].data.size();
            // This length leaves out the two extra bytes of the data header: 2880 bytes are
            // announced as 01 00 40 0B. Four header parts of 16 bytes normally follow, five
            // replies in all.
            std::vector<CollectorReply> out{
                {ack(cmd, {1, 0, static_cast<std::uint8_t>(bytes & 0xFF),
                           static_cast<std::uint8_t>((bytes >> 8) & 0xFF)})}};
            if (state_.dataHeaderAnswer) {
                out.push_back({ack(cmd, {0, *state_.dataHeaderAnswer, 0, 0})});
                return out;
            }
            const std::vector<std::uint8_t> h = dataHeaderOf(sets[*at]);
            for (std::size_t part = 0; part < kDataHeaderSize / kDataHeaderPart; ++part) {
                const auto from = h.begin() + static_cast<std::ptrdiff_t>(part * kDataHeaderPart);
                out.push_back({ack(cmd, {from, from + kDataHeaderPart})});
            }
            return out;
        }
        case kCollectorBlock: {
            // The index is tested again because update can shorten the list after a set was
            // selected.
            if (!current_ || *current_ >= sets.size()) return {{refusal(cmd)}};
            std::size_t block = 0;
            if (request.sub == kBlockNext) {
                block = lastBlock_ ? *lastBlock_ + 1 : 0;
            } else if (request.sub == kBlockAgain) {
                block = lastBlock_.value_or(0);
            } else {
                return {{refusal(cmd)}};
            }
            const std::vector<std::uint8_t>& data = sets[*current_].data;
            const std::size_t from = block * kCollectorBlockSize;
            // Past the end lastBlock_ is left alone, so the host can still ask for the final block
            // again. A set without data ends at its first block request.
            if (from >= data.size() && dataHeaderBlocks_)
                return {{ack(kDataHeaderCommand, {0, kNoMoreRecords, 0, 0})}};
            if (from >= data.size()) return {{refusal(cmd)}};
            const std::size_t to = std::min(data.size(), from + kCollectorBlockSize);
            lastBlock_ = block;
            // The sub byte carries the block number instead of a status, and starts again at 0
            // after 255.
            return {{LoggerMessage{cmd,
                                   static_cast<std::uint8_t>(block & 0xFF),
                                   {data.begin() + static_cast<std::ptrdiff_t>(from),
                                    data.begin() + static_cast<std::ptrdiff_t>(to)}}}};
        }
        case kCollectorDelete: {
            const auto at = request.data.empty() ? std::nullopt : setAt(request.data[0]);
            if (!at) return {{refusal(cmd)}};
            // Carried out before the replies go out, so that a reply lost on the line does not
            // undo it.
            sets.erase(sets.begin() + static_cast<std::ptrdiff_t>(*at));
            // Later sets have moved down by one, so a kept index could now mean a different set.
            current_.reset();
            lastBlock_.reset();
            dataHeaderBlocks_ = false;
            return {{ack(cmd, {kDeleteAccepted, 0, 0, 0})},
                    {ack(cmd, {kDeleteDone, 0, 0, 0}), options_.deleteTime}};
        }
        default:
            if (auto r = AnswerLoggerCommand(state_.logger, request)) return std::move(*r);
            if (auto r = AnswerRadioCommand(state_.radio, request)) return std::move(*r);
            return {{refusal(cmd)}};
    }
}

CollectorFault CollectorDevice::takeFault(std::uint8_t command) {
    std::lock_guard lock(mutex_);
    // Takes the oldest fault that fits, not simply the front one, so a fault for another command
    // stays queued. The default fault is not used up.
    for (auto it = queuedFaults_.begin(); it != queuedFaults_.end(); ++it) {
        if (!it->forCommand || *it->forCommand == command) {
            CollectorFault f = *it;
            queuedFaults_.erase(it);
            return f;
        }
    }
    if (!defaultFault_.forCommand || *defaultFault_.forCommand == command) return defaultFault_;
    return {};
}

void CollectorDevice::send(const LoggerMessage& reply, const CollectorFault& fault,
                           PtyDevice& line) {
    if (fault.silent) return;
    if (fault.delay.count() > 0 && !line.pause(fault.delay)) return;
    LoggerMessage m = reply;
    // The status is set before encoding, while the start byte and the cut are applied to the
    // finished frame. A cut longer than the frame changes nothing.
    if (fault.status) m.sub = *fault.status;
    std::vector<std::uint8_t> frame = EncodeLoggerMessage(m, fault.sumDelta, fault.lengthField);
    if (fault.start) frame[0] = *fault.start;
    if (fault.cutAfter) frame.resize(std::min(frame.size(), *fault.cutAfter));
    writePaced(frame, line);
}

bool CollectorDevice::writePaced(std::span<const std::uint8_t> bytes, PtyDevice& line) {
    if (options_.baud == 0) return line.write(bytes);
    // Small chunks (about 4 ms of line time each), each handed over when its last byte would
    // have arrived on a real line, so the host never has a byte earlier than it would there.
    const std::size_t chunk = std::max<std::size_t>(1, options_.baud / 10 / 250);
    const auto begin = std::chrono::steady_clock::now();
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t n = std::min(chunk, bytes.size() - done);
        // Measured from the common start, so a pause that runs long is made up by the next chunks
        // instead of adding up.
        const auto due = begin + lineTime(done + n, options_.baud);
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
        if (left.count() > 0 && !line.pause(left)) return false;
        if (!line.write(bytes.subspan(done, n))) return false;
        done += n;
    }
    return true;
}

}  // namespace nqsim
