#pragma once
// The link to a USB logger: opening its port, one request/reply exchange and the checks of a
// reply, on the USB virtual-COM transport.
//
// An exchange: purge both queues, write the request frame, pause 100 ms, read the reply with the
// command's idle time-out (polling every 20 ms) into a zeroed buffer of the reply's length,
// check it, then require exactly that length. Ports are opened per call and closed before the
// call returns; a command of several exchanges keeps its port open between them.
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "Nq844UsbSerialEx/Nq844UsbSerialEx.h"
#include "NqLogger/NqLoggerFrame.h"
#include "NqLoggerCore/LoggerVariant.h"

namespace nq::logger {

inline constexpr std::int32_t kPortQueueSize = 0x4000;
inline constexpr std::int32_t kPortBaud = 19200;
inline constexpr int kBusyAttempts = 3;
inline constexpr auto kPauseAfterSend = std::chrono::milliseconds(100);
inline constexpr std::uint32_t kDefaultIdleMs = 100;
inline constexpr std::uint32_t kPollMs = 20;
// The request buffer holds 256 bytes: no request carries more data than fits in it.
inline constexpr std::uint16_t kMaxRequestData = 256 - 7;

// For fuzz entries, which feed replies from memory. With `read` set, ports open and close
// without a device, requests go nowhere, the link's pauses take no time, and each reply read is
// `read` into the zeroed buffer of the reply's length (the count received, as the transport's
// timed read returns it).
struct LinkStandIn {
    std::function<int(std::uint8_t* into, int length)> read;
};
void SetLinkStandIn(LinkStandIn standIn);

// The link's pauses: after a request, before a repeat, while a sensor settles. None with a
// stand-in.
void LinkPause(std::chrono::milliseconds duration);

// Opens COMn at 19200 baud. While another call of this process is inside the transport's open,
// waits in 1 ms steps dispatching the calling thread's pending events. A port in use is tried
// three times. Returns 0 (handle written), -3 busy, -2 the port cannot be opened.
int OpenLoggerPort(int port, Nq844PortHandle& handle);

// Purges the receive side, then the transmit side, and writes the frame. Null data sends
// `length` zero bytes. Returns the count written, or -4.
int SendLoggerRequest(Nq844PortHandle handle, std::uint8_t command, std::uint8_t sub,
                      const std::uint8_t* data, std::uint16_t length);

// Checks a reply of which `count` bytes were received into `reply` (zero-filled beyond them):
// start byte (-6), command byte (-7), status unless the command is 'A' (0x15 -8, 0x09 -9, 0x35
// the variant's code, other -10), length field against count - 7 (-11), byte sum (-12); 0 when
// all pass. Bytes outside `reply` read as 0.
int CheckLoggerReply(std::span<const std::uint8_t> reply, int count, std::uint8_t command,
                     const LoggerVariant& variant);

// An open logger port; closed when it goes.
class LoggerPort {
  public:
    LoggerPort() = default;
    ~LoggerPort() { close(); }
    LoggerPort(const LoggerPort&) = delete;
    LoggerPort& operator=(const LoggerPort&) = delete;

    // OpenLoggerPort; returns its code.
    int open(int port);
    // Opens the port recorded for an identified serial; throws LoggerError (-2, -3).
    void openFor(std::uint32_t serial);
    Nq844PortHandle handle() const { return handle_; }
    void close();

  private:
    Nq844PortHandle handle_ = NQ844USB_INVALID_HANDLE;
};

struct Exchange {
    std::uint8_t command = 0;
    std::uint8_t sub = 0;
    std::span<const std::uint8_t> data{};  // the request's data
    std::size_t replyLength = 0;           // whole reply frame, 7 + its data
    std::uint32_t idleMs = kDefaultIdleMs;
    std::uint32_t pollMs = kPollMs;
    bool pauseBeforeRead = true;
};

// A reply as it came: the zero-filled buffer of the expected length, how many bytes arrived and
// what CheckLoggerReply made of them.
struct RawReply {
    std::vector<std::uint8_t> frame;
    int count = 0;
    int check = 0;
    bool whole(std::size_t length) const {
        return check == 0 && count >= 0 && static_cast<std::size_t>(count) == length;
    }
    // The data field of a frame of the expected length (zeros where nothing arrived).
    std::span<const std::uint8_t> data() const {
        return std::span(frame).subspan(kFrameDataAt, frame.size() - kFrameOverhead);
    }
};

// Sends the request and reads the reply without judging it; throws LoggerError(-4) only when
// the request could not be written.
RawReply SendAndRead(LoggerPort& port, const Exchange& exchange, const LoggerVariant& variant);

// One exchange on an open port: returns the reply's data bytes, or throws LoggerError (the
// check's code, then -5 for a length other than the reply's).
std::vector<std::uint8_t> Transact(LoggerPort& port, const Exchange& exchange,
                                   const LoggerVariant& variant);

// A whole command of one exchange on an identified logger: open, exchange, close.
std::vector<std::uint8_t> RunExchange(std::uint32_t serial, const Exchange& exchange,
                                      const LoggerVariant& variant);

}  // namespace nq::logger
