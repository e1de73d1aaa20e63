#include "nqsim/NetBaseUnit.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "nq/fd.h"
#include "nq/log.h"

namespace nqsim {
namespace {

constexpr const char* kModule = "nqsim";
constexpr int kBacklog = 16;
// The host sends at most 64 characters and a carriage return; far more without one is no
// password at all.
constexpr std::size_t kMaxPasswordBytes = 256;
constexpr auto kIdleInterval = std::chrono::milliseconds(100);

[[noreturn]] void throwErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

// One host's connection: its socket, its thread, and the line the T-frame side writes to.
class NetBaseUnit::Connection : public NetBaseUnit::Line {
  public:
    Connection(NetBaseUnit& unit, int fd, std::size_t number)
        : unit_(unit),
          fd_(fd),
          label_("net:" + std::to_string(unit.port_) + "#" + std::to_string(number)) {}
    ~Connection() override {
        if (thread_.joinable()) thread_.join();
        closeSocket();
    }

    void start() {
        thread_ = std::thread([this] { unit_.serve(*this); });
    }

    bool write(std::span<const std::uint8_t> bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            if (stopping()) return false;
            const ssize_t n = ::send(fd_.get(), bytes.data() + done, bytes.size() - done,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
            // The host is not reading and the socket's buffer is full: wait for room.
            pollfd fds[2] = {{fd_.get(), POLLOUT, 0}, {unit_.wakeRead_.get(), POLLIN, 0}};
            ::poll(fds, 2, 100);
        }
        return true;
    }

    bool pause(std::chrono::milliseconds duration) override {
        const auto end = std::chrono::steady_clock::now() + duration;
        for (;;) {
            if (stopping()) return false;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return true;
            // No events asked of the socket: only a hang-up or an error ends the pause early.
            pollfd fds[2] = {{unit_.wakeRead_.get(), POLLIN, 0}, {fd_.get(), 0, 0}};
            if (::poll(fds, 2, static_cast<int>(left.count())) > 0 && fds[1].revents != 0)
                return false;
        }
    }

    bool stopping() const override { return unit_.stopping_.load() || cut_.load(); }

    void cut() override {
        cut_ = true;
        ::shutdown(fd_.get(), SHUT_RDWR);
    }

    std::string label() const override { return label_; }

    // Waits up to `idle` for bytes: the count read, 0 when none came, -1 when the connection
    // ended (closed by the host, cut, or the unit stops).
    int read(std::uint8_t* buffer, std::size_t size, std::chrono::milliseconds idle) {
        pollfd fds[2] = {{fd_.get(), POLLIN, 0}, {unit_.wakeRead_.get(), POLLIN, 0}};
        const int r = ::poll(fds, 2, static_cast<int>(idle.count()));
        if (stopping()) return -1;
        if (r < 0) return errno == EINTR ? 0 : -1;
        if (r == 0 || fds[0].revents == 0) return 0;
        const ssize_t n = ::recv(fd_.get(), buffer, size, MSG_DONTWAIT);
        if (n > 0) return static_cast<int>(n);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
        return -1;
    }

    // Under the unit's mutex, so that hangUpAll never shuts down a descriptor reused since.
    void closeSocket() { fd_.reset(); }

    bool done = false;  // under the unit's mutex

  private:
    NetBaseUnit& unit_;
    nq::UniqueFd fd_;
    const std::string label_;
    std::atomic<bool> cut_{false};
    std::thread thread_;
};

NetBaseUnit::NetBaseUnit(const NetBaseUnitOptions& options)
    : TFrameUnit(options.serial, options.unitInfo), options_(options) {
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) throwErrno("pipe2");
    wakeRead_.reset(wake[0]);
    wakeWrite_.reset(wake[1]);
    listen_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listen_) throwErrno("socket");
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    if (::bind(listen_.get(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throwErrno("bind");
    if (::listen(listen_.get(), kBacklog) != 0) throwErrno("listen");
    if (::getsockname(listen_.get(), reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throwErrno("getsockname");
    port_ = ntohs(a.sin_port);
    acceptThread_ = std::thread(&NetBaseUnit::acceptLoop, this);
    nq::log::write(nq::log::Level::Info, kModule, "network base unit %s on %s:%u",
                   serialText().c_str(), host(), unsigned{port_});
}

NetBaseUnit::~NetBaseUnit() {
    stopping_ = true;
    // Stays readable: every wait of every thread ends at once from now on.
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_.get(), &b, 1);
    if (acceptThread_.joinable()) acceptThread_.join();
    std::vector<std::unique_ptr<Connection>> all;
    {
        std::lock_guard lock(mutex_);
        all.swap(connections_);
    }
    all.clear();  // joins each thread; they take the mutex on their way out
}

void NetBaseUnit::setLogin(Login login) {
    std::lock_guard lock(mutex_);
    login_ = std::move(login);
}

void NetBaseUnit::setAcceptPaused(bool paused) {
    std::lock_guard lock(mutex_);
    if (paused == paused_) return;
    paused_ = paused;
    if (!paused) {
        ::listen(listen_.get(), kBacklog);
        // Its connection is still queued; the accept loop recognises it by its port and drops it.
        holder_.reset();
        return;
    }
    // A connect is only refused once the queue of connections not yet taken is full. With room
    // for one and the unit's own connect in it, the system drops every further connect's first
    // packet, so the host's connect stays pending and its system tries again later.
    ::listen(listen_.get(), 0);
    holder_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!holder_) return;
    const sockaddr_in a = loopback(port_);
    if (::connect(holder_.get(), reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 &&
        errno == EINPROGRESS) {
        pollfd p{holder_.get(), POLLOUT, 0};
        ::poll(&p, 1, 1000);
    }
    sockaddr_in self{};
    socklen_t len = sizeof self;
    if (::getsockname(holder_.get(), reinterpret_cast<sockaddr*>(&self), &len) == 0)
        holderPort_ = ntohs(self.sin_port);
}

void NetBaseUnit::hangUpAll() {
    std::lock_guard lock(mutex_);
    for (auto& c : connections_)
        if (!c->done) c->cut();
}

std::size_t NetBaseUnit::connectionsAccepted() const {
    std::lock_guard lock(mutex_);
    return accepted_;
}

std::size_t NetBaseUnit::openConnections() const {
    std::lock_guard lock(mutex_);
    std::size_t open = 0;
    for (const auto& c : connections_) open += c->done ? 0 : 1;
    return open;
}

bool NetBaseUnit::waitForOpenConnections(std::size_t count,
                                         std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        std::size_t open = 0;
        for (const auto& c : connections_) open += c->done ? 0 : 1;
        return open == count;
    });
}

std::vector<LoginAttempt> NetBaseUnit::loginAttempts() const {
    std::lock_guard lock(mutex_);
    return attempts_;
}

bool NetBaseUnit::waitForLoginAttempts(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return attempts_.size() >= count; });
}

