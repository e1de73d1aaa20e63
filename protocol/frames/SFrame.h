#pragma once
// The binary frame that Bluetooth remote units speak (the base unit relays it inside a T frame):
// the logger frame of the collector and USB loggers, with a choice of check.
//
//   offset  size  field
//   0       1     start byte, 0x01 in requests
//   1       1     command byte
//   2       1     request: sub byte; answer: status, 0x06 accepted
//   3       2     data length n, u16 little-endian
//   5       n     data
//   5+n     2     check over bytes 0 .. 4+n:
//                   byte sum: modulo 65536, low byte first
//                   CRC: CRC-16/XMODEM, high byte first
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

using SFrameBytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kSFrameStart = 0x01;
inline constexpr std::uint8_t kSFrameAccepted = 0x06;
inline constexpr std::size_t kSFrameStartAt = 0;
inline constexpr std::size_t kSFrameCommandAt = 1;
inline constexpr std::size_t kSFrameSubAt = 2;
inline constexpr std::size_t kSFrameLengthAt = 3;
inline constexpr std::size_t kSFrameDataAt = 5;
// Header and check: a frame is this plus its data.
inline constexpr std::size_t kSFrameOverhead = 7;
inline constexpr std::size_t kSFrameMaxData = 0xFFFF;

enum SFrameCheck : int {
    kSFrameByteSum = 0,
    kSFrameCrc = 1,
};

// CRC-16/XMODEM: polynomial 0x1021, initial 0, no reflection, no final XOR.
std::uint16_t SFrameCrc16(std::span<const std::uint8_t> bytes);

// The frame of the table above. Empty for a check other than the two, and for more data than
// the length field holds.
SFrameBytes BuildSFrame(std::uint8_t start, std::uint8_t command, std::uint8_t sub,
                        std::span<const std::uint8_t> data, int check);
