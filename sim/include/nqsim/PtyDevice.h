#pragma once
// The harness of every simulated serial device: a pseudo-terminal whose slave side the host
// opens as a COM port, registered in the settings store under a USB vendor and product id, and
// a responder thread that reads what the host writes to it.
//
// The simulator keeps its own descriptor of the slave side open for its whole life. Without it
// the master side reads EIO (and polls POLLHUP) each time the host closes the port, and bytes
// the simulator writes while no host has the port open are thrown away; with it, the host can
// open and close the port as often as it likes, as with a USB bridge that stays plugged in.
//
// Thread use: construct, configure and destroy on one thread; the handler runs on the
// responder thread; write(), pause() and stopping() are for the handler.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>

#include "nq/fd.h"

namespace nqsim {

struct PortOptions {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    // The USB instance name under Vid_xxxx&Pid_xxxx (on Windows the bridge's own serial).
    std::string instance{};
    // The COM number to register; 0 takes the lowest free one.
    int comNumber = 0;
    // The latch byte the CP210x stand-in reports for this port; nullopt: "latch not readable".
    std::optional<std::uint8_t> latch{};
};

class PtyDevice {
  public:
    // Called on the responder thread with every chunk the host wrote.
    using Handler = std::function<void(std::span<const std::uint8_t>)>;
    // Called on the responder thread when nothing arrived for one idle interval.
    using IdleHandler = std::function<void()>;

    // Opens the pseudo-terminal and registers it. Throws std::system_error when no
    // pseudo-terminal can be had, nq::reg::Error when the store cannot be written.
    explicit PtyDevice(const PortOptions& options);
    // Stops the responder, removes the registration (when it still names this device) and
    // closes both sides.
    ~PtyDevice();
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    int comNumber() const { return comNumber_; }
    const std::string& devicePath() const { return slavePath_; }
    const PortOptions& options() const { return options_; }

    // Starts the responder thread. An owner whose handler uses its own members must call stop()
    // in its destructor before those members go.
    void start(Handler onBytes, IdleHandler onIdle = {},
               std::chrono::milliseconds idleInterval = std::chrono::milliseconds(100));
    // Ends the responder thread and joins it; any write or pause under way returns false.
    void stop();

    // For the handler: writes every byte to the host. False when stopping or the line failed.
    bool write(std::span<const std::uint8_t> bytes);
    // For the handler: waits, ending early (false) when the device stops.
    bool pause(std::chrono::milliseconds duration);
    bool stopping() const { return stopping_.load(); }

  private:
    void run(Handler onBytes, IdleHandler onIdle, std::chrono::milliseconds idleInterval);
    bool waitFor(short events, std::chrono::milliseconds timeout, bool& ready);

    PortOptions options_;
    nq::UniqueFd master_;
    nq::UniqueFd slave_;
    nq::UniqueFd wakeRead_;
    nq::UniqueFd wakeWrite_;
    std::string slavePath_;
    int comNumber_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace nqsim
