#pragma once
// The collector's clock, read over its T-frame side with the request "RDTIM:".
//
// Request (T-frame, size code '2', as BuildTFrame lays it out):
//   offset  size  content
//   0       1     "T"
//   1       1     "2"
//   2       2     payload length 6, little-endian
//   4       6     "RDTIM:"
//   10      2     16-bit sum of the payload bytes, little-endian (0x01BA)
//
// The reply is searched as raw bytes. It must carry the success STATUS "0002-0000"; its
// parameters are key, a 16-bit little-endian length and the value:
//   "DTIME=" length 14, YYYYMMDDhhmmss in the collector's local time
//   "DIFF="  length 5, sign, hh, mm: the collector's offset from UTC
#include <array>
#include <cstdint>
#include <span>

inline constexpr std::size_t kRdtimRequestSize = 12;
std::array<std::uint8_t, kRdtimRequestSize> RdtimRequest();

// Results besides a time (seconds since 1970, local time read by this PC's rules).
enum ClockReplyResult : std::int64_t {
    kClockNoReply = -1,
    kClockNoStatus = -2,  // no "0002-0000"
    kClockNoDtime = -3,
    kClockBadDtime = -4,  // wrong length field, value not all there, not digits, out of range
    kClockNoDiff = -5,
    kClockBadDiff = -6,
};

// The collector's time, and its offset from UTC in minutes (east positive).
std::int64_t ParseClockReply(std::span<const std::uint8_t> reply, int& minutes);