void NetBaseUnit::acceptLoop() {
    while (!stopping_) {
        bool paused;
        {
            std::lock_guard lock(mutex_);
            paused = paused_;
        }
        // While paused the listening socket is not watched (it stays readable with the unit's
        // own connect in its queue); the short time-out notices the resume.
        pollfd fds[2] = {{listen_.get(), static_cast<short>(paused ? 0 : POLLIN), 0},
                         {wakeRead_.get(), POLLIN, 0}};
        const int r = ::poll(fds, 2, paused ? 50 : 200);
        if (stopping_) break;
        reapFinished();
        if (r > 0 && (fds[0].revents & POLLIN)) acceptPending();
    }
}

void NetBaseUnit::acceptPending() {
    {
        std::lock_guard lock(mutex_);
        if (paused_) return;
        for (;;) {
            sockaddr_in peer{};
            socklen_t len = sizeof peer;
            const int fd = ::accept4(listen_.get(), reinterpret_cast<sockaddr*>(&peer), &len,
                                     SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) break;
            if (holderPort_ != 0 && ntohs(peer.sin_port) == holderPort_) {
                ::close(fd);
                holderPort_ = 0;
                continue;
            }
            ++accepted_;
            connections_.push_back(std::make_unique<Connection>(*this, fd, accepted_));
            connections_.back()->start();
        }
    }
    changed_.notify_all();
}

void NetBaseUnit::reapFinished() {
    std::vector<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard lock(mutex_);
        for (auto it = connections_.begin(); it != connections_.end();) {
            if ((*it)->done) {
                finished.push_back(std::move(*it));
                it = connections_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Joined outside the lock: a finished thread may still be on its way out of it.
}

void NetBaseUnit::serve(Connection& connection) {
    Reader reader;
    if (logIn(connection, reader)) {
        std::uint8_t buf[4096];
        while (!connection.stopping()) {
            const int n = connection.read(buf, sizeof buf, kIdleInterval);
            if (n < 0) break;
            if (n == 0)
                onIdle(reader, connection);
            else
                onBytes(reader, connection,
                        std::span<const std::uint8_t>(buf, static_cast<std::size_t>(n)));
        }
    }
    {
        std::lock_guard lock(mutex_);
        connection.closeSocket();
        connection.done = true;
    }
    changed_.notify_all();
}

bool NetBaseUnit::logIn(Connection& connection, Reader& reader) {
    Login login;
    {
        std::lock_guard lock(mutex_);
        login = login_;
    }
    if (login.promptDelay.count() > 0 && !connection.pause(login.promptDelay)) return false;
    if (!login.prompt.empty() && !connection.write(bytesOf(login.prompt))) return false;

    std::string received;
    std::size_t end = std::string::npos;
    while (end == std::string::npos && received.size() <= kMaxPasswordBytes) {
        std::uint8_t buf[256];
        const int n = connection.read(buf, sizeof buf, kIdleInterval);
        if (n < 0) return false;
        received.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
        end = received.find('\r');
    }
    LoginAttempt attempt;
    attempt.password = received.substr(0, end);
    attempt.accepted =
        end != std::string::npos && !login.refuse && attempt.password == options_.password;
    {
        std::lock_guard lock(mutex_);
        attempts_.push_back(attempt);
    }
    changed_.notify_all();
    // The password itself stays out of the log.
    nq::log::write(nq::log::Level::Info, kModule, "%s: login %s", connection.label().c_str(),
                   attempt.accepted ? "accepted" : "refused");

    if (login.hangUpAtPassword) {
        connection.cut();
        return false;
    }
    const std::string answer = login.answer.value_or(attempt.accepted ? "OK" : "NG");
    if (!answer.empty() && !connection.write(bytesOf(answer))) return false;
    if (!attempt.accepted) {
        connection.cut();
        return false;
    }
    // Whatever came right behind the carriage return is the start of the first request.
    if (end + 1 < received.size()) onBytes(reader, connection, bytesOf(received).subspan(end + 1));
    return true;
}

}  // namespace nqsim
