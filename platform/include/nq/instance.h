#pragma once
// One instance of a program per desktop user, and the hand-over from a second start to the
// first. A Windows program holds a named mutex and looks for the first window by its title; here
// the first instance holds an flock on "<runtime folder>/<name>.lock" for its lifetime (the kernel
// drops it when the process ends, however it ends), and its window listens on a Unix-domain
// socket named after the window so that a second start can ask it to come to the front.
#include <functional>
#include <memory>
#include <string>

#include "nq/fd.h"

namespace nq::instance {

// The single-instance lock. Holding the object holds the lock.
class Lock {
  public:
    // Takes the lock named `name` (a mutex name such as "Norvaq_KVX844DC_InitInstance"). Returns
    // null when another process (or another Lock of this process) holds it. Throws
    // std::system_error when the runtime folder or the lock file cannot be used.
    static std::unique_ptr<Lock> acquire(const std::string& name);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

  private:
    explicit Lock(UniqueFd fd) : fd_(std::move(fd)) {}
    UniqueFd fd_;
};

// The first instance's listener for raise requests. The handler runs on a listener thread of its
// own: a window program posts from there to its window thread (CallAfter). Destroying the
// listener stops the thread and removes the socket.
class RaiseListener {
  public:
    // Listens for requests to the window with this title. Throws std::system_error when the
    // socket cannot be made.
    RaiseListener(const std::string& windowTitle, std::function<void()> onRaise);
    ~RaiseListener();
    RaiseListener(const RaiseListener&) = delete;
    RaiseListener& operator=(const RaiseListener&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A second start: asks the window with this title to come to the front (restored when
// minimised). True when such a window was listening and took the request; false when none was,
// for example before the first instance's frame exists. Never blocks for long.
bool requestRaise(const std::string& windowTitle);

// Whether a window with this title (or class) of a running program listens: what a Windows
// program learns by looking for a top-level window of a class. Asks nothing of it.
bool windowExists(const std::string& windowTitle);

// The socket path used for a window title (for tests and diagnostics).
std::string socketPathFor(const std::string& windowTitle);

}  // namespace nq::instance
