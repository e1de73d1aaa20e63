#pragma once
// Settings blocks the tests of the verifying commands write and have units answer with.
#include <cstdint>
#include <vector>

namespace verifytest {

// A unit's own block: serial at 36, input module at 62, temperature unit at 16, a name byte.
inline std::vector<std::uint8_t> UnitBlock(std::uint32_t serial, std::uint8_t input,
                                           std::uint8_t tempUnit = 0) {
    std::vector<std::uint8_t> b(64, 0);
    for (int i = 0; i < 4; ++i) b[36 + i] = static_cast<std::uint8_t>(serial >> (8 * i));
    b[16] = tempUnit;
    b[52] = 'T';
    b[62] = input;
    return b;
}

// The block written: recording every 60 s, Fahrenheit from now on (changed flag, bit 4 of 30).
inline std::vector<std::uint8_t> ChangingBlock() {
    std::vector<std::uint8_t> b(64, 0);
    b[0] = 60;
    b[16] = 1;
    b[30] = 0x10;
    b[31] = 0xEF;
    return b;
}

}  // namespace verifytest
