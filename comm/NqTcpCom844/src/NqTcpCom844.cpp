#include "NqTcpCom844/NqTcpCom844.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "nq/codepage.h"
#include "nq/exportguard.h"
#include "nq/fd.h"
#include "nq/log.h"
#include "nq/pump.h"

namespace {

constexpr const char* kModule = "NqTcpCom844";
// The disconnect lets the thread's events flow for a while, as callers expect of it.
constexpr int kDisconnectRounds = 50;

// Where the result of the connect goes; the thread's SetHWND may change it while the watch runs.
struct OwnerSlot {
    std::mutex mutex;
    NqTcpComOwner owner{};
    bool hasOwner = false;
    uint32_t message = 0;

    void set(const NqTcpComOwner* o, uint32_t m) {
        std::lock_guard lock(mutex);
        hasOwner = o != nullptr && o->post != nullptr;
        if (hasOwner) owner = *o;
        message = m;
    }
    void post(intptr_t wParam) {
        std::lock_guard lock(mutex);
        if (hasOwner) owner.post(owner.context, message, wParam, 0);
    }
};

// One connection: the socket and the watch that reports when its connect has completed. The
// watch is a thread of its own because the owner waits for the result without calling us.
class Connection {
  public:
    Connection(nq::UniqueFd socket, std::shared_ptr<OwnerSlot> owner)
        : socket_(std::move(socket)), owner_(std::move(owner)) {
        int wake[2];
        if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe2");
        wakeRead_.reset(wake[0]);
        wakeWrite_.reset(wake[1]);
        watch_ = std::thread(&Connection::watch, this);
    }
    ~Connection() {
        const char b = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeWrite_.get(), &b, 1);
        if (watch_.joinable()) watch_.join();
        ::shutdown(socket_.get(), SHUT_RDWR);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int socket() const { return socket_.get(); }
    // True once the watch has seen the connect succeed.
    bool established() const { return established_.load(); }

  private:
    void watch() {
        pollfd fds[2] = {{socket_.get(), POLLOUT, 0}, {wakeRead_.get(), POLLIN, 0}};
        for (;;) {
            const int n = ::poll(fds, 2, -1);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || (fds[1].revents & POLLIN)) return;  // disconnected before the result
            if (fds[0].revents == 0) continue;
            int error = 0;
            socklen_t len = sizeof error;
            if (::getsockopt(socket_.get(), SOL_SOCKET, SO_ERROR, &error, &len) != 0) error = errno;
            // A receive on the caller's thread may have taken the pending error already; only a
            // socket with a peer is connected.
            sockaddr_in peer{};
            socklen_t peerLen = sizeof peer;
            if (error == 0 &&
                ::getpeername(socket_.get(), reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0)
                error = errno;
            if (error != 0)
                nq::log::write(nq::log::Level::Info, kModule, "connect failed: %s",
                               std::strerror(error));
            established_ = error == 0;
            owner_->post(error == 0 ? NQTCPCOM_CONNECTED : NQTCPCOM_CONNECT_FAILED);
            return;
        }
    }

    nq::UniqueFd socket_;
    nq::UniqueFd wakeRead_;
    nq::UniqueFd wakeWrite_;
    std::shared_ptr<OwnerSlot> owner_;
    std::atomic<bool> established_{false};
    std::thread watch_;
};

// The calling thread's state; its destructor closes what the thread left open.
struct ThreadState {
    std::shared_ptr<OwnerSlot> owner = std::make_shared<OwnerSlot>();
    std::unique_ptr<Connection> connection;
};

ThreadState& state() {
    thread_local ThreadState s;
    return s;
}

// Host text: wide when its second byte is 0 (the high part of a first wide character).
// nullopt when it is empty or longer than NQTCPCOM_HOST_MAX bytes: a cut name would lead to
// another host.
std::optional<std::string> hostTextOf(const void* host) {
    const auto* bytes = static_cast<const unsigned char*>(host);
    if (bytes[0] == 0) return std::nullopt;
    std::string text;
    if (bytes[1] == 0) {
        std::wstring wide;
        for (std::size_t i = 0; wide.size() <= NQTCPCOM_HOST_MAX; ++i) {
            wchar_t ch;
            std::memcpy(&ch, bytes + i * sizeof(wchar_t), sizeof ch);  // may be unaligned
            if (ch == 0) break;
            wide.push_back(ch);
        }
        if (wide.size() > NQTCPCOM_HOST_MAX) return std::nullopt;
        text = nq::codepage::wideToAnsi(wide);
    } else {
        const char* narrow = static_cast<const char*>(host);
        text.assign(narrow, ::strnlen(narrow, NQTCPCOM_HOST_MAX + 1));
    }
    if (text.empty() || text.size() > NQTCPCOM_HOST_MAX) return std::nullopt;
    return text;
}

// A resolved socket with its connect started, or an empty owner (logged).
nq::UniqueFd startConnection(const std::string& host, uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || !found) {
        nq::log::write(nq::log::Level::Info, kModule, "host \"%s\" not resolved: %s", host.c_str(),
                       ::gai_strerror(rc));
        return {};
    }
    sockaddr_in address{};
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);
    address.sin_port = htons(port);

    nq::UniqueFd s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
    if (s.get() < 0) {
        nq::log::write(nq::log::Level::Warning, kModule, "socket: %s", std::strerror(errno));
        return {};
    }
    // Frames are small and each waits for its answer: send them at once.
    const int one = 1;
    ::setsockopt(s.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(s.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
        nq::log::write(nq::log::Level::Info, kModule, "connect to %s:%u: %s", host.c_str(),
                       unsigned{port}, std::strerror(errno));
        return {};
    }
    return s;
}

