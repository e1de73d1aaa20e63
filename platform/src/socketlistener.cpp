/*
 * Opens, connects and serves Unix-domain stream sockets, using poll to bound how long a connect,
 * read or write waits. The free functions report failure as false or an empty UniqueFd, while the
 * Listener constructor throws. A Listener's thread runs serve(), which polls the listening socket
 * together with a pipe; stop() writes to that pipe and then joins the thread.
 */
#include "socketlistener.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace nq::sock {

void fail(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

bool addressFor(const std::string& path, sockaddr_un& addr) {
    addr = {};
    addr.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero: with Linux's 108 bytes, a path of 107
    // characters fits and one of 108 is refused.
    if (path.size() >= sizeof addr.sun_path) {
        errno = ENAMETOOLONG;
        return false;
    }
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

UniqueFd bindListening(const std::string& path, bool replace) {
    sockaddr_un addr;
    if (!addressFor(path, addr)) return {};
    UniqueFd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!sock) return {};
    if (replace) ::unlink(path.c_str());
    if (::bind(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return {};
    if (::listen(sock.get(), 8) != 0) {
        // bind() has created the file by now, so it is removed again, and errno is kept because
        // unlink may overwrite it.
        const int e = errno;
        ::unlink(path.c_str());
        errno = e;
        return {};
    }
    return sock;
}

UniqueFd connectTo(const sockaddr_un& addr, int ms) {
    UniqueFd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!sock) return {};
    if (::connect(sock.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN) return {};
        if (!waitFor(sock.get(), POLLOUT, ms)) return {};
        int err = 0;
        socklen_t len = sizeof err;
        // Writable only means that the attempt has ended; SO_ERROR tells whether it succeeded.
        if (::getsockopt(sock.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) return {};
        if (err != 0) {
            errno = err;
            return {};
        }
    }
    return sock;
}

bool readUpTo(int fd, std::string& out, std::size_t limit, bool untilNewline, int ms) {
    char c;
    while (out.size() < limit) {
        if (untilNewline && !out.empty() && out.back() == '\n') return true;
        if (!waitFor(fd, POLLIN, ms)) return false;
        const ssize_t n = ::read(fd, &c, 1);
        if (n <= 0) return false;
        out.push_back(c);
    }
    // A newline that is the last allowed byte ends the loop before the check inside it: "ab" and a
    // newline with a limit of 3 is accepted here.
    return untilNewline ? (!out.empty() && out.back() == '\n') : true;
}

bool sendAll(int fd, std::string_view data, int ms) {
    for (std::size_t off = 0; off < data.size();) {
        if (!waitFor(fd, POLLOUT, ms)) return false;
        const ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        off += static_cast<std::size_t>(n);
    }
    return true;
}

Listener::Listener(UniqueFd listening, std::function<void(int)> onPeer, int idleMs,
                   std::function<void(UniqueFd&)> onIdle)
    : listening_(std::move(listening)),
      onPeer_(std::move(onPeer)),
      idleMs_(idleMs),
      onIdle_(std::move(onIdle)) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) fail("pipe");
    stopRead_.reset(pipe[0]);
    stopWrite_.reset(pipe[1]);
    thread_ = std::thread([this] { serve(); });
}

Listener::~Listener() {
    stop();
}

void Listener::stop() {
    // Makes a second call, such as the destructor's after an explicit stop, do nothing. The
    // callbacks must not call stop(), as their thread cannot join itself.
    if (!thread_.joinable()) return;
    (void)!::write(stopWrite_.get(), "x", 1);
    thread_.join();
}

void Listener::serve() {
    for (;;) {
        // Built anew each round because onIdle may have replaced the listening socket.
        pollfd p[2] = {{listening_.get(), POLLIN, 0}, {stopRead_.get(), POLLIN, 0}};
        const int r = ::poll(p, 2, idleMs_);
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Checked first, so a stop wins over a connection that is already waiting.
        if (p[1].revents) return;
        if (r == 0) {
            if (onIdle_) onIdle_(listening_);
            continue;
        }
        if (!(p[0].revents & POLLIN)) continue;
        UniqueFd peer(::accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (peer) onPeer_(peer.get());
    }
}

}  // namespace nq::sock
