#include "nq/handover.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <system_error>

#include "nq/fd.h"
#include "nq/instance.h"
#include "nq/log.h"
#include "nq/wait.h"
#include "socketlistener.h"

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

// The path of one request, or empty when the request is malformed.
std::string readRequest(int fd) {
    std::string head;
    if (!sock::readUpTo(fd, head, sizeof kVerb + 8, true, kWaitMs)) return {};
    if (head.compare(0, sizeof kVerb - 1, kVerb) != 0) return {};
    const std::string digits = head.substr(sizeof kVerb - 1, head.size() - sizeof kVerb);
    if (digits.empty() || digits.size() > 4 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return {};
    const std::size_t length = std::stoul(digits);
    if (length == 0 || length > kReadLimit) return {};
    std::string path;
    if (!sock::readUpTo(fd, path, length, false, kWaitMs)) return {};
    if (path.find('\0') != std::string::npos) return {};
    return path;
}

// Every running listener holds a shared lock on this file beside the socket, so that a sender
// can tell "no viewer at all" (open a window at once) from "the name is changing hands" (wait).
std::string lockPathFor(const std::string& socketPath) {
    return socketPath + ".lock";
}

}  // namespace

struct Listener::Impl {
    std::string path;
    std::function<void(const std::string&)> onFile;
    dev_t dev = 0;
    ino_t ino = 0;
    UniqueFd lock;
    std::optional<sock::Listener> listener;

    void remember() {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) {
            dev = st.st_dev;
            ino = st.st_ino;
        }
    }
    bool holdsName() const {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino;
    }
    // The newest viewer holds the name; when it closes, the name is free and one of the viewers
    // still running takes it, so that hand-overs keep reaching a window.
    void takeNameIfFree(UniqueFd& listening) {
        if (holdsName()) return;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 || errno != ENOENT) return;
        UniqueFd fd = sock::bindListening(path, false);
        if (!fd) return;  // another viewer was quicker
        listening = std::move(fd);
        remember();
    }

    void serve(int peer) {
        const std::string file = readRequest(peer);
        if (file.empty()) return;
        try {
            onFile(file);
        } catch (...) {
            log::write(log::Level::Error, "handover", "open handler failed");
        }
        (void)sock::sendAll(peer, {kAnswer, sizeof kAnswer - 1}, kWaitMs);
    }
};

Listener::Listener(const std::string& windowClass, std::function<void(const std::string&)> onFile)
    : impl_(std::make_unique<Impl>()) {
    impl_->path = instance::socketPathFor(windowClass);
    impl_->onFile = std::move(onFile);
    sockaddr_un addr;
    if (!sock::addressFor(impl_->path, addr)) sock::fail(impl_->path);
    impl_->lock.reset(::open(lockPathFor(impl_->path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!impl_->lock || ::flock(impl_->lock.get(), LOCK_SH) != 0)
        sock::fail(lockPathFor(impl_->path));
    // The newest viewer takes the hand-overs, as a window search finds one of several viewers;
    // a socket file left by a viewer that died is replaced the same way.
    UniqueFd listening = sock::bindListening(impl_->path, true);
    if (!listening) sock::fail(impl_->path);
    impl_->remember();
    Impl* impl = impl_.get();
    impl_->listener.emplace(
        std::move(listening), [impl](int peer) { impl->serve(peer); }, kStandbyMs,
        [impl](UniqueFd& listening) { impl->takeNameIfFree(listening); });
}

Listener::~Listener() {
    impl_->listener->stop();
    // Only our own socket: a newer viewer may have taken the name since. Removed before the
    // socket closes, so that a sender meanwhile waits for the next viewer to take the name.
    if (impl_->holdsName()) ::unlink(impl_->path.c_str());
}

namespace {

// Whether a listener of this socket path is running (it holds the shared lock).
bool anyListener(const std::string& socketPath) {
    UniqueFd lock(::open(lockPathFor(socketPath).c_str(), O_RDONLY | O_CLOEXEC));
    if (!lock) return false;
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) return false;
    return errno == EWOULDBLOCK;
}

}  // namespace

bool sendFile(const std::string& windowClass, const std::string& path) {
    if (path.empty() || path.size() > kMaxPathBytes || path.find('\0') != std::string::npos)
        return false;
    try {
        const std::string socketPath = instance::socketPathFor(windowClass);
        sockaddr_un addr;
        if (!sock::addressFor(socketPath, addr)) return false;
        // The name between two viewers (the one holding it has just closed): while a viewer
        // runs, it takes the name within moments.
        UniqueFd peer;
        nq::waitUntil(
            [&] {
                peer = sock::connectTo(addr, kWaitMs);
                return peer || (errno != ENOENT && errno != ECONNREFUSED) ||
                       !anyListener(socketPath);
            },
            std::chrono::milliseconds(kTakeOverWaitMs), std::chrono::milliseconds(kStandbyMs));
        if (!peer) return false;
        const std::string request = kVerb + std::to_string(path.size()) + "\n" + path;
        if (!sock::sendAll(peer.get(), request, kWaitMs)) return false;
        std::string answer;
        return sock::readUpTo(peer.get(), answer, sizeof kAnswer - 1, true, kWaitMs) &&
               answer == kAnswer;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace nq::handover
