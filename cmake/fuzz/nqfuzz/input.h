#pragma once
// The fuzz bytes taken apart field by field, for entries whose input is more than one buffer:
// numbers little-endian, and zero (or nothing) once the bytes are used up.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace nqfuzz {

class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    template <class T>
    T take() {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        const std::size_t n = std::min(sizeof(T), left());
        std::memcpy(&value, data_ + at_, n);
        at_ += n;
        return value;
    }
    // A number in [0, bound).
    std::size_t below(std::size_t bound) { return bound == 0 ? 0 : take<std::uint32_t>() % bound; }
    bool flag() { return take<std::uint8_t>() & 1; }
    std::vector<std::uint8_t> bytes(std::size_t n) {
        n = std::min(n, left());
        std::vector<std::uint8_t> out(data_ + at_, data_ + at_ + n);
        at_ += n;
        return out;
    }
    // A text of up to `max` bytes, its length taken first.
    std::string text(std::size_t max) {
        const auto b = bytes(below(max + 1));
        return std::string(b.begin(), b.end());
    }
    std::vector<std::uint8_t> rest() { return bytes(left()); }

    std::size_t left() const { return size_ - at_; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace nqfuzz
