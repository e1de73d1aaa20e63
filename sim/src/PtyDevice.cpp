#include "nqsim/PtyDevice.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>

#include "nq/log.h"
#include "nq/registry.h"
#include "nq/usbports.h"

namespace nqsim {
namespace {

constexpr const char* kModule = "nqsim";
constexpr std::size_t kReadChunk = 4096;

// The store's transaction makes other threads wait too; the mutex keeps the check-and-remove
// of the destructor in step with a registration of the same number.
std::mutex& registrationMutex() {
    static std::mutex m;
    return m;
}

[[noreturn]] void throwErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

PtyDevice::PtyDevice(const PortOptions& options) : options_(options) {
    master_.reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!master_) throwErrno("posix_openpt");
    if (::grantpt(master_.get()) != 0 || ::unlockpt(master_.get()) != 0) throwErrno("unlockpt");
    char name[128];
    if (::ptsname_r(master_.get(), name, sizeof name) != 0) throwErrno("ptsname_r");
    slavePath_ = name;
    slave_.reset(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!slave_) throwErrno("open pty slave");
    // Raw from the start: a slave still in canonical mode would echo the simulator's replies
    // back to it before the host has set the line up.
    termios t{};
    if (::tcgetattr(slave_.get(), &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(slave_.get(), TCSANOW, &t);
    }
    const int flags = ::fcntl(master_.get(), F_GETFL);
    if (flags < 0 || ::fcntl(master_.get(), F_SETFL, flags | O_NONBLOCK) != 0)
        throwErrno("fcntl master");
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) throwErrno("pipe2");
    wakeRead_.reset(wake[0]);
    wakeWrite_.reset(wake[1]);

    {
        // One transaction: a simulator in another process must not take the same free number.
        std::lock_guard lock(registrationMutex());
        nq::reg::Transaction tx;
        comNumber_ = options_.comNumber > 0 ? options_.comNumber : nq::usbports::freeComNumber(1);
        nq::usbports::registerPort(options_.vendorId, options_.productId, options_.instance,
                                   comNumber_, slavePath_, options_.latch);
        tx.commit();
    }
    nq::log::write(nq::log::Level::Info, kModule, "COM%d is %s (Vid_%04x&Pid_%04x\\%s)", comNumber_,
                   slavePath_.c_str(), options_.vendorId, options_.productId,
                   options_.instance.c_str());
}

PtyDevice::~PtyDevice() {
    stop();
    try {
        std::lock_guard lock(registrationMutex());
        nq::reg::Transaction tx;
        // Leave the entry alone when someone registered another device under the number since.
        if (nq::usbports::devicePathOf(comNumber_) == slavePath_)
            nq::usbports::unregisterPort(comNumber_);
        tx.commit();
    } catch (const std::exception& e) {
        nq::log::write(nq::log::Level::Warning, kModule, "COM%d not unregistered: %s", comNumber_,
                       e.what());
    }
}

void PtyDevice::start(Handler onBytes, IdleHandler onIdle, std::chrono::milliseconds idleInterval) {
    stop();
    stopping_ = false;
    // Drain an old wake-up byte so the new thread does not stop at once.
    char drain[16];
    while (::read(wakeRead_.get(), drain, sizeof drain) > 0) {
    }
    thread_ =
        std::thread(&PtyDevice::run, this, std::move(onBytes), std::move(onIdle), idleInterval);
}

void PtyDevice::stop() {
    stopping_ = true;
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_.get(), &b, 1);
    if (thread_.joinable()) thread_.join();
}

bool PtyDevice::waitFor(short events, std::chrono::milliseconds timeout, bool& ready) {
    ready = false;
    pollfd fds[2] = {{master_.get(), events, 0}, {wakeRead_.get(), POLLIN, 0}};
    const int n = ::poll(fds, 2, static_cast<int>(timeout.count()));
    if (stopping_) return false;
    if (n < 0 && errno != EINTR) return false;
    ready = n > 0 && (fds[0].revents & (events | POLLERR | POLLHUP)) != 0;
    return true;
}

bool PtyDevice::write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (stopping_) return false;
        const ssize_t n = ::write(master_.get(), bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            nq::log::write(nq::log::Level::Warning, kModule, "COM%d write failed: errno %d",
                           comNumber_, errno);
            return false;
        }
        // The host is not reading and the line's buffer is full: wait for room.
        bool ready = false;
        if (!waitFor(POLLOUT, std::chrono::milliseconds(100), ready)) return false;
    }
    return true;
}

bool PtyDevice::pause(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    for (;;) {
        if (stopping_) return false;
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return true;
        pollfd fd{wakeRead_.get(), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
    }
}

void PtyDevice::run(Handler onBytes, IdleHandler onIdle, std::chrono::milliseconds idleInterval) {
    std::uint8_t buf[kReadChunk];
    while (!stopping_) {
        bool ready = false;
        if (!waitFor(POLLIN, idleInterval, ready)) break;
        if (!ready) {
            if (onIdle) onIdle();
            continue;
        }
        const ssize_t n = ::read(master_.get(), buf, sizeof buf);
        if (n > 0) {
            onBytes(std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            // EIO would mean no slave descriptor is open; ours is, but do not spin if it happens.
            if (!pause(std::chrono::milliseconds(10))) break;
        }
    }
}

}  // namespace nqsim
