#include "nq/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <system_error>

#include "nq/log.h"
#include "nq/paths.h"
#include "nq/strformat.h"
#include "socketlistener.h"

namespace nq::instance {
namespace {

constexpr char kRequest[] = "raise\n";
constexpr char kAnswer[] = "ok\n";
constexpr int kRequestWaitMs = 2000;
// Enough for the request or the answer and a little more: a longer line is not one of them.
constexpr std::size_t kLineLimit = 16;

// Window titles and mutex names may hold spaces and Japanese text; file names here keep a
// readable ASCII prefix and a stable hash of the whole name, so two names never share a file.
std::string fileStem(const std::string& name) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    std::string stem;
    for (char c : name) {
        if (stem.size() == 40) break;
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '.';
        stem += plain ? c : '_';
    }
    return stem + "-" + nq::text::printfText("%016llx", static_cast<unsigned long long>(h));
}

bool readLine(int fd, std::string& out) {
    return sock::readUpTo(fd, out, kLineLimit, true, kRequestWaitMs);
}

}  // namespace

std::unique_ptr<Lock> Lock::acquire(const std::string& name) {
    std::string path = paths::runtimeDir() + "/" + fileStem(name) + ".lock";
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) sock::fail(path);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return nullptr;
        sock::fail(path);
    }
    return std::unique_ptr<Lock>(new Lock(std::move(fd)));
}

Lock::~Lock() = default;

std::string socketPathFor(const std::string& windowTitle) {
    return paths::runtimeDir() + "/" + fileStem(windowTitle) + ".sock";
}

struct RaiseListener::Impl {
    std::string path;
    std::function<void()> onRaise;
    std::optional<sock::Listener> listener;

    void serve(int peer) {
        std::string line;
        if (!readLine(peer, line) || line != kRequest) return;
        try {
            onRaise();
        } catch (...) {
            log::write(log::Level::Error, "instance", "raise handler failed");
        }
        (void)sock::sendAll(peer, {kAnswer, sizeof kAnswer - 1}, kRequestWaitMs);
    }
};

RaiseListener::RaiseListener(const std::string& windowTitle, std::function<void()> onRaise)
    : impl_(std::make_unique<Impl>()) {
    impl_->path = socketPathFor(windowTitle);
    impl_->onRaise = std::move(onRaise);
    // Only the lock holder listens, so a socket file already there was left by a first instance
    // that died without cleaning up.
    UniqueFd listening = sock::bindListening(impl_->path, true);
    if (!listening) sock::fail(impl_->path);
    Impl* impl = impl_.get();
    impl_->listener.emplace(std::move(listening), [impl](int peer) { impl->serve(peer); });
}

RaiseListener::~RaiseListener() {
    impl_->listener.reset();
    ::unlink(impl_->path.c_str());
}

namespace {

// A connection to the window's socket, or an empty owner when nothing listens there.
UniqueFd connectToWindow(const std::string& windowTitle) {
    sockaddr_un addr;
    if (!sock::addressFor(socketPathFor(windowTitle), addr)) return {};
    return sock::connectTo(addr, kRequestWaitMs);
}

}  // namespace

bool requestRaise(const std::string& windowTitle) {
    try {
        UniqueFd peer = connectToWindow(windowTitle);
        if (!peer || !sock::sendAll(peer.get(), kRequest, kRequestWaitMs)) return false;
        std::string line;
        return readLine(peer.get(), line) && line == kAnswer;
    } catch (const std::system_error&) {
        return false;
    }
}

bool windowExists(const std::string& windowTitle) {
    try {
        // Connected and closed at once: the listener reads an end of file and waits on.
        return static_cast<bool>(connectToWindow(windowTitle));
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace nq::instance
