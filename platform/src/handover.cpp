#include "nq/handover.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include "nq/instance.h"
#include "nq/log.h"

namespace nq::handover {
namespace {

// One request per connection: "open <length>\n" and the path's bytes; the answer "ok\n".
constexpr char kVerb[] = "open ";
constexpr char kAnswer[] = "ok\n";
constexpr int kWaitMs = 2000;
// How often a viewer that does not hold the name looks whether it has become free, and how long
// a sender waits for one of them to take it while viewers are running.
constexpr int kStandbyMs = 50;
constexpr int kTakeOverWaitMs = 1500;
// The receiver reads at most this many bytes of a path, as the atom's reader did.
constexpr std::size_t kReadLimit = 260;

[[noreturn]] void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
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

bool addressFor(const std::string& path, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool waitFor(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    int r;
    do r = ::poll(&p, 1, ms);
    while (r < 0 && errno == EINTR);
    return r > 0;
}

// Reads exactly n bytes (or up to a newline when untilNewline) within the time limit.
bool readSome(int fd, std::string& out, std::size_t limit, bool untilNewline) {
    char c;
    while (out.size() < limit) {
        if (untilNewline && !out.empty() && out.back() == '\n') return true;
        if (!waitFor(fd, POLLIN, kWaitMs)) return false;
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0) return false;
        out.push_back(c);
    }
    return untilNewline ? (!out.empty() && out.back() == '\n') : true;
}

// The path of one request, or empty when the request is malformed.
std::string readRequest(int fd) {
    std::string head;
    if (!readSome(fd, head, sizeof kVerb + 8, true)) return {};
    if (head.compare(0, sizeof kVerb - 1, kVerb) != 0) return {};
    const std::string digits = head.substr(sizeof kVerb - 1, head.size() - sizeof kVerb);
    if (digits.empty() || digits.size() > 4 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return {};
    const std::size_t length = std::stoul(digits);
    if (length == 0 || length > kReadLimit) return {};
    std::string path;
    if (!readSome(fd, path, length, false)) return {};
    if (path.find('\0') != std::string::npos) return {};
    return path;
}

// Every running listener holds a shared lock on this file beside the socket, so that a sender
// can tell "no viewer at all" (open a window at once) from "the name is changing hands" (wait).
std::string lockPathFor(const std::string& socketPath) {
    return socketPath + ".lock";
}

// A socket bound to path and listening, or -1 (errno set). With replace, a file already at path
// is removed first; without, the bind fails when another has taken the name.
int bindListening(const std::string& path, bool replace) {
    sockaddr_un addr;
    if (!addressFor(path, addr)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    Fd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (sock.fd < 0) return -1;
    if (replace) ::unlink(path.c_str());
    if (::bind(sock.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
    if (::listen(sock.fd, 8) != 0) {
        const int e = errno;
        ::unlink(path.c_str());
        errno = e;
        return -1;
    }
    const int fd = sock.fd;
    sock.fd = -1;
    return fd;
}

}  // namespace

struct Listener::Impl {
    std::string path;
    int listenFd = -1;
    int stopPipe[2] = {-1, -1};
    std::function<void(const std::string&)> onFile;
    std::thread thread;
    dev_t dev = 0;
    ino_t ino = 0;

    int lockFd = -1;

    void remember() {
        struct stat st{};
        if (::stat(path.c_str(), &st) == 0) {
            dev = st.st_dev;
            ino = st.st_ino;
        }
    }
    bool holdsName() const {
        struct stat st{};
        return ::stat(path.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino;
    }
    // The newest viewer holds the name; when it closes, the name is free and one of the viewers
    // still running takes it, so that hand-overs keep reaching a window.
    void takeNameIfFree() {
        struct stat st{};
        if (::stat(path.c_str(), &st) == 0 || errno != ENOENT) return;
        const int fd = bindListening(path, false);
        if (fd < 0) return;  // another viewer was quicker
        ::close(listenFd);
        listenFd = fd;
        remember();
    }

    void serve() {
        for (;;) {
            pollfd p[2] = {{listenFd, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
            const int r = ::poll(p, 2, kStandbyMs);
            if (r < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (p[1].revents) return;
            if (r == 0) {
                if (!holdsName()) takeNameIfFree();
                continue;
            }
            if (!(p[0].revents & POLLIN)) continue;
            Fd peer(::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC));
            if (peer.fd < 0) continue;
            const std::string file = readRequest(peer.fd);
            if (file.empty()) continue;
            try {
                onFile(file);
            } catch (...) {
                log::write(log::Level::Error, "handover", "open handler failed");
            }
            (void)!::send(peer.fd, kAnswer, sizeof kAnswer - 1, MSG_NOSIGNAL);
        }
    }
};

Listener::Listener(const std::string& windowClass, std::function<void(const std::string&)> onFile)
    : impl_(std::make_unique<Impl>()) {
    impl_->path = instance::socketPathFor(windowClass);
    impl_->onFile = std::move(onFile);
    sockaddr_un addr;
    if (!addressFor(impl_->path, addr)) {
        errno = ENAMETOOLONG;
        fail(impl_->path);
    }
    Fd lock(::open(lockPathFor(impl_->path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.fd < 0 || ::flock(lock.fd, LOCK_SH) != 0) fail(lockPathFor(impl_->path));
    // The newest viewer takes the hand-overs, as a window search finds one of several viewers;
    // a socket file left by a viewer that died is replaced the same way.
    Fd sock(bindListening(impl_->path, true));
    if (sock.fd < 0) fail(impl_->path);
    impl_->remember();
    if (::pipe2(impl_->stopPipe, O_CLOEXEC) != 0) fail("pipe");
    impl_->listenFd = sock.fd;
    sock.fd = -1;
    impl_->lockFd = lock.fd;
    lock.fd = -1;
    impl_->thread = std::thread([impl = impl_.get()] { impl->serve(); });
}

Listener::~Listener() {
    (void)!::write(impl_->stopPipe[1], "x", 1);
    impl_->thread.join();
    // Only our own socket: a newer viewer may have taken the name since. Removed before the
    // socket closes, so that a sender meanwhile waits for the next viewer to take the name.
    if (impl_->holdsName()) ::unlink(impl_->path.c_str());
    ::close(impl_->listenFd);
    ::close(impl_->stopPipe[0]);
    ::close(impl_->stopPipe[1]);
    ::close(impl_->lockFd);
}

namespace {

// Whether a listener of this socket path is running (it holds the shared lock).
bool anyListener(const std::string& socketPath) {
    Fd lock(::open(lockPathFor(socketPath).c_str(), O_RDONLY | O_CLOEXEC));
    if (lock.fd < 0) return false;
    if (::flock(lock.fd, LOCK_EX | LOCK_NB) == 0) return false;
    return errno == EWOULDBLOCK;
}

// A connected socket to the name's holder, or -1; ENOENT or ECONNREFUSED in errno when nobody
// holds the name just now.
int connectTo(const sockaddr_un& addr) {
    Fd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (sock.fd < 0) return -1;
    if (::connect(sock.fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN) return -1;
        if (!waitFor(sock.fd, POLLOUT, kWaitMs)) return -1;
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(sock.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return -1;
        if (err != 0) {
            errno = err;
            return -1;
        }
    }
    const int fd = sock.fd;
    sock.fd = -1;
    return fd;
}

}  // namespace

bool sendFile(const std::string& windowClass, const std::string& path) {
    if (path.empty() || path.size() > kMaxPathBytes || path.find('\0') != std::string::npos)
        return false;
    try {
        const std::string socketPath = instance::socketPathFor(windowClass);
        sockaddr_un addr;
        if (!addressFor(socketPath, addr)) return false;
        Fd sock(connectTo(addr));
        // The name between two viewers (the one holding it has just closed): while a viewer
        // runs, it takes the name within moments.
        for (int waited = 0; sock.fd < 0 && (errno == ENOENT || errno == ECONNREFUSED) &&
                             waited < kTakeOverWaitMs && anyListener(socketPath);
             waited += kStandbyMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kStandbyMs));
            sock.fd = connectTo(addr);
        }
        if (sock.fd < 0) return false;
        const std::string request = kVerb + std::to_string(path.size()) + "\n" + path;
        for (std::size_t off = 0; off < request.size();) {
            if (!waitFor(sock.fd, POLLOUT, kWaitMs)) return false;
            const ssize_t n =
                ::send(sock.fd, request.data() + off, request.size() - off, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            off += static_cast<std::size_t>(n);
        }
        std::string answer;
        return readSome(sock.fd, answer, sizeof kAnswer - 1, true) && answer == kAnswer;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace nq::handover
