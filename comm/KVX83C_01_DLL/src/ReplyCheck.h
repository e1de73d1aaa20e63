#pragma once
// The checks of the collector's replies (the logger frame: 0x01, command echo, status, u16 data
// length, data, u16 sum of every byte before it). Each returns KVX_ERR_NONE or the error state
// the reply earns; none reads outside the span it is given.
#include <cstddef>
#include <cstdint>
#include <span>

namespace kvx {

inline constexpr std::size_t kReplyHeaderSize = 5;  // start, echo, status, length
inline constexpr std::size_t kReplySumSize = 2;
inline constexpr std::uint8_t kStatusAck = 0x06;
inline constexpr std::uint8_t kStatusNak = 0x15;
// Replies to these carry a block number where others carry their status.
inline constexpr std::uint8_t kCommandBlock = 0x21;   // '!'
inline constexpr std::uint8_t kCommandKBlock = 0x41;  // 'A'

// A single-stage reply of exactly reply.size() bytes (at least a header and a sum):
// start 0x01 and the echo (-101), status 0x06 unless the command is 0x21 or 0x41 (-111), the
// sum of all bytes before the last two (-110).
std::int32_t CheckSingleStage(std::span<const std::uint8_t> reply, std::uint8_t command);

// As CheckSingleStage, except that a reply with status `status` (and start, echo and sum right)
// gives `state`.
std::int32_t CheckSingleStageOr(std::span<const std::uint8_t> reply, std::uint8_t command,
                                std::uint8_t status, std::int32_t state);

// The five header bytes of a two-stage reply: status 0x06 passes, 0x15 gives -113, anything
// else -101. Start byte and echo are not examined.
std::int32_t CheckFirstStage(std::span<const std::uint8_t, kReplyHeaderSize> header);
std::uint16_t AnnouncedLength(std::span<const std::uint8_t, kReplyHeaderSize> header);

// The second stage (the announced data and the two sum bytes): the sum of the header and the
// data must equal the sum bytes (-110).
std::int32_t CheckSecondStage(std::span<const std::uint8_t, kReplyHeaderSize> header,
                              std::span<const std::uint8_t> dataAndSum);

}  // namespace kvx
