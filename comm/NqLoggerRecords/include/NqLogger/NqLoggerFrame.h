#pragma once
// NqLoggerFrame: the frame of the collector and USB-logger protocols. Requests and replies share
// the layout; multi-byte fields are little-endian.
//
//   offset  size  field
//   0       1     start byte 0x01
//   1       1     command byte (an ASCII character)
//   2       1     request: selector (0 unless the command defines one);
//                 reply: status (0x06 accepted, 0x15 refused, 0x09 recording, 0x35 no sensor),
//                 in replies to 'A' the block sequence number instead
//   3       2     data length n, u16
//   5       n     data
//   5+n     2     byte sum, u16: bytes 0 .. 4+n added modulo 65536
//
// Header-only, so that every library speaking the protocol builds and checks frames alike.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "nq/bytes.h"

namespace nq::logger {

inline constexpr std::uint8_t kFrameStart = 0x01;
inline constexpr std::size_t kFrameStartAt = 0;
inline constexpr std::size_t kFrameCommandAt = 1;
inline constexpr std::size_t kFrameSubAt = 2;
inline constexpr std::size_t kFrameLengthAt = 3;
inline constexpr std::size_t kFrameDataAt = 5;
// Start, command, sub, length and sum: a frame is this plus its data.
inline constexpr std::size_t kFrameOverhead = 7;

inline constexpr std::uint8_t kStatusAccepted = 0x06;
inline constexpr std::uint8_t kStatusRefused = 0x15;
inline constexpr std::uint8_t kStatusRecording = 0x09;
inline constexpr std::uint8_t kStatusNoSensor = 0x35;
// Replies to the download command carry a sequence number where others carry the status.
inline constexpr std::uint8_t kCommandDownloadBlock = 'A';

// The frame's byte sum: the bytes added modulo 65536.
inline std::uint16_t LoggerByteSum(std::span<const std::uint8_t> bytes) {
    std::uint16_t sum = 0;
    for (std::uint8_t b : bytes) sum = static_cast<std::uint16_t>(sum + b);
    return sum;
}

// A whole frame. Without data (null) the frame carries `length` zero bytes, as the devices
// expect for requests whose data is only a placeholder.
inline std::vector<std::uint8_t> BuildLoggerFrame(std::uint8_t command, std::uint8_t sub,
                                                  const std::uint8_t* data, std::uint16_t length) {
    std::vector<std::uint8_t> frame(kFrameOverhead + length, 0);
    frame[kFrameStartAt] = kFrameStart;
    frame[kFrameCommandAt] = command;
    frame[kFrameSubAt] = sub;
    nq::le::put16(frame, kFrameLengthAt, length);
    if (data)
        for (std::size_t i = 0; i < length; ++i) frame[kFrameDataAt + i] = data[i];
    const std::size_t sumAt = kFrameDataAt + length;
    nq::le::put16(frame, sumAt, LoggerByteSum(std::span(frame).first(sumAt)));
    return frame;
}

}  // namespace nq::logger
