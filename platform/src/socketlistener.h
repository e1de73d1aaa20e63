#pragma once
// The Unix-domain socket plumbing that the single-instance raise and the viewer's hand-over
// share: a socket file's address, a listening socket, a connection made within a time limit,
// bounded reads and writes, and a thread that serves one connection at a time until it is
// stopped. What travels over a connection is each module's own.
#include <sys/un.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "nq/fd.h"

namespace nq::sock {

// Throws std::system_error with errno and `what`.
[[noreturn]] void fail(const std::string& what);

// The address of the socket file at path; false (errno ENAMETOOLONG) when the path is too long
// for one.
bool addressFor(const std::string& path, sockaddr_un& addr);

// Whether fd became ready for `events` (POLLIN or POLLOUT) within ms milliseconds.
bool waitFor(int fd, short events, int ms);

// A socket bound to path and listening, or an empty owner (errno set). With replace, a file
// already at path is removed first; without, the bind fails when another has taken the name.
UniqueFd bindListening(const std::string& path, bool replace);

// A connection to the socket at addr, made within ms, or an empty owner (errno set; ENOENT or
// ECONNREFUSED when nobody listens there just now).
UniqueFd connectTo(const sockaddr_un& addr, int ms);

// Appends bytes read from fd to out until it holds `limit` bytes or, with untilNewline, ends in
// a newline. Reads one byte at a time, so that nothing after the newline is taken; every byte
// must come within ms. False on end of file, an error, a late byte, or (with untilNewline) when
// `limit` bytes came without a newline.
bool readUpTo(int fd, std::string& out, std::size_t limit, bool untilNewline, int ms);

// Writes all of data, each part within ms; false when the peer went or was too slow. Never
// raises SIGPIPE.
bool sendAll(int fd, std::string_view data, int ms);

// A thread that accepts on a listening socket and hands each connection to onPeer, one at a
// time; the connection closes when onPeer returns. With idleMs >= 0, onIdle runs on the same
// thread after each idleMs without a connection, and may put another listening socket in place.
class Listener {
  public:
    // Throws std::system_error when the thread's stop pipe cannot be made.
    Listener(UniqueFd listening, std::function<void(int peer)> onPeer, int idleMs = -1,
             std::function<void(UniqueFd& listening)> onIdle = {});
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Ends the thread (waiting for a connection being served); the listening socket stays open
    // until the listener goes, so that its owner can remove the name first.
    void stop();

  private:
    void serve();

    UniqueFd listening_;
    UniqueFd stopRead_, stopWrite_;
    std::function<void(int)> onPeer_;
    int idleMs_;
    std::function<void(UniqueFd&)> onIdle_;
    std::thread thread_;
};

}  // namespace nq::sock
