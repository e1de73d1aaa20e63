#pragma once
// Handing a file from a second start of a viewer to the one already running. A Windows viewer
// finds the first by its window class, puts the path into a global atom and posts a registered
// message; here the running viewer listens on a Unix-domain socket named after its window class
// (nq::instance::socketPathFor), and a second start sends it the path.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace nq::handover {

// The longest path that can be handed over (a global atom's name holds 255 characters); a
// longer one is not sent and the second start opens the file itself.
inline constexpr std::size_t kMaxPathBytes = 255;

// The running viewer's end. The handler runs on a listener thread of its own, once per path
// received; a window program posts from there to its window thread. Destroying the listener
// stops the thread and removes the socket.
class Listener {
  public:
    // Throws std::system_error when the socket cannot be made.
    Listener(const std::string& windowClass, std::function<void(const std::string&)> onFile);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A second start's end: true when a viewer of this window class took the path. False when none
// listens, when the path is empty or longer than kMaxPathBytes, or when the viewer did not
// answer in time. Never blocks for long.
bool sendFile(const std::string& windowClass, const std::string& path);

}  // namespace nq::handover
