#pragma once
// The library's global state: one instance per process, as the interface has it. No locks: one
// command runs at a time; the reader thread and the calling thread share the reply buffers, and
// the calling thread reads them only after the reader has ended. The error state and the cancel
// flag are atomics because the reader thread reads the one and sets the other.
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "KVX83C_01_DLL/KVX83C_01_DLL.h"
#include "LowMemory.h"
#include "nq/serial.h"

namespace kvx {

inline constexpr std::size_t kReplyBufferSize = 4096;
inline constexpr std::uint32_t kDefaultBaud = 19200;

struct LibraryState {
    int portNumber = 0;
    std::uint32_t baud = kDefaultBaud;
    nq::serial::Port port;               // owns the descriptor while open
    KVXHandle handle = KVX_HANDLE_NONE;  // what the interface sees
    std::atomic<std::int32_t> errState{KVX_ERR_NONE};
    std::atomic<std::int32_t> cancel{0};

    // Single-stage replies and first stages; second stages.
    std::array<std::uint8_t, kReplyBufferSize> reply{};
    std::array<std::uint8_t, kReplyBufferSize> second{};

    NqRecvAllData record{};
    LowMemoryArena buffers;  // every list and download buffer since the last DllEndFunc
    // The download buffer of the current sequence; DllInitFunc forgets it, DllEndFunc frees it.
    std::uint8_t* download = nullptr;
    std::size_t downloadSize = 0;
};

LibraryState& Lib();

// The library's waits: the pauses around the wake-up byte, the reader's poll rounds, and the
// pauses a command takes while the collector works (a radio exchange, an erase).
enum class Wait { WakeUp, Poll, Pause };

// For tests that put timing itself under test: `readBegins` hears the timing class of every
// reply read (each stage of a two-stage reply is a read), `sleep` stands in for every wait. Set
// before a command starts and reset (empty hooks) after it ended; the reader thread calls both.
struct TimingHooks {
    std::function<void(int timingClass)> readBegins;
    std::function<void(Wait, std::chrono::milliseconds)> sleep;
};
void SetTimingHooks(TimingHooks hooks);

// For fuzz entries, which feed replies from memory: `open` stands in for the COM number's
// device (the descriptor it gives, /dev/null's say, is the library's port; negative fails the
// open), `read` for every read of a reply from the port. Set and reset as the timing hooks.
struct PortHooks {
    std::function<int(int portNumber)> open;
    std::function<std::ptrdiff_t(std::uint8_t* into, std::size_t max)> read;
};
void SetPortHooks(PortHooks hooks);
const PortHooks& CurrentPortHooks();

void WaitFor(Wait kind, std::chrono::milliseconds duration);
void NoteReadBegins(int timingClass);

}  // namespace kvx
