/*
 * Encodes and parses frames made of a start byte, command, sub, little-endian 16-bit data length,
 * data, and a 16-bit sum of all bytes before it. The reader queues whatever feed() delivers, and
 * next() cuts one frame per call from that queue. A frame may therefore arrive in pieces, and one
 * feed() may call for several next() calls.
 */
#include "nqsim/LoggerFrameCodec.h"

#include "nq/bytes.h"

namespace nqsim {

std::vector<std::uint8_t> EncodeLoggerMessage(const LoggerMessage& message, int sumDelta,
                                              std::optional<std::uint16_t> lengthField) {
    const std::size_t n = message.data.size();
    // An explicit lengthField changes only the announced count, so the frame can disagree with the
    // data it carries.
    const std::uint16_t announced = lengthField.value_or(static_cast<std::uint16_t>(n));
    std::vector<std::uint8_t> out;
    out.reserve(n + 7);
    out.push_back(kLoggerSoh);
    out.push_back(message.command);
    out.push_back(message.sub);
    nq::le::append16(out, announced);
    out.insert(out.end(), message.data.begin(), message.data.end());
    unsigned sum = 0;
    for (std::uint8_t b : out) sum += b;
    // A non-zero sumDelta makes the stated sum wrong on purpose.
    sum = (sum + static_cast<unsigned>(sumDelta)) & 0xFFFFu;
    nq::le::append16(out, static_cast<std::uint16_t>(sum));
    return out;
}

void LoggerRequestReader::feed(std::span<const std::uint8_t> bytes) {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
}

std::optional<LoggerRequestReader::Item> LoggerRequestReader::next() {
    for (;;) {
        while (!pending_.empty() && pending_.front() != kLoggerSoh) pending_.pop_front();
        if (pending_.size() < 5) return std::nullopt;
        const std::size_t n = pending_[3] | (static_cast<std::size_t>(pending_[4]) << 8);
        if (n > kMaxRequestData) {
            // Drop only the start byte: a real frame may begin within the bytes misread as a
            // header.
            pending_.pop_front();
            continue;
        }
        const std::size_t total = n + 7;
        if (pending_.size() < total) return std::nullopt;

        Item item;
        item.frame.assign(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(total));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(total));
        unsigned sum = 0;
        for (std::size_t i = 0; i < total - 2; ++i) sum += item.frame[i];
        const unsigned stated = nq::le::get16(item.frame, total - 2);
        // A frame with a wrong sum is still consumed and returned.
        item.sumOk = (sum & 0xFFFFu) == stated;
        item.message.command = item.frame[1];
        item.message.sub = item.frame[2];
        item.message.data.assign(item.frame.begin() + 5, item.frame.end() - 2);
        return item;
    }
}

}  // namespace nqsim
