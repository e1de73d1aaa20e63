#pragma once
// A simulated KVX844DC collector on a pseudo-terminal. It is a base unit (its T-frame side is a
// BaseUnit, registered under the collector's USB ids) and on the same port it speaks the
// collector's logger frames: machine code, memo, the data-set list, headers, the block-by-block
// download with "next" and "repeat", and delete with its completion.
//
//     nqsim::CollectorDevice collector;                  // six sample data sets
//     collector.setRefused(0x20);                        // header requests refused (0x15)
//     collector.queueFault({.forCommand = 0x21, .cutAfter = 300});  // the next block cut short
//     ... host opens COM collector.comNumber() ...
//
// The two protocols are told apart by the first byte of a request: "T" starts a T-frame, 0x01
// a logger frame. A lone 0x00 (the host's wake-up byte) is swallowed, and so is a lone 0x01 (its
// break byte): a 0x01 counts as the start of a request only when a command the collector knows
// follows it ('T', which is also a command, only when no T-frame size code follows it). A request
// whose sum is wrong is recorded and not answered; one the host leaves unfinished for 300 ms is
// dropped when the next bytes come.
//
// Its T-frame side answers RDTIM with STATUS 0002-0000, DTIME and DIFF, and WDTIM sets that
// clock, whether or not a ParamUnit adds the parameter set.
//
// Requests and replies (data lengths in bytes):
//   0x25  machine code         reply 4: code (u16), two more bytes
//   0x6A  memo; sub 0: write   request 8: the memo value; reply 4
//               sub 1: read    reply 9: the 8-byte value and the flag byte
//   0x1E  request              request 2; reply 4
//   0x63  data-set list        reply 2 per data set: its model code, big-endian
//   0x20  header, sub = number (from 1): reply the data set's header; makes it the data set
//         that blocks come from, starting before its first block
//   0x21  block; sub 0x06 the next block, 0x15 the last block again: reply the block's bytes
//         (1024, the last one fewer) with the block number in the status byte
//   0x68  delete, request data byte 0 = number: reply 4 (data byte 0 = 1, accepted), then after
//         deleteTime the completion, reply 4 (data byte 0 = 2); later data sets move up
//   0x11  data header of the data set sub (from 1): reply 4 (data byte 0 = 1, bytes 2-3 its byte
//         count), then its 64-byte data header in four replies of 16 (echo 0x11; bytes 58-59
//         the byte count + 2), or in their place one status answer of 4 (data byte 1 =
//         dataHeaderAnswer); blocks (0x21) then come from that data set, and past its end a
//         status answer (echo 0x11, data byte 1 = 4) stands in for the block
// An unknown data-set number, or a block past the end, is refused: status 0x15, no data.
// The rest of the catalogue (older loggers, unit lists, tables, monitor) is CollectorCatalogue.h,
// the radio commands CollectorRadio.h.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "nqsim/BaseUnit.h"
#include "nqsim/CollectorCatalogue.h"
#include "nqsim/CollectorDataSets.h"
#include "nqsim/CollectorRadio.h"
#include "nqsim/LoggerFrameCodec.h"
#include "nqsim/UnitClock.h"

