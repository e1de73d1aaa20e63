#pragma once
// Serial ports in place of the Windows COM ports. A COM number leads to a device path through the
// settings store (nq/usbports.h); the port is opened raw with termios and held exclusively.
//
// Exclusive use: every open takes an flock() on its own open file description, so a second open
// of the same device conflicts even inside one process (the device libraries count on that: a
// port they hold themselves must read as "in use"), plus TIOCEXCL against programs that do not
// lock. TIOCEXCL is cleared again before the close: on a pseudo-terminal whose master side stays
// open the flag would outlive our descriptor and lock out the next opener.
//
// Only a held lock or EBUSY means "in use" (Windows' "access denied" on a COM port). EACCES is a
// missing permission, an ordinary failure; the first one is logged with a hint at the dialout
// group.
//
// Every function may be called from any thread, each on its own port.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace nq::serial {

enum class OpenStatus {
    Ok,
    Busy,    // held by another open (lock held, or the driver answered EBUSY)
    Failed,  // no such port, no permission, not a terminal, line settings refused
};

enum class Queue { Output, Input };

// An open port. Owns its descriptor (always 3 or above, close-on-exec, non-blocking).
class Port {
  public:
    Port() = default;
    // Takes over a descriptor that open() handed out earlier through release().
    explicit Port(int fd) : fd_(fd) {}
    ~Port() { close(); }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;
    Port(Port&& o) noexcept : fd_(o.release()) {}
    Port& operator=(Port&& o) noexcept;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Gives up ownership; closeDescriptor() is then the caller's to call.
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Clears TIOCEXCL and closes; true when the close succeeded (also true when not open).
    bool close();

  private:
    int fd_ = -1;
};

struct OpenResult {
    OpenStatus status = OpenStatus::Failed;
    int error = 0;  // errno of the step that failed
};

// Opens COMn: its device path from the store, then as openDevice. No entry: Failed (ENOENT).
OpenResult open(int comNumber, std::uint32_t baud, Port& out);
// Opens a device path with O_NOCTTY|O_NONBLOCK|O_CLOEXEC, locks it, applies raw 8N1 at baud
// (parity checking off, receiver on, modem status lines ignored; hardware flow control and the
// DTR-on-close setting stay as the driver has them), and discards both queues. Standard baud
// rates only; another rate gives Failed (EINVAL).
OpenResult openDevice(const std::string& path, std::uint32_t baud, Port& out);

// Clears TIOCEXCL and closes a descriptor handed out by Port::release(). True when closed.
bool closeDescriptor(int fd);

// One non-blocking read: the byte count (0 when nothing is waiting), or -1 on failure.
std::ptrdiff_t readSome(int fd, void* buf, std::size_t len);
// Writes until every byte is handed to the driver or the time-out ends: the count written (may
// be short after the time-out), or -1 when the write failed.
std::ptrdiff_t writeFor(int fd, const void* buf, std::size_t len,
                        std::chrono::milliseconds timeout);
// Discards what the queue holds; false when the driver refused.
bool purge(int fd, Queue which);
// Whether the driver's output queue is empty: nullopt when the port's state cannot be read.
// Drivers without the query (ENOTTY/EINVAL) count as empty: they keep no queue of their own.
std::optional<bool> outputQueueEmpty(int fd);

enum class Parity { None, Odd, Even };

// A port's line settings as its driver holds them.
struct LineSettings {
    std::optional<std::uint32_t> baud;  // nullopt: not one of the standard rates
    int dataBits = 8;                   // 5 .. 8
    Parity parity = Parity::None;
    int stopBits = 1;  // 1 or 2
};

// The line settings of an open port; nullopt when they cannot be read.
std::optional<LineSettings> lineSettings(int fd);
// Changes the rate of an open port and leaves its other settings. Standard rates only: another
// rate, or a driver that refuses, gives false.
bool setBaud(int fd, std::uint32_t baud);

}  // namespace nq::serial
