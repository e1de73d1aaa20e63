#pragma once
// The request block, built afresh by every command (zero-filled first), 138 bytes:
//
//   offset  size  content
//   0       1     0x01
//   1       1     command byte
//   2       1     sub byte (0 unless the command sets one)
//   3       2     length field, u16 little-endian; always n
//   5       128   data, zero beyond the command's n bytes
//   133     2     checksum: the sum of bytes 0..132 as u16, little-endian
//   135     1     unused
//   136     2     n, the number of data bytes sent, u16 little-endian
//
// On the wire it is the logger frame: bytes 0..4+n, then the two checksum bytes, 7 + n bytes.
// Since the data area is zero beyond n, the checksum is the sum of every byte before it on the
// wire.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kvx {

class RequestBlock {
  public:
    static constexpr std::size_t kSize = 138;
    static constexpr std::size_t kCommandAt = 1;
    static constexpr std::size_t kSubAt = 2;
    static constexpr std::size_t kLengthAt = 3;
    static constexpr std::size_t kDataAt = 5;
    static constexpr std::size_t kMaxData = 128;
    static constexpr std::size_t kSumAt = 133;
    static constexpr std::size_t kCountAt = 136;
    // A command without data of its own still sends this many zero bytes.
    static constexpr std::size_t kPlaceholderData = 4;

    // Throws CollectorError(KVX_ERR_WRITE) for more than kMaxData bytes.
    RequestBlock(std::uint8_t command, std::uint8_t sub, std::span<const std::uint8_t> data);
    // The request of a command without data: four zero data bytes, length 4.
    static RequestBlock WithoutData(std::uint8_t command, std::uint8_t sub = 0);

    std::uint8_t command() const { return bytes_[kCommandAt]; }
    std::size_t dataCount() const;
    const std::array<std::uint8_t, kSize>& bytes() const { return bytes_; }
    // The 7 + n bytes that go on the wire.
    std::vector<std::uint8_t> wire() const;

  private:
    std::array<std::uint8_t, kSize> bytes_{};
};

}  // namespace kvx
