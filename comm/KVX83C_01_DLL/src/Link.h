#pragma once
// The library's port and one request/reply exchange on it: opening with the wake-up byte,
// writing a request, and reading a reply on a reader thread with the timing class of its
// command, single-stage (a known length) or two-stage (a header that announces the rest).
// Every function throws CollectorError with the error state of the step that failed.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "KVX83C_01_DLL/KVX83C_01_DLL.h"
#include "RequestBlock.h"

namespace kvx {

// The queue sizes a command opens the port with (the driver keeps its own; kept for the log).
inline constexpr int kCommandQueueSize = 8192;
// The collector needs a moment after the port opens, and after the wake-up byte.
inline constexpr std::chrono::milliseconds kWakeUpPause{20};
inline constexpr std::uint8_t kWakeUpByte = 0x00;
inline constexpr std::uint8_t kBreakByte = 0x01;
inline constexpr std::chrono::milliseconds kWriteTimeout{1000};
// How long a write waits for the driver's output queue to drain before it gives up.
inline constexpr std::chrono::milliseconds kOutputQueueWait{1000};

bool PortOpen();
// Opens COM`portNumber` at the stored baud rate as the library's port, closing one the library
// held before: the handle. -109 on failure (the handle then reads KVX_HANDLE_CLOSED).
KVXHandle OpenPort(int portNumber);
// Discards both queues and closes the library's port: true; false when it was not open.
// -108 when the close failed. Either way the handle reads KVX_HANDLE_CLOSED afterwards.
bool ClosePort();
// Closes the port when it is open and logs a failed close; for the ends of commands, where the
// command's own result stands.
void ClosePortQuietly() noexcept;
// Whether `handle` names the library's open port.
bool IsLibraryPort(KVXHandle handle);

// Waits for room in the output queue (dispatching the caller's events), then writes: the count
// written (short only after the write time-out). -107 on failure.
std::size_t WriteToPort(std::span<const std::uint8_t> bytes);
// Discards what the input queue holds (after a failed reply, so the next reply starts clean).
void PurgeInput() noexcept;

// Sends a request; a port that is not open is opened first and woken up. -109 or -107.
void SendRequest(const RequestBlock& request);

// Reads a single-stage reply of `length` bytes into the reply buffer and checks it: the reply.
// timingClass < 0: the class of `command`.
std::span<const std::uint8_t> ReadSingleStage(std::uint8_t command, std::size_t length,
                                              int timingClass = -1);
// As ReadSingleStage, but a reply whose start, echo and sum are right and whose status is
// `status` fails with `state`: the answers of a busy collector that callers tell apart from a
// plain refusal.
std::span<const std::uint8_t> ReadSingleStageOr(std::uint8_t command, std::size_t length,
                                                std::uint8_t status, std::int32_t state);
// Reads a reply without checking it: the reply, or -102/-112 (for replies a command judges on
// its own terms).
std::span<const std::uint8_t> ReadRaw(std::size_t length, int timingClass);
// As ReadRaw, into the second buffer: for the rest of a reply whose first bytes ReadRaw took.
std::span<const std::uint8_t> ReadRawSecond(std::size_t length, int timingClass);
// Reads a two-stage reply (first stage with the class of `command`, second with
// `secondClass`) and checks it: the reply's data (in the second buffer).
std::span<const std::uint8_t> ReadTwoStage(std::uint8_t command, int secondClass = 0);

// Runs a reply read; a failure purges the input before it goes on up, so that the rest of a
// refused reply does not spoil the next one.
template <typename Body>
auto PurgeOnFailure(Body body) -> decltype(body()) {
    try {
        return body();
    } catch (...) {
        PurgeInput();
        throw;
    }
}

// Closes the port at the end of a command's scope, on success and failure alike.
class PortCloser {
  public:
    explicit PortCloser(bool close = true) : close_(close) {}
    ~PortCloser() {
        if (close_) ClosePortQuietly();
    }
    PortCloser(const PortCloser&) = delete;
    PortCloser& operator=(const PortCloser&) = delete;

  private:
    bool close_;
};

}  // namespace kvx
