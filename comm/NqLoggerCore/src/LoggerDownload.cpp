#include "NqLoggerCore/LoggerDownload.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "NqLogger/NqLoggerTable.h"
#include "NqLoggerCore/LoggerCommands.h"
#include "NqLoggerCore/LoggerError.h"
#include "NqLoggerCore/LoggerLink.h"
#include "NqLoggerCore/LoggerNodes.h"

namespace nq::logger {
namespace {

using namespace std::chrono_literals;
using detail::I16At;
using detail::Require;
using detail::Simple;

constexpr std::size_t kHeaderReply = kFrameOverhead + table::kThird;
// The sub byte of a block request: the next block, or the last one once more.
constexpr std::uint8_t kAskNext = 0x06;
constexpr std::uint8_t kAskAgain = 0x15;
// A block of 1024 bytes takes the logger a while to put on the line.
constexpr std::uint32_t kBlockIdleMs = 1000;
constexpr std::uint32_t kBlockPollMs = 50;
constexpr auto kPauseBeforeRepeat = 100ms;
// Repeats of one block after its first request.
constexpr int kRepeats = 2;

// The node's running flag for the life of one download: set once the counters are, cleared on
// every way out.
class RunningDownload {
  public:
    RunningDownload(LoggerNode& node, std::uint16_t blocks) : node_(node) {
        node_.totalBlocks = blocks;
        node_.receivedBlocks = 0;
        node_.cancel = false;
        node_.downloadRunning = true;
    }
    ~RunningDownload() { end(); }
    RunningDownload(const RunningDownload&) = delete;
    RunningDownload& operator=(const RunningDownload&) = delete;

    void end() { node_.downloadRunning = false; }

  private:
    LoggerNode& node_;
};

}  // namespace

int GetRecData(const LoggerVariant& v, std::uint32_t serial,
               std::span<std::int16_t* const> channels, std::uint8_t* header,
               std::uint16_t maxRecords) {
    Require(maxRecords <= kMaxDownloadRecords && header != nullptr &&
            channels.size() == static_cast<std::size_t>(v.channels));
    for (std::int16_t* array : channels) Require(array != nullptr);
    const std::size_t recordSize = 2 * channels.size();

    LoggerPort port;
    port.openFor(serial);

    // The header: the settings table, its byte 58 saying how many recorded bytes follow. Each
    // part request carries the most the caller can take, in bytes.
    std::uint8_t limit[2];
    nq::le::put16(limit, 0, static_cast<std::uint16_t>(maxRecords * recordSize));
    std::array<std::uint8_t, table::kSize> head{};
    for (std::uint8_t part = 0; part < 3; ++part) {
        const auto d = Transact(port, Simple(command::kHeader, kHeaderReply, limit, part), v);
        std::memcpy(head.data() + part * table::kThird, d.data(), table::kThird);
    }
    std::memcpy(header, head.data(), head.size());
    const std::size_t byteCount = nq::le::get16(head, table::kRecordedByteCount);
    if (byteCount == 0) return kNoData;

    const std::size_t blocks = (byteCount + kDownloadBlockSize - 1) / kDownloadBlockSize;
    LoggerNode* node = FindLoggerNode(serial);
    if (!node) throw LoggerError(kNoMemory);
    std::vector<std::uint8_t> bytes(byteCount);
    RunningDownload running(*node, static_cast<std::uint16_t>(blocks));

    // Not known until the first block has come: the logger numbers its blocks from where it likes.
    std::optional<std::uint8_t> expected;
    int repeat = 0;  // 0, then -1 and -2 for the repeats of one block
    for (std::size_t i = 0; i < blocks;) {
        if (node->cancel) {
            node->cancel = false;
            return kCancelled;
        }
        const std::size_t size =
            i + 1 == blocks ? byteCount - kDownloadBlockSize * i : kDownloadBlockSize;
        Exchange e =
            Simple(command::kBlock, kFrameOverhead + size, {}, repeat == 0 ? kAskNext : kAskAgain);
        e.idleMs = kBlockIdleMs;
        e.pollMs = kBlockPollMs;
        const RawReply reply = SendAndRead(port, e, v);
        const int failure = reply.check != 0             ? reply.check
                            : reply.whole(e.replyLength) ? 0
                                                         : kBadLength;
        if (failure != 0) {
            if (repeat == -kRepeats) return failure;
            --repeat;
            LinkPause(kPauseBeforeRepeat);
            continue;
        }
        const std::uint8_t sequence = reply.frame[kFrameSubAt];
        if (expected && *expected != sequence) return kBadSequence;
        const auto data = reply.data();
        std::copy(data.begin(), data.end(),
                  bytes.begin() + static_cast<std::ptrdiff_t>(i * kDownloadBlockSize));
        expected = static_cast<std::uint8_t>(sequence + 1);
        ++node->receivedBlocks;
        repeat = 0;
        ++i;
    }
    port.close();
    running.end();

    // A logger that sent more than was asked for still never writes past the caller's arrays:
    // the first records are kept.
    const std::size_t records = std::min<std::size_t>(byteCount / recordSize, maxRecords);
    for (std::size_t k = 0; k < records; ++k)
        for (std::size_t c = 0; c < channels.size(); ++c)
            channels[c][k] = I16At(bytes, k * recordSize + 2 * c);
    return records == 0 ? kNoData : static_cast<int>(records);
}

int GetRcvStatus(std::uint32_t serial, std::uint16_t* total, std::uint16_t* received) {
    Require(total != nullptr && received != nullptr);
    *total = 0;
    *received = 0;
    const LoggerNode* node = FindLoggerNode(serial);
    if (!node) return kNoMemory;
    if (!node->downloadRunning) return kNotRunning;
    *total = node->totalBlocks;
    *received = node->receivedBlocks;
    return kOk;
}

int CancelDownload(std::uint32_t serial) {
    LoggerNode* node = FindLoggerNode(serial);
    if (!node) return kNoMemory;
    node->cancel = true;
    return kOk;
}

}  // namespace nq::logger