// True when the peer has closed an established connection or it broke; a connect still under
// way or one that failed is not over (a failed one waits for the disconnect).
bool peerHasClosed(const Connection& c) {
    if (!c.established()) return false;
    pollfd p{c.socket(), POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    return (p.revents & (POLLRDHUP | POLLHUP)) != 0;
}

int32_t connect(const void* host, uint16_t port) {
    ThreadState& s = state();
    if (s.connection) {
        // The original's status window closes itself when the peer closes; until a receive
        // has seen that here, look now.
        if (!peerHasClosed(*s.connection)) return NQTCPCOM_IN_USE;
        s.connection.reset();
    }
    if (!host) return NQTCPCOM_START_ERR;
    const std::optional<std::string> text = hostTextOf(host);
    if (!text) return NQTCPCOM_START_ERR;
    nq::UniqueFd socket = startConnection(*text, port);
    if (socket.get() < 0) return NQTCPCOM_START_ERR;
    try {
        s.connection = std::make_unique<Connection>(std::move(socket), s.owner);
    } catch (const std::system_error& e) {
        nq::log::write(nq::log::Level::Warning, kModule, "watch not started: %s", e.what());
        return NQTCPCOM_STATUS_ERR;
    }
    return NQTCPCOM_OK;
}

}  // namespace

NQ_EXTERN_C NQ_EXPORT void NqTcpCom_SetHWND(const NqTcpComOwner* owner, uint32_t message) {
    nq::guardExport(kModule, "NqTcpCom_SetHWND", [&] { state().owner->set(owner, message); });
}

NQ_EXTERN_C NQ_EXPORT int32_t NqTcpCom_Connect(const void* host, uint16_t port) {
    return nq::guardExport(kModule, "NqTcpCom_Connect", {NQTCPCOM_STATUS_ERR, NQTCPCOM_START_ERR},
                           [&] { return connect(host, port); });
}

NQ_EXTERN_C NQ_EXPORT void NqTcpCom_DisConnect(void) {
    nq::guardExport(kModule, "NqTcpCom_DisConnect", [] {
        state().connection.reset();
        for (int i = 0; i < kDisconnectRounds; ++i) nq::pump::DispatchAndSleep(1);
    });
}

NQ_EXTERN_C NQ_EXPORT int32_t NqTcpCom_Send(const uint8_t* bytes, int32_t length) {
    return nq::guardExport(kModule, "NqTcpCom_Send", {-1, -1}, [&]() -> int32_t {
        ThreadState& s = state();
        if (!s.connection || !bytes || length < 0) return -1;
        if (length == 0) return 0;
        // MSG_NOSIGNAL: a peer that has gone gives an error here, not SIGPIPE to the program.
        const ssize_t n = ::send(s.connection->socket(), bytes, static_cast<std::size_t>(length),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) return static_cast<int32_t>(n);
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
        nq::log::write(nq::log::Level::Info, kModule, "send: %s", std::strerror(errno));
        return -1;
    });
}

NQ_EXTERN_C NQ_EXPORT int32_t NqTcpCom_Recv(uint8_t* buffer, int32_t size) {
    return nq::guardExport(kModule, "NqTcpCom_Recv", {0, 0}, [&]() -> int32_t {
        ThreadState& s = state();
        if (!s.connection || !buffer || size <= 0) return 0;
        const ssize_t n =
            ::recv(s.connection->socket(), buffer, static_cast<std::size_t>(size), MSG_DONTWAIT);
        if (n > 0) return static_cast<int32_t>(n);
        if ((n == 0 || errno == ECONNRESET) && s.connection->established()) {
            // Everything the peer sent has been delivered; the connection is over. (A connect
            // that failed reads as an end of stream too; it waits for the disconnect.)
            nq::log::write(nq::log::Level::Info, kModule, "the peer closed the connection");
            s.connection.reset();
        }
        return 0;
    });
}
