/*
 * Builds the clock request and turns the raw reply into a time and a UTC offset. ParseClockReply
 * checks the status, then the time, then the offset, and returns at the first failure, so an early
 * fault hides later ones. Find locates a key, Value bounds what follows it by the length field,
 * and the characters are checked as digits before Number converts them.
 */
#include "collector/ClockReply.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>

#include "TFrame.h"

std::array<std::uint8_t, kRdtimRequestSize> RdtimRequest() {
    const TFrameBytes built = BuildTFrame({}, "RDTIM");
    std::array<std::uint8_t, kRdtimRequestSize> frame{};
    // Copies no more than the array holds; a shorter frame would leave zeros at the end.
    std::copy_n(built.begin(), std::min(built.size(), frame.size()), frame.begin());
    return frame;
}

namespace {

// Where the first whole occurrence of key starts, if any.
std::optional<std::size_t> Find(std::span<const std::uint8_t> bytes, std::string_view key) {
    const auto* begin = reinterpret_cast<const char*>(bytes.data());
    const std::string_view text(begin, bytes.size());
    const auto at = text.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    return at;
}

// The value behind key: its 16-bit length field must give `length`, and the value must lie
// wholly inside the reply.
std::optional<std::string_view> Value(std::span<const std::uint8_t> bytes, std::size_t keyAt,
                                      std::size_t keySize, std::size_t length) {
    const std::size_t lengthAt = keyAt + keySize;
    // Both length bytes must lie inside the reply before they are read.
    if (lengthAt + 2 > bytes.size()) return std::nullopt;
    // Low byte first: the bytes 0E 00 announce 14.
    const std::size_t announced = bytes[lengthAt] | (bytes[lengthAt + 1] << 8);
    if (announced != length || lengthAt + 2 + length > bytes.size()) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(bytes.data()) + lengthAt + 2, length);
}

bool Digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects digits only; the callers pass at most four, so the int cannot overflow.
int Number(std::string_view digits) {
    int v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    return v;
}

// Cuts the fields at fixed positions and relies on Value having returned exactly 14 characters.
std::optional<std::int64_t> LocalTime(std::string_view v) {
    if (!Digits(v)) return std::nullopt;
    const int year = Number(v.substr(0, 4)), month = Number(v.substr(4, 2)),
              day = Number(v.substr(6, 2)), hour = Number(v.substr(8, 2)),
              minute = Number(v.substr(10, 2)), second = Number(v.substr(12, 2));
    // Checked beforehand because mktime would quietly carry an excess into the next field: minute
    // 75 would become an hour and 15 minutes.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;  // the system decides, as for any local time
    // mktime also normalises tm in place, which is what lets the test below notice a shifted day
    // or month.
    const std::time_t t = std::mktime(&tm);
    // A day the month does not have (February 30) would roll over into the next month.
    if (t == static_cast<std::time_t>(-1) || tm.tm_mday != day || tm.tm_mon != month - 1)
        return std::nullopt;
    return static_cast<std::int64_t>(t);
}

}  // namespace

std::int64_t ParseClockReply(std::span<const std::uint8_t> reply, int& minutes) {
    if (!Find(reply, "0002-0000")) return kClockNoStatus;

    constexpr std::string_view kDtime = "DTIME=";
    const auto dtimeAt = Find(reply, kDtime);
    if (!dtimeAt) return kClockNoDtime;
    const auto dtime = Value(reply, *dtimeAt, kDtime.size(), 14);
    if (!dtime) return kClockBadDtime;
    const auto time = LocalTime(*dtime);
    if (!time) return kClockBadDtime;

    constexpr std::string_view kDiff = "DIFF=";
    const auto diffAt = Find(reply, kDiff);
    if (!diffAt) return kClockNoDiff;
    const auto diff = Value(reply, *diffAt, kDiff.size(), 5);
    if (!diff || ((*diff)[0] != '+' && (*diff)[0] != '-') || !Digits(diff->substr(1)))
        return kClockBadDiff;
    const int hours = Number(diff->substr(1, 2)), mins = Number(diff->substr(3, 2));
    if (mins > 59) return kClockBadDiff;
    // The sign covers hours and minutes together: +0930 gives 570, -0330 gives -210. minutes is
    // written only here, so on failure the caller's value stays untouched.
    minutes = ((*diff)[0] == '-' ? -1 : 1) * (hours * 60 + mins);
    return *time;
}
