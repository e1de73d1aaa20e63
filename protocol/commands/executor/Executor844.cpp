#include "Executor844.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "CheckDllResult.h"
#include "CmdLink.h"

namespace norvaq::com::KVX844 {
namespace {

constexpr int kReceiveSide = 1;
constexpr int kTransmitSide = 0;
// The packet size of the base unit's USB endpoint.
constexpr std::size_t kUsbPacket = 64;

void SleepMs(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

Executor844::Executor844() : Executor844(NqKVX844CmdLink()) {}

Executor844::Executor844(CmdLink& link, std::function<std::uint64_t()> tickMs)
    : link_(link), tickMs_(std::move(tickMs)) {}

Executor844::~Executor844() {
    Executor844::close();
}

std::uint64_t Executor844::now() const {
    if (tickMs_) return tickMs_();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

ExecResult Executor844::openUsb(unsigned serial) {
    // A second open would otherwise lose the first link, which stays open in the library and
    // then refuses every later open of that unit.
    close();
    try {
        CheckDllResult(link_.OpenUSB(static_cast<int>(serial)), kDllStepOpen,
                       L"NqKVX844_OpenUSBComm");
    } catch (const ExecResult& failed) {
        return failed;
    }
    handle = static_cast<int>(serial);
    usb = true;
    return ExecResult();
}

void Executor844::close() {
    if (handle == 0) return;
    link_.Close(handle);
    handle = 0;
}

void Executor844::send(const ByteVector& frame) {
    // Whatever is left of an earlier exchange must not be taken for this one's answer.
    link_.ClearBuf(handle, kReceiveSide);
    link_.ClearBuf(handle, kTransmitSide);
    CheckDllResult(link_.Send(handle, frame.data(), static_cast<int>(frame.size())), kDllStepSend,
                   L"NqKVX844_SendComm");
}

void Executor844::receive(Icmd::State state, Icmd& command) {
    ByteVector buffer(kReceiveCapacity, 0);
    const int timeoutSec = command.timeoutMs(state) / 1000;
    const int received = link_.Recv(handle, buffer.data(), kReceiveCapacity, timeoutSec);
    CheckDllResult(received, kDllStepReceive, L"NqKVX844_RecvComm");
    buffer.resize(static_cast<std::size_t>(std::min(received, kReceiveCapacity)));
    command.parseFrame(state, buffer);
}

void Executor844::begin(Icmd& command, int milliseconds) {
    cancelRequested = false;
    // Arguments first: a faulty one is reported as such even when no link is open.
    if (command.validateOnBegin) command.validate();
    deadline = milliseconds == 0 ? 0 : now() + static_cast<std::uint64_t>(milliseconds);
    if (!isOpen()) throw ExecResult(ExecResult::NotOpen, std::string(), 0, 0);
    command.clearAnswer();
}

void Executor844::checkTimeout() {
    if (deadline != 0 && now() > deadline) throw ExecResult(ExecResult::Timeout, "timeout", 0, 0);
}

void Executor844::handleCancel(Icmd& command) {
    if (!cancelRequested) return;
    if (command.hasCancel()) {
        Icmd::State state = Icmd::StateCancel;
        ByteVector request = command.buildRequest(state);
        send(padFrame(request));
        receive(state, command);
        while (!stopCancelPolling && command.needsPoll(state)) {
            state = Icmd::StatePoll;
            checkTimeout();
            SleepMs(command.pollInterval(Icmd::StatePoll));
            request = command.buildRequest(state);
            send(padFrame(request));
            receive(state, command);
        }
    }
    throw ExecResult(ExecResult::Cancelled, "cancel", 0, 0);
}

ByteVector& Executor844::padFrame(ByteVector& frame) {
    // A USB transfer that fills its last 64-byte packet exactly is not ended by a short packet,
    // and the base unit goes on waiting for the rest of it. One byte more ends it; the unit
    // drops it, as it lies outside the frame.
    if (usb && !frame.empty() && frame.size() % kUsbPacket == 0) frame.push_back(0);
    return frame;
}

}  // namespace norvaq::com::KVX844
