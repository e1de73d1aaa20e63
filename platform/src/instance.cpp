#include "nq/instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "nq/log.h"
#include "nq/paths.h"

namespace nq::instance {
namespace {

constexpr char kRequest[] = "raise\n";
constexpr char kAnswer[] = "ok\n";
constexpr int kRequestWaitMs = 2000;

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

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
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return stem + "-" + hex;
}

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

sockaddr_un addressFor(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        errno = ENAMETOOLONG;
        fail(path);
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

// Waits until fd is readable (or writable) or the time is up.
bool waitFor(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    int r;
    do r = ::poll(&p, 1, ms);
    while (r < 0 && errno == EINTR);
    return r > 0;
}

bool readLine(int fd, std::string& out, int ms) {
    char buf[16];
    while (out.size() < sizeof buf && out.find('\n') == std::string::npos) {
        if (!waitFor(fd, POLLIN, ms)) return false;
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        out.append(buf, size_t(n));
    }
    return out.find('\n') != std::string::npos;
}

}  // namespace

std::unique_ptr<Lock> Lock::acquire(const std::string& name) {
    std::string path = paths::runtimeDir() + "/" + fileStem(name) + ".lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) fail(path);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        ::close(fd);
        if (e == EWOULDBLOCK) return nullptr;
        errno = e;
        fail(path);
    }
    return std::unique_ptr<Lock>(new Lock(fd));
}

Lock::~Lock() { ::close(fd_); }

std::string socketPathFor(const std::string& windowTitle) {
    return paths::runtimeDir() + "/" + fileStem(windowTitle) + ".sock";
}

struct RaiseListener::Impl {
    std::string path;
    int listenFd = -1;
    int stopPipe[2] = {-1, -1};
    std::function<void()> onRaise;
    std::thread thread;

    void serve() {
        for (;;) {
            pollfd p[2] = {{listenFd, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (p[1].revents) return;
            if (!(p[0].revents & POLLIN)) continue;
            Fd peer(::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC));
            if (peer.fd < 0) continue;
            std::string line;
            if (!readLine(peer.fd, line, kRequestWaitMs) || line != kRequest) continue;
            try {
                onRaise();
            } catch (...) {
                log::write(log::Level::Error, "instance", "raise handler failed");
            }
            (void)!::write(peer.fd, kAnswer, sizeof kAnswer - 1);
        }
    }
};

RaiseListener::RaiseListener(const std::string& windowTitle, std::function<void()> onRaise)
    : impl_(std::make_unique<Impl>()) {
    impl_->path = socketPathFor(windowTitle);
    impl_->onRaise = std::move(onRaise);
    sockaddr_un addr = addressFor(impl_->path);
    Fd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (sock.fd < 0) fail("socket");
    // Only the lock holder listens, so a socket file already there was left by a first instance
    // that died without cleaning up.
    ::unlink(impl_->path.c_str());
    if (::bind(sock.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) fail(impl_->path);
    if (::listen(sock.fd, 8) != 0) fail(impl_->path);
    if (::pipe2(impl_->stopPipe, O_CLOEXEC) != 0) fail("pipe");
    impl_->listenFd = sock.fd;
    sock.fd = -1;
    impl_->thread = std::thread([impl = impl_.get()] { impl->serve(); });
}

RaiseListener::~RaiseListener() {
    (void)!::write(impl_->stopPipe[1], "x", 1);
    impl_->thread.join();
    ::close(impl_->listenFd);
    ::close(impl_->stopPipe[0]);
    ::close(impl_->stopPipe[1]);
    ::unlink(impl_->path.c_str());
}

namespace {

// A connection to the window's socket, or -1 when nothing listens there.
int connectToWindow(const std::string& windowTitle) {
    sockaddr_un addr = addressFor(socketPathFor(windowTitle));
    Fd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (sock.fd < 0) return -1;
    if (::connect(sock.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN) return -1;
        if (!waitFor(sock.fd, POLLOUT, kRequestWaitMs)) return -1;
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(sock.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return -1;
    }
    const int fd = sock.fd;
    sock.fd = -1;
    return fd;
}

}  // namespace

bool requestRaise(const std::string& windowTitle) {
    try {
        Fd sock(connectToWindow(windowTitle));
        if (sock.fd < 0) return false;
        if (::send(sock.fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) !=
            ssize_t(sizeof kRequest - 1))
            return false;
        std::string line;
        return readLine(sock.fd, line, kRequestWaitMs) && line == kAnswer;
    } catch (const std::system_error&) {
        return false;
    }
}

bool windowExists(const std::string& windowTitle) {
    try {
        // Connected and closed at once: the listener reads an end of file and waits on.
        Fd sock(connectToWindow(windowTitle));
        return sock.fd >= 0;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace nq::instance
