/*
 * Builds binary frames by appending the header, the data and then a two-byte check computed over
 * everything appended so far, which is why the check must come last. The CRC variant runs on a
 * lookup table worked out at compile time.
 */
#include "SFrame.h"

#include <array>

namespace {

constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        // Bits shifted above bit 15 are not masked here: the test looks at bit 15 alone, and the
        // cast below drops the rest.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        table[i] = static_cast<std::uint16_t>(crc);
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

std::uint16_t ByteSum16(std::span<const std::uint8_t> bytes) {
    std::uint16_t sum = 0;
    for (std::uint8_t b : bytes) sum = static_cast<std::uint16_t>(sum + b);
    return sum;
}

}  // namespace

// Takes a byte per step through the table: for the single byte 0x01 the result is entry 1, 0x1021.
std::uint16_t SFrameCrc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0;
    for (std::uint8_t b : bytes)
        crc = static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ b) & 0xFF]);
    return crc;
}

SFrameBytes BuildSFrame(std::uint8_t start, std::uint8_t command, std::uint8_t sub,
                        std::span<const std::uint8_t> data, int check) {
    if ((check != kSFrameByteSum && check != kSFrameCrc) || data.size() > kSFrameMaxData) return {};
    SFrameBytes frame;
    frame.reserve(data.size() + kSFrameOverhead);
    frame.push_back(start);
    frame.push_back(command);
    frame.push_back(sub);
    frame.push_back(static_cast<std::uint8_t>(data.size()));
    frame.push_back(static_cast<std::uint8_t>(data.size() >> 8));
    frame.insert(frame.end(), data.begin(), data.end());
    if (check == kSFrameByteSum) {
        // Bytes 01 02 00 00 00 sum to 3 and are followed by 03 00.
        const std::uint16_t sum = ByteSum16(frame);
        frame.push_back(static_cast<std::uint8_t>(sum));
        frame.push_back(static_cast<std::uint8_t>(sum >> 8));
    } else {
        const std::uint16_t crc = SFrameCrc16(frame);
        // High byte first, the reverse of the byte sum and of the length field.
        frame.push_back(static_cast<std::uint8_t>(crc >> 8));
        frame.push_back(static_cast<std::uint8_t>(crc));
    }
    return frame;
}
