#include "TimedRead.h"

#include "KVX83C_01_DLL/KVX83C_01_DLL.h"

namespace kvx {
namespace {

using std::chrono::milliseconds;

constexpr TimingClass kClasses[kTimingClassCount] = {
    {milliseconds(10), 500},  {milliseconds(650), 5},  {milliseconds(100), 15},
    {milliseconds(100), 50},  {milliseconds(60), 11},  {milliseconds(500), 11},
    {milliseconds(20), 3},    {milliseconds(2000), 7}, {milliseconds(700), 61},
    {milliseconds(2000), 8},  {milliseconds(500), 11}, {milliseconds(1000), 4},
    {milliseconds(1000), 11},
};

}  // namespace

TimingClass TimingOf(int timingClass) {
    if (timingClass < 0 || timingClass >= kTimingClassCount) return kClasses[0];
    return kClasses[timingClass];
}

int TimingClassOf(std::uint8_t command) {
    switch (command) {
        case 0x15:
            return 10;
        case 0x24:
        case 0x28:
        case 0x29:
        case 0x2C:
        case 0x2D:
        case 0x2E:
            return 7;
        case 0x25:
            return 2;
        case 0x2A:
            return 8;
        case 0x2B:
            return 9;
        case 0x35:
            return 5;
        case 0x40:
            return 11;
        case 0x41:
            return 3;
        case 0x58:
        case 0x79:
        case 0x7B:
        case 0x7E:
            return 12;
        case 0x60:
            return 4;
        case 0xD2:
        case 0xD3:
            return 6;
        default:
            return 0;
    }
}

std::int32_t TimedRead(std::span<std::uint8_t> into, TimingClass timing, const ReadOnce& read,
                       const Sleep& sleep, const std::atomic<std::int32_t>& cancel) {
    std::size_t have = 0;
    int empty = 0;
    for (;;) {
        sleep(timing.poll);
        if (cancel.load() == 1) return KVX_ERR_CANCELLED;
        std::ptrdiff_t n = 0;
        if (have < into.size()) {
            n = read(into.data() + have, into.size() - have);
            if (n > 0) have += static_cast<std::size_t>(n);
        }
        if (have >= into.size()) return KVX_ERR_NONE;
        if (n <= 0 && ++empty >= timing.emptyRounds) return KVX_ERR_TIMEOUT;
    }
}

}  // namespace kvx
