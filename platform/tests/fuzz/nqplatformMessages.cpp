// Fuzz entry: any bytes sent to the local sockets that any process of the same user can write
// to: the single-instance raise request and the viewer's file hand-over. The first byte picks
// the socket; the rest goes over one connection to the real listener, which is then read to its
// end, so that each input is handled before the next is sent.
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "nq/handover.h"
#include "nq/instance.h"
#include "nqfuzz/folder.h"

namespace {

constexpr char kTitle[] = "NqFuzzWindow";
constexpr char kViewerClass[] = "NqFuzzViewer";
// More than either listener reads, and less than a socket's buffer, so a send never waits.
constexpr std::size_t kMaxMessage = 4096;

void sendAndDrain(const std::string& socketPath, const std::uint8_t* data, std::size_t size) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) abort();
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) abort();
    if (size > 0) (void)!::send(fd, data, size, MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    char answer[64];
    while (::read(fd, answer, sizeof answer) > 0) {
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool runtimeSet = setenv("XDG_RUNTIME_DIR", nqfuzz::Folder().c_str(), 1) == 0;
    static nq::instance::RaiseListener raise(kTitle, [] {});
    static nq::handover::Listener handover(kViewerClass, [](const std::string&) {});
    (void)runtimeSet;
    if (size == 0 || size > kMaxMessage) return 0;
    // Both sockets are named the same way, after the window's title or class.
    const std::string path = nq::instance::socketPathFor(data[0] % 2 == 0 ? kTitle : kViewerClass);
    sendAndDrain(path, data + 1, size - 1);
    return 0;
}
