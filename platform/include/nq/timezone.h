#pragma once
// The PC's time zone in the Windows form: biases in minutes with the Windows sign
// (UTC = local time + bias, so Japan is -540), the standard and daylight names, and the dates
// of the yearly changes as recurring SYSTEMTIME rules. The numbers come from the system's zone
// rules through the C library (TZ, else /etc/localtime); the Windows-style names come from a
// small table of zones shipped with the suite, with the C library's abbreviations for a zone
// the table does not hold.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nq::timezone {

// A Windows SYSTEMTIME. In a zone rule, year 0 means "every year": month, the day of the week
// (0 = Sunday), day = which occurrence of that weekday in the month (1-4, 5 = the last),
// and the local wall-clock time of the change. Month 0 means the zone has no such change.
struct SystemTime {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t dayOfWeek = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t milliseconds = 0;
    bool operator==(const SystemTime&) const = default;
};

// The numbers of a zone, as the registry's 44-byte "TZI" value holds them.
struct Rules {
    std::int32_t bias = 0;
    std::int32_t standardBias = 0;
    std::int32_t daylightBias = 0;
    SystemTime standardDate;  // change to standard time, in daylight wall-clock time
    SystemTime daylightDate;  // change to daylight time, in standard wall-clock time
    bool operator==(const Rules&) const = default;
};

inline constexpr std::size_t kTziSize = 44;
// TZI layout (little-endian):
//   0- 3 i32 bias            4- 7 i32 standard bias     8-11 i32 daylight bias
//  12-27 SYSTEMTIME standard date (eight u16)  28-43 SYSTEMTIME daylight date
std::array<std::uint8_t, kTziSize> encodeTzi(const Rules& rules);
std::optional<Rules> decodeTzi(std::span<const std::uint8_t> bytes);  // needs exactly 44 bytes

// GetTimeZoneInformation's answer.
enum class Period : std::uint32_t {
    Unknown = 0,           // TIME_ZONE_ID_UNKNOWN: the zone has no daylight time
    Standard = 1,          // TIME_ZONE_ID_STANDARD
    Daylight = 2,          // TIME_ZONE_ID_DAYLIGHT
    Invalid = 0xFFFFFFFF,  // TIME_ZONE_ID_INVALID: the local time could not be formed
};

struct Information {
    Rules rules;
    std::wstring standardName;
    std::wstring daylightName;
    std::string zoneId;  // the zone database name ("Asia/Tokyo"), empty when not known
};

// The PC's zone now (TZ is read afresh on every call). A zone without daylight time this
// year has both dates at month 0 and daylight bias 0.
Period current(Information& out);

// The same for a given instant (seconds since 1970, UTC): the rules of that instant's year.
Period at(std::int64_t utcSeconds, Information& out);

// Minutes to add to local time to get UTC at this moment: bias, plus the daylight bias while
// daylight time is in force.
std::int32_t currentBias();

// One zone of the list that Windows keeps under "Time Zones" in the registry.
struct Zone {
    const char* zoneId;      // zone database name
    const wchar_t* keyName;  // "Tokyo Standard Time"
    const wchar_t* display;  // "(UTC+09:00) Osaka, Sapporo, Tokyo"
    const wchar_t* standardName;
    const wchar_t* daylightName;
    Rules rules;
};

// The shipped table, ordered by bias, largest first (west to east), then by display name.
std::span<const Zone> zones();

}  // namespace nq::timezone
