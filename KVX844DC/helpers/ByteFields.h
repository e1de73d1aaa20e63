#pragma once
// Little-endian fields of a block of device bytes, read within what was given: beyond its end
// every field reads as zero, so a short block can never be read past.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "nq/bytes.h"
#include "nq/codepage.h"

class Bytes {
  public:
    explicit Bytes(std::span<const std::uint8_t> b) : b_(b) {}
    std::size_t size() const { return b_.size(); }
    std::uint8_t U8(std::size_t at) const { return at < b_.size() ? b_[at] : 0; }
    std::uint16_t U16(std::size_t at) const {
        return Within(at, 2) ? nq::le::get16(b_, at) : U8(at);
    }
    std::int16_t S16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
    std::uint32_t U32(std::size_t at) const {
        if (Within(at, 4)) return nq::le::get32(b_, at);
        const std::uint32_t high = Within(at, 3) ? U16(at + 2) : 0;
        return static_cast<std::uint32_t>(U16(at)) | (high << 16);
    }
    std::int32_t S32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
    // The ANSI text at `at`, up to its terminator or `max` bytes.
    std::string Narrow(std::size_t at, std::size_t max) const {
        std::string s;
        for (std::size_t i = 0; i < max && at + i < b_.size() && b_[at + i] != 0; ++i)
            s += static_cast<char>(b_[at + i]);
        return s;
    }
    std::wstring Text(std::size_t at, std::size_t max) const {
        return nq::codepage::ansiToWide(Narrow(at, max));
    }

  private:
    bool Within(std::size_t at, std::size_t n) const {
        return at < b_.size() && b_.size() - at >= n;
    }

    std::span<const std::uint8_t> b_;
};
