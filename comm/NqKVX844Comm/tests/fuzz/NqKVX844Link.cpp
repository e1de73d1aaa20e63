// Fuzz entry: what a base unit sends the link library, through the real receive code over an
// in-memory line whose clock moves only with the receiver's own pauses. The first byte picks:
//   0  a frame on the USB path, 1 on the network path (header, size code, length, the drain of
//      a frame longer than the caller's buffer), copied into a buffer of exactly that size
//   2  the reply to the serial scan's query
//   3  the network unit's login prompts
// The line is an nqfuzz::Line over the rest of the input.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "FrameReceiver.h"
#include "LanLink.h"
#include "UsbLink.h"
#include "nqfuzz/input.h"
#include "nqfuzz/line.h"

namespace {

using namespace nqkvx844;

struct FakeClock {
    std::int64_t ms = 500;
    ReceiverClock clock() {
        return {[this](unsigned d) { ms += d; }, [this] { return ms / 1000; }};
    }
};

void receive(nqfuzz::Input& in, bool lan) {
    // The callers' buffers: a few frames' worth for USB, the network's larger default.
    const std::uint32_t capacity = 1 + in.take<std::uint16_t>() % (lan ? 65536 : 16384);
    const std::int32_t timeout = lan ? 10 : 1 + static_cast<std::int32_t>(in.below(5));
    nqfuzz::Line line(in);
    FakeClock clock;
    const Received r = ReceiveFrame(
        [&](std::uint8_t* b, std::int32_t n) {
            return static_cast<std::int32_t>(line.read(b, static_cast<std::size_t>(n)));
        },
        capacity, timeout, clock.clock());
    if (ResultOf(r.end) != 1) return;
    std::vector<std::uint8_t> buffer(capacity);
    std::memcpy(buffer.data(), r.bytes.data(), r.bytes.size());
}

void login(nqfuzz::Input& in) {
    nqfuzz::Line line(in);
    FakeClock clock;
    std::atomic<bool> quit{false};
    const LoginLink link{
        [&](std::uint8_t* b, std::int32_t n) {
            return static_cast<std::int32_t>(line.read(b, static_cast<std::size_t>(n)));
        },
        [](const std::uint8_t*, std::int32_t n) { return n; }, clock.clock(),
        [&](unsigned ms) { clock.ms += ms; }};
    LogIn(link, "password", quit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    nqfuzz::Input in(data, size);
    switch (in.take<std::uint8_t>() % 4) {
        case 0:
            receive(in, false);
            break;
        case 1:
            receive(in, true);
            break;
        case 2: {
            const auto checksum = in.take<std::uint16_t>();
            const auto payload = in.rest();
            SerialOfScanReply(std::span<const std::uint8_t>(payload), checksum);
            break;
        }
        default:
            login(in);
            break;
    }
    return 0;
}
