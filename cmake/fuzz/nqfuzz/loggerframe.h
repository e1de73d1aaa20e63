#pragma once
// The builder of an nqfuzz::Line for the devices that answer in the logger frame (the
// collector and the USB loggers): a reply with its length field and byte sum right, from the
// echo, status, length and data that the input gives. A length with its top bit set asks for
// a frame as long as the read wants, where that holds a frame at all.
#include <cstdint>
#include <vector>

#include "NqLogger/NqLoggerFrame.h"
#include "nqfuzz/input.h"

namespace nqfuzz {

inline std::vector<std::uint8_t> LoggerReplyFrame(Input& in, std::size_t wanted) {
    const auto echo = in.take<std::uint8_t>();
    const auto status = in.take<std::uint8_t>();
    const auto length = in.take<std::uint16_t>();
    const bool fit = (length & 0x8000) && wanted >= nq::logger::kFrameOverhead;
    const auto data = in.bytes(fit ? wanted - nq::logger::kFrameOverhead : length % 4096);
    return nq::logger::BuildLoggerFrame(echo, status, data.data(),
                                        static_cast<std::uint16_t>(data.size()));
}

}  // namespace nqfuzz
