#pragma once
// The executor of the newer layer for the base units: one link through the base-unit link
// library (NqKVX844Comm), opened over USB by the unit's serial number and closed when the
// executor goes. Lives inside one task; used by one thread at a time, except for the two cancel
// flags, which another thread may set while a command runs.
#include <atomic>
#include <cstdint>
#include <functional>

#include "Executor.h"

class CmdLink;

namespace norvaq::com::KVX844 {

class Executor844 : public Executor {
  public:
    // Over the base-unit link library.
    Executor844();
    // Over another link (tests); tickMs is the millisecond clock of the deadline (default: a
    // monotonic clock). link must outlive the executor.
    explicit Executor844(CmdLink& link, std::function<std::uint64_t()> tickMs = {});
    // Closes the link.
    ~Executor844() override;

    // Opens the base unit with this serial number, listed by the link library's last scan; one
    // try. A link this executor still holds is closed first. The failure's result (codes
    // 10xx and 101) is returned, never thrown.
    ExecResult openUsb(unsigned serial);

    bool isOpen() const override { return handle != 0; }
    void close() override;
    void send(const ByteVector& frame) override;
    // Waits timeoutMs(state) in whole seconds (truncated; 0 lets the library wait its default,
    // 2 s on USB) for an answer of up to 64 KiB.
    void receive(Icmd::State state, Icmd& command) override;
    void begin(Icmd& command, int milliseconds) override;
    void checkTimeout() override;
    void handleCancel(Icmd& command) override;
    ByteVector& padFrame(ByteVector& frame) override;

    std::atomic<bool> cancelRequested{false};    // cleared at the start of every command
    std::atomic<bool> stopCancelPolling{false};  // ends a cancel exchange's polling at once
    bool usb = false;                            // set by openUsb
    std::uint64_t deadline = 0;                  // tick after which the command times out; 0 none
    int handle = 0;                              // the open link's handle; 0 not open

    static constexpr int kReceiveCapacity = 65536;

  private:
    std::uint64_t now() const;

    CmdLink& link_;
    std::function<std::uint64_t()> tickMs_;
};

}  // namespace norvaq::com::KVX844
