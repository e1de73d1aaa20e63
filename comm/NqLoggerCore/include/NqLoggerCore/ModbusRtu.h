#pragma once
// Modbus RTU frames for the KVX-835's CO2 sensor, which the logger passes through inside its
// command 0xA6. The sensor answers at address 0xFE; every frame ends in its CRC-16/MODBUS
// (initial 0xFFFF, reflected polynomial 0xA001), low byte first.
//
//   read request   FE 03 reg_hi reg_lo 00 01 crc_lo crc_hi      (8 bytes)
//   read answer    FE 03 02 val_hi val_lo crc_lo crc_hi         (7 bytes)
//   write request  FE 06 reg_hi reg_lo val_hi val_lo crc_lo crc_hi, echoed as the answer
#include <array>
#include <cstdint>
#include <span>

namespace nq::logger::modbus {

inline constexpr std::uint8_t kSensorAddress = 0xFE;
inline constexpr std::uint8_t kReadHolding = 0x03;
inline constexpr std::uint8_t kWriteSingle = 0x06;
inline constexpr std::size_t kRequestSize = 8;
inline constexpr std::size_t kReadAnswerSize = 7;

inline std::uint16_t Crc16(std::span<const std::uint8_t> bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t b : bytes) {
        crc ^= b;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                            : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

// True when the frame's last two bytes are the CRC of the bytes before them.
inline bool CrcOk(std::span<const std::uint8_t> frame) {
    if (frame.size() < 3) return false;
    const std::uint16_t crc = Crc16(frame.first(frame.size() - 2));
    return frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8);
}

// A request of four bytes after address and function: register, then count or value.
inline std::array<std::uint8_t, kRequestSize> Request(std::uint8_t function, std::uint16_t reg,
                                                      std::uint16_t word) {
    std::array<std::uint8_t, kRequestSize> f = {kSensorAddress,
                                                function,
                                                static_cast<std::uint8_t>(reg >> 8),
                                                static_cast<std::uint8_t>(reg),
                                                static_cast<std::uint8_t>(word >> 8),
                                                static_cast<std::uint8_t>(word),
                                                0,
                                                0};
    const std::uint16_t crc = Crc16(std::span(f).first(6));
    f[6] = static_cast<std::uint8_t>(crc);
    f[7] = static_cast<std::uint8_t>(crc >> 8);
    return f;
}

}  // namespace nq::logger::modbus