namespace nqsim {

// The collector's commands.
inline constexpr std::uint8_t kCollectorRequest = 0x1E;
inline constexpr std::uint8_t kCollectorHeader = 0x20;
inline constexpr std::uint8_t kCollectorBlock = 0x21;
inline constexpr std::uint8_t kCollectorMachineCodeCommand = 0x25;
inline constexpr std::uint8_t kCollectorList = 0x63;
inline constexpr std::uint8_t kCollectorDelete = 0x68;
inline constexpr std::uint8_t kCollectorMemo = 0x6A;

inline constexpr std::size_t kCollectorBlockSize = 1024;
// The collector's serial: model letter '*' (a KVX844DC), number 0x12AB.
inline constexpr std::uint32_t kCollectorSerial = 0x005412AB;

struct CollectorOptions {
    BaseUnitOptions unit = {.serial = kCollectorSerial};  // the T-frame side and the port
    // 0: replies go out as fast as the pseudo-terminal takes them. Otherwise the collector
    // keeps the pace of a line at this rate (10 bits a byte), both ways: it answers a request
    // once the request would have arrived, and sends its reply no faster than the line.
    std::uint32_t baud = 0;
    // Between a delete's acceptance and its completion.
    std::chrono::milliseconds deleteTime{200};
    bool sampleData = true;  // start with CollectorSampleDataSets()
    // The collector's clock: its time runs this far (seconds) ahead of the PC's local time,
    // and it reports this zone offset (DIFF).
    std::int64_t clockSkew = 0;
    std::string zoneDiff = "+0900";
};

struct CollectorState {
    std::uint16_t machineCode = kCollectorMachineCode;
    std::array<std::uint8_t, 2> machineCodeExtra{0x12, 0x01};  // data bytes 2 and 3 of its reply
    std::array<std::uint8_t, 9> memo{};                        // value, then the flag byte
    std::vector<CollectorDataSet> dataSets;
    CollectorLoggerState logger;  // sample values when the options ask for sample data
    CollectorRadioState radio;
    std::optional<std::uint8_t> dataHeaderAnswer;  // 0x11: a status answer for the header
};

// How a reply goes out. A queued fault applies once, to the first reply it matches.
struct CollectorFault {
    std::optional<std::uint8_t> forCommand{};    // only a reply to this command
    bool silent = false;                         // no reply at all
    std::chrono::milliseconds delay{0};          // before the first byte
    int sumDelta = 0;                            // added to the sum
    std::optional<std::size_t> cutAfter{};       // only the first so many bytes go out
    std::optional<std::uint8_t> start{};         // in place of the start byte 0x01
    std::optional<std::uint8_t> status{};        // in place of the status byte
    std::optional<std::uint16_t> lengthField{};  // in place of the true data length
};

struct CollectorRequest {
    LoggerMessage message;
    bool sumOk = true;
    std::vector<std::uint8_t> frame;
};

class CollectorDevice {
  public:
    explicit CollectorDevice(const CollectorOptions& options = {});
    ~CollectorDevice();
    CollectorDevice(const CollectorDevice&) = delete;
    CollectorDevice& operator=(const CollectorDevice&) = delete;

    // The T-frame side (replies, faults and requests of the base-unit protocol).
    BaseUnit& baseUnit() { return *unit_; }
    // The clock its RDTIM and WDTIM answers keep (with STATUS 0002-0000); a ParamUnit on the
    // collector shares it.
    const std::shared_ptr<UnitClock>& clock() const { return clock_; }
    int comNumber() const { return unit_->comNumber(); }
    const std::string& devicePath() const { return unit_->devicePath(); }
    std::uint32_t serial() const { return unit_->serial(); }

    CollectorState state() const;
    void setState(const CollectorState& state);
    void update(const std::function<void(CollectorState&)>& change);

    // Requests with this command answered 0x15 (no data, not carried out) from now on.
    void setRefused(std::uint8_t command, bool refused = true);
    void queueFault(const CollectorFault& fault);
    void setDefaultFault(const CollectorFault& fault);

    std::vector<CollectorRequest> requests() const;
    void clearRequests();  // also forgets the line bytes
    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
    // Replies finished: sent whole, cut, or withheld (silent fault, bad request sum).
    std::size_t repliesDone() const;
    bool waitForRepliesDone(std::size_t count, std::chrono::milliseconds timeout) const;
    // Every byte the logger-frame side took from the line, wake-up and break bytes included.
    std::vector<std::uint8_t> lineBytes() const;
    std::size_t wakeUps() const;
    std::size_t breaks() const;

  private:
    // Responder thread: the bytes the T-frame side does not own; returns how many it took.
    std::size_t takeBytes(std::span<const std::uint8_t> bytes, PtyDevice& line);
    void answer(const std::vector<std::uint8_t>& frame, PtyDevice& line);
    std::vector<CollectorReply> perform(const LoggerMessage& request);
    CollectorFault takeFault(std::uint8_t command);
    void send(const LoggerMessage& reply, const CollectorFault& fault, PtyDevice& line);
    bool writePaced(std::span<const std::uint8_t> bytes, PtyDevice& line);

    const CollectorOptions options_;
    const std::shared_ptr<UnitClock> clock_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    CollectorState state_;
    std::set<std::uint8_t> refused_;
    CollectorFault defaultFault_;
    std::deque<CollectorFault> queuedFaults_;
    std::vector<CollectorRequest> requests_;
    std::vector<std::uint8_t> lineBytes_;
    std::size_t repliesDone_ = 0;
    std::size_t wakeUps_ = 0;
    std::size_t breaks_ = 0;
    // The data set blocks come from (index into dataSets) and the last block sent.
    std::optional<std::size_t> current_;
    std::optional<std::size_t> lastBlock_;
    bool dataHeaderBlocks_ = false;  // the blocks follow a 0x11 data header

    // Responder thread only.
    std::vector<std::uint8_t> pending_;
    std::chrono::steady_clock::time_point lastByte_{};

    // Last member: destroyed first, so its thread is gone before the state above.
    std::unique_ptr<BaseUnit> unit_;
};

}  // namespace nqsim
