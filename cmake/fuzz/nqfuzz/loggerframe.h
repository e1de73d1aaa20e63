#pragma once
// The builder of an nqfuzz::Line for the devices that answer in the logger frame (the
// collector and the USB loggers): a reply with its length field and byte sum right, from the
// echo, status, length and data that the input gives.
#include <cstdint>
#include <vector>

#include "NqKVX832Com/NqLoggerFrame.h"
#include "nqfuzz/input.h"

namespace nqfuzz {

inline std::vector<std::uint8_t> LoggerReplyFrame(Input& in) {
    const auto echo = in.take<std::uint8_t>();
    const auto status = in.take<std::uint8_t>();
    const auto data = in.bytes(in.take<std::uint16_t>() % 4096);
    return nq::logger::BuildLoggerFrame(echo, status, data.data(),
                                        static_cast<std::uint16_t>(data.size()));
}

}  // namespace nqfuzz
