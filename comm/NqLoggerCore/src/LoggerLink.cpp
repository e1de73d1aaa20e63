#include "NqLoggerCore/LoggerLink.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "NqLogger/NqLoggerFrame.h"
#include "NqLoggerCore/LoggerError.h"
#include "NqLoggerCore/LoggerNodes.h"
#include "nq/pump.h"

namespace nq::logger {
namespace {

// Set only while the transport's open runs. A second opener of this process (an event handler
// run by our own dispatching, or another thread) waits for it to end.
std::atomic<bool> g_openInProgress{false};

LinkStandIn g_standIn;
// What a port opened on the stand-in holds: any handle but the invalid one.
constexpr Nq844PortHandle kStandInHandle = 0;

}  // namespace

void SetLinkStandIn(LinkStandIn standIn) {
    g_standIn = std::move(standIn);
}

void LinkPause(std::chrono::milliseconds duration) {
    if (!g_standIn.read) std::this_thread::sleep_for(duration);
}

// Returns the driver's code and sets handle unless the open ends in kBusy or kNotIdentified. Only
// a busy port is tried again, until kBusyAttempts opens have failed.
int OpenLoggerPort(int port, Nq844PortHandle& handle) {
    int busyFailures = 0;
    for (;;) {
        // The sleep comes before each try for the flag, so a retry after a busy port also pauses
        // and dispatches first. The exchange returns the former value: true means another opener
        // holds the flag, false means it is now ours.
        do {
            nq::pump::DispatchAndSleep(1);
        } while (g_openInProgress.exchange(true));
        Nq844PortHandle opened = NQ844USB_INVALID_HANDLE;
        const std::int32_t rc =
            Nq844UsbSerialEx_OpenComm(port, kPortQueueSize, kPortQueueSize, kPortBaud, &opened);
        // Released before the result is looked at, so no return or retry below can leave other
        // openers waiting.
        g_openInProgress = false;
        if (rc == NQ844USB_BUSY) {
            if (++busyFailures >= kBusyAttempts) return kBusy;
            continue;
        }
        if (rc == NQ844USB_OPEN_ERR) return kNotIdentified;
        handle = opened;
        return rc;
    }
}

int SendLoggerRequest(Nq844PortHandle handle, std::uint8_t command, std::uint8_t sub,
                      const std::uint8_t* data, std::uint16_t length) {
    if (length > kMaxRequestData) return kSendFailed;
    const std::vector<std::uint8_t> frame = BuildLoggerFrame(command, sub, data, length);
    // Bytes left over from an earlier exchange would otherwise be read as the start of this reply.
    // A flush reports failure as 0, unlike the write, which does so with a negative count.
    if (Nq844UsbSerialEx_FlushComm(handle, NQ844USB_INPUT_QUEUE) == 0 ||
        Nq844UsbSerialEx_FlushComm(handle, NQ844USB_OUTPUT_QUEUE) == 0)
        return kSendFailed;
    const std::int32_t written =
        Nq844UsbSerialEx_WriteComm(handle, frame.data(), static_cast<std::int32_t>(frame.size()));
    return written < 0 ? kSendFailed : written;
}

// The checks run from the start byte to the sum, and the first that fails decides the code. A
// refusal is therefore reported as such even if the length or the sum is wrong too.
int CheckLoggerReply(std::span<const std::uint8_t> reply, int count, std::uint8_t command,
                     const LoggerVariant& variant) {
    auto at = [&](std::size_t i) -> std::uint8_t { return i < reply.size() ? reply[i] : 0; };
    auto u16At = [&](std::size_t i) {
        return static_cast<std::uint16_t>(at(i) | (at(i + 1) << 8));
    };
    if (at(kFrameStartAt) != kFrameStart) return kNoReply;
    if (at(kFrameCommandAt) != command) return kOtherCommand;
    // In a block reply the sub byte is the block's sequence number, which GetRecData checks, and
    // not a status.
    if (command != kCommandDownloadBlock) {
        switch (at(kFrameSubAt)) {
            case kStatusAccepted:
                break;
            case kStatusRefused:
                return kRefused;
            case kStatusRecording:
                return kRecording;
            case kStatusNoSensor:
                return variant.noSensorCode;
            default:
                return kBadStatus;
        }
    }
    // Both sides as ints: a reply shorter than a frame never matches a length field.
    if (static_cast<int>(u16At(kFrameLengthAt)) != count - static_cast<int>(kFrameOverhead))
        return kLengthMismatch;
    // Cannot wrap below zero: the length check has already turned away a count smaller than the
    // frame overhead.
    const std::size_t sumAt = static_cast<std::size_t>(count) - 2;
    if (sumAt > reply.size()) return kLengthMismatch;  // count claims more than the buffer holds
    if (LoggerByteSum(reply.first(sumAt)) != u16At(sumAt)) return kBadSum;
    return kOk;
}

int LoggerPort::open(int port) {
    close();
    if (g_standIn.read) {
        handle_ = kStandInHandle;
        return 0;
    }
    return OpenLoggerPort(port, handle_);
}

// Throws kNotIdentified for a serial with no known port, or the code of the failed open, so a
// return means the port is open.
void LoggerPort::openFor(std::uint32_t serial) {
    const int port = LoggerPortOf(serial);
    if (port < 0) throw LoggerError(kNotIdentified);
    if (const int rc = open(port); rc != 0) throw LoggerError(rc);
}

// Harmless on a port that is not open, which lets open() call it first every time.
void LoggerPort::close() {
    if (handle_ == NQ844USB_INVALID_HANDLE) return;
    if (!g_standIn.read) Nq844UsbSerialEx_CloseComm(handle_);
    handle_ = NQ844USB_INVALID_HANDLE;
}

// Throws only when the request cannot be sent. A bad reply comes back in check instead, so that
// the download loop can ask for the same block again.
RawReply SendAndRead(LoggerPort& port, const Exchange& exchange, const LoggerVariant& variant) {
    const std::uint16_t length = static_cast<std::uint16_t>(exchange.data.size());
    if (exchange.data.size() > kMaxRequestData ||
        (!g_standIn.read &&
         SendLoggerRequest(port.handle(), exchange.command, exchange.sub,
                           exchange.data.empty() ? nullptr : exchange.data.data(), length) < 0))
        throw LoggerError(kSendFailed);
    if (exchange.pauseBeforeRead) LinkPause(kPauseAfterSend);

    RawReply reply;
    // At least one frame overhead long and zero filled, so the header fields can be read even when
    // little or nothing arrived.
    reply.frame.assign(std::max(exchange.replyLength, kFrameOverhead), 0);
    const auto replyLength = static_cast<std::int32_t>(exchange.replyLength);
    reply.count = g_standIn.read ? g_standIn.read(reply.frame.data(), replyLength)
                                 : Nq844UsbSerialEx_ReadCommWait(port.handle(), exchange.idleMs,
                                                                 reply.frame.data(), replyLength,
                                                                 exchange.pollMs);
    reply.check = CheckLoggerReply(reply.frame, reply.count, exchange.command, variant);
    return reply;
}

// A reply can pass its own checks and still not have the length this exchange expects; that case
// throws kBadLength.
std::vector<std::uint8_t> Transact(LoggerPort& port, const Exchange& exchange,
                                   const LoggerVariant& variant) {
    const RawReply reply = SendAndRead(port, exchange, variant);
    if (reply.check != 0) throw LoggerError(reply.check);
    if (!reply.whole(exchange.replyLength)) throw LoggerError(kBadLength);
    const auto data = reply.data();
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

std::vector<std::uint8_t> RunExchange(std::uint32_t serial, const Exchange& exchange,
                                      const LoggerVariant& variant) {
    LoggerPort port;
    port.openFor(serial);
    std::vector<std::uint8_t> data = Transact(port, exchange, variant);
    port.close();
    return data;
}

}  // namespace nq::logger
