/*
 * Finds the offset and daylight rules in force around an instant, in the form Windows uses for
 * time zones. at() samples the C library's local time through the year, narrows each change of the
 * daylight flag down to the second and turns it into a recurring rule. The zone table supplies
 * only names there; its own rules are for callers of zones(). encodeTzi() and decodeTzi() carry
 * Rules to and from a fixed byte layout. A bias is in minutes and is added to local time to get
 * UTC, so places east of Greenwich have negative ones.
 */
#include "nq/timezone.h"

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "nq/bytes.h"
#include "nq/codepage.h"

namespace nq::timezone {
namespace {

// Recurring rules of the zones below.
constexpr SystemTime rule(std::uint16_t month, std::uint16_t occurrence, std::uint16_t hour) {
    // Year 0 marks a date that recurs each year, and the day field then counts weekdays in the
    // month, 5 meaning the last. The weekday is fixed at 0, Sunday: rule(11, 1, 2) is the first
    // Sunday of November at 2:00, and rule(10, 5, 3) the last Sunday of October at 3:00.
    return SystemTime{0, month, 0, occurrence, hour, 0, 0, 0};
}
constexpr Rules fixed(std::int32_t bias) {
    // Empty dates, with month 0, say that the zone has no daylight time.
    return Rules{bias, 0, 0, {}, {}};
}
constexpr Rules seasonal(std::int32_t bias, SystemTime toStandard, SystemTime toDaylight) {
    // The -60 is added to the bias during daylight time: New York's 300 becomes 240, which is
    // UTC-4.
    return Rules{bias, 0, -60, toStandard, toDaylight};
}
constexpr Rules kUs(std::int32_t bias) {
    return seasonal(bias, rule(11, 1, 2), rule(3, 2, 2));
}

// Kept to the zones the suite's users pick most; a zone outside it still gets its numbers
// from the zone rules, only its names fall back to the C library's abbreviations.
constexpr Zone kZones[] = {
    {"Etc/GMT+12", L"Dateline Standard Time", L"(UTC-12:00) International Date Line West",
     L"Dateline Standard Time", L"Dateline Daylight Time", fixed(720)},
    {"Pacific/Honolulu", L"Hawaiian Standard Time", L"(UTC-10:00) Hawaii",
     L"Hawaiian Standard Time", L"Hawaiian Daylight Time", fixed(600)},
    {"America/Anchorage", L"Alaskan Standard Time", L"(UTC-09:00) Alaska", L"Alaskan Standard Time",
     L"Alaskan Daylight Time", kUs(540)},
    {"America/Los_Angeles", L"Pacific Standard Time", L"(UTC-08:00) Pacific Time (US & Canada)",
     L"Pacific Standard Time", L"Pacific Daylight Time", kUs(480)},
    {"America/Denver", L"Mountain Standard Time", L"(UTC-07:00) Mountain Time (US & Canada)",
     L"Mountain Standard Time", L"Mountain Daylight Time", kUs(420)},
    {"America/Chicago", L"Central Standard Time", L"(UTC-06:00) Central Time (US & Canada)",
     L"Central Standard Time", L"Central Daylight Time", kUs(360)},
    {"America/New_York", L"Eastern Standard Time", L"(UTC-05:00) Eastern Time (US & Canada)",
     L"Eastern Standard Time", L"Eastern Daylight Time", kUs(300)},
    {"America/Sao_Paulo", L"E. South America Standard Time", L"(UTC-03:00) Brasilia",
     L"E. South America Standard Time", L"E. South America Daylight Time", fixed(180)},
    {"Etc/UTC", L"UTC", L"(UTC) Coordinated Universal Time", L"Coordinated Universal Time",
     L"Coordinated Universal Time", fixed(0)},
    {"Europe/London", L"GMT Standard Time", L"(UTC+00:00) Dublin, Edinburgh, Lisbon, London",
     L"GMT Standard Time", L"GMT Daylight Time", seasonal(0, rule(10, 5, 2), rule(3, 5, 1))},
    {"Europe/Berlin", L"W. Europe Standard Time",
     L"(UTC+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna", L"W. Europe Standard Time",
     L"W. Europe Daylight Time", seasonal(-60, rule(10, 5, 3), rule(3, 5, 2))},
    {"Europe/Paris", L"Romance Standard Time", L"(UTC+01:00) Brussels, Copenhagen, Madrid, Paris",
     L"Romance Standard Time", L"Romance Daylight Time",
     seasonal(-60, rule(10, 5, 3), rule(3, 5, 2))},
    {"Asia/Kolkata", L"India Standard Time", L"(UTC+05:30) Chennai, Kolkata, Mumbai, New Delhi",
     L"India Standard Time", L"India Daylight Time", fixed(-330)},
    {"Asia/Bangkok", L"SE Asia Standard Time", L"(UTC+07:00) Bangkok, Hanoi, Jakarta",
     L"SE Asia Standard Time", L"SE Asia Daylight Time", fixed(-420)},
    {"Asia/Shanghai", L"China Standard Time", L"(UTC+08:00) Beijing, Chongqing, Hong Kong, Urumqi",
     L"China Standard Time", L"China Daylight Time", fixed(-480)},
    {"Asia/Singapore", L"Singapore Standard Time", L"(UTC+08:00) Kuala Lumpur, Singapore",
     L"Malay Peninsula Standard Time", L"Malay Peninsula Daylight Time", fixed(-480)},
    {"Asia/Taipei", L"Taipei Standard Time", L"(UTC+08:00) Taipei", L"Taipei Standard Time",
     L"Taipei Daylight Time", fixed(-480)},
    {"Asia/Tokyo", L"Tokyo Standard Time", L"(UTC+09:00) Osaka, Sapporo, Tokyo",
     L"Tokyo Standard Time", L"Tokyo Daylight Time", fixed(-540)},
    {"Asia/Seoul", L"Korea Standard Time", L"(UTC+09:00) Seoul", L"Korea Standard Time",
     L"Korea Daylight Time", fixed(-540)},
    {"Australia/Sydney", L"AUS Eastern Standard Time", L"(UTC+10:00) Canberra, Melbourne, Sydney",
     L"AUS Eastern Standard Time", L"AUS Eastern Daylight Time",
     seasonal(-600, rule(4, 1, 3), rule(10, 1, 2))},
    {"Pacific/Auckland", L"New Zealand Standard Time", L"(UTC+12:00) Auckland, Wellington",
     L"New Zealand Standard Time", L"New Zealand Daylight Time",
     seasonal(-720, rule(4, 1, 3), rule(9, 5, 2))},
    {"Pacific/Tongatapu", L"Tonga Standard Time", L"(UTC+13:00) Nuku'alofa", L"Tonga Standard Time",
     L"Tonga Daylight Time", fixed(-780)},
};

// Zone database names that mean a zone of the table under another name.
struct Alias {
    const char* name;
    // Must be the id of an entry in kZones, or the alias leads nowhere.
    const char* zoneId;
};
constexpr Alias kAliases[] = {{"UTC", "Etc/UTC"},
                              {"Etc/UCT", "Etc/UTC"},
                              {"Etc/Universal", "Etc/UTC"},
                              {"Etc/Zulu", "Etc/UTC"},
                              {"Universal", "Etc/UTC"},
                              {"Zulu", "Etc/UTC"},
                              {"Japan", "Asia/Tokyo"},
                              {"Asia/Calcutta", "Asia/Kolkata"},
                              {"US/Pacific", "America/Los_Angeles"},
                              {"US/Eastern", "America/New_York"}};

std::string zoneIdFromPath(std::string path) {
    auto pos = path.find("zoneinfo/");
    // 9 is the length of "zoneinfo/": "/usr/share/zoneinfo/Europe/Paris" gives "Europe/Paris". Any
    // other absolute path gives an empty name, and a relative text comes back unchanged.
    if (pos != std::string::npos) return path.substr(pos + 9);
    return path.empty() || path[0] == '/' ? std::string() : path;
}

// The zone database name in force: TZ (":Area/City", "Area/City" or a zoneinfo path), else
// the target of /etc/localtime. A POSIX rule text ("JST-9") yields no name.
std::string currentZoneId() {
    if (const char* tz = std::getenv("TZ")) {
        std::string s = tz;
        if (!s.empty() && s[0] == ':') s.erase(0, 1);
        if (s.empty()) return "Etc/UTC";  // glibc's reading of an empty TZ
        // Once TZ is set, /etc/localtime is not consulted, even when no name comes out of TZ.
        return zoneIdFromPath(s);
    }
    char buf[4096];
    ssize_t n = readlink("/etc/localtime", buf, sizeof buf - 1);
    // readlink also fails when /etc/localtime is a plain file instead of a link. The id is then
    // empty, and fillNames() uses the abbreviations.
    if (n <= 0) return {};
    return zoneIdFromPath(std::string(buf, static_cast<size_t>(n)));
}

// The match is exact, including case. One pass over the aliases is enough because none of their
// targets is itself an alias. The pointer goes into the static table and stays valid; null means
// that the table lacks the zone.
const Zone* findZone(const std::string& zoneId) {
    std::string id = zoneId;
    for (const auto& a : kAliases)
        if (id == a.name) id = a.zoneId;
    for (const auto& z : kZones)
        if (id == z.zoneId) return &z;
    return nullptr;
}

struct Sample {
    bool ok = false;
    bool dst = false;
    long offset = 0;  // seconds east of UTC
    std::string abbreviation;
};

Sample sampleAt(time_t t) {
    Sample s;
    struct tm tm {};
    if (localtime_r(&t, &tm) == nullptr) return s;
    s.ok = true;
    // A negative tm_isdst, meaning unknown, counts as standard time.
    s.dst = tm.tm_isdst > 0;
    // Includes the daylight shift: New York gives -18000 in winter and -14400 in summer.
    s.offset = tm.tm_gmtoff;
    if (tm.tm_zone) s.abbreviation = tm.tm_zone;
    return s;
}

bool isLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month0 counts from 0 as tm_mon does, so 1 is February.
int daysInMonth(int year, int month0) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month0 == 1 && isLeap(year) ? 29 : kDays[month0];
}

// The wall-clock time `offset` seconds east of UTC at instant t, as a recurring rule.
SystemTime recurringRule(time_t t, long offset) {
    // Shifting the instant and reading it as UTC gives the wall clock for the offset passed in,
    // not for the one that starts at t. New York's spring change comes at 07:00 UTC: with -18000
    // that reads 02:00, while localtime would already say 03:00.
    time_t wall = t + offset;
    struct tm tm {};
    gmtime_r(&wall, &tm);
    SystemTime st;
    st.month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    st.dayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
    const int mday = tm.tm_mday;
    // A weekday with no further occurrence in the month is written as 5, the last. In a 31-day
    // month, the 25th gives 25 + 7 = 32 and so 5, the 24th gives 23 / 7 + 1 = 4, and the 8th gives
    // 7 / 7 + 1 = 2.
    st.day = static_cast<std::uint16_t>(
        mday + 7 > daysInMonth(tm.tm_year + 1900, tm.tm_mon) ? 5 : (mday - 1) / 7 + 1);
    st.hour = static_cast<std::uint16_t>(tm.tm_hour);
    st.minute = static_cast<std::uint16_t>(tm.tm_min);
    st.second = static_cast<std::uint16_t>(tm.tm_sec);
    return st;
}

// First second at or after lo (and not after hi) whose daylight flag differs from lo's.
time_t findChange(time_t lo, time_t hi, bool fromDst) {
    while (hi - lo > 1) {
        time_t mid = lo + (hi - lo) / 2;
        if (sampleAt(mid).dst == fromDst) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return hi;
}

void fillNames(Information& out, const Sample& standard, const Sample& daylight) {
    // Keeps the id as the system names it, so an alias such as "Japan" is not replaced by the
    // table's "Asia/Tokyo".
    out.zoneId = currentZoneId();
    if (const Zone* z = findZone(out.zoneId)) {
        out.standardName = z->standardName;
        out.daylightName = z->daylightName;
        return;
    }
    out.standardName = codepage::utf8ToWide(standard.abbreviation);
    out.daylightName = codepage::utf8ToWide(daylight.abbreviation);
}

// A SYSTEMTIME: eight 16-bit fields, year first.
void putTime(std::span<std::uint8_t> b, std::size_t at, const SystemTime& t) {
    const std::uint16_t v[] = {t.year, t.month,  t.dayOfWeek, t.day,
                               t.hour, t.minute, t.second,    t.milliseconds};
    for (std::size_t i = 0; i < 8; ++i) le::put16(b, at + 2 * i, v[i]);
}
SystemTime getTime(std::span<const std::uint8_t> b, std::size_t at) {
    auto field = [&](std::size_t i) { return le::get16(b, at + 2 * i); };
    return SystemTime{field(0), field(1), field(2), field(3),
                      field(4), field(5), field(6), field(7)};
}

// Three 32-bit biases take bytes 0 to 11, then two 16-byte dates start at 12 and 28, 44 bytes in
// all. Standard time comes before daylight time in both groups.
constexpr std::size_t kTziBias = 0;
constexpr std::size_t kTziStandardBias = 4;
constexpr std::size_t kTziDaylightBias = 8;
constexpr std::size_t kTziStandardDate = 12;
constexpr std::size_t kTziDaylightDate = 28;
static_assert(kTziDaylightDate + 16 == kTziSize);

}  // namespace

// Clears out first and fills it only once the whole year has been sampled, so a result of Invalid
// leaves it in its default state.
Period at(std::int64_t utcSeconds, Information& out) {
    out = Information{};
    // localtime_r is not bound to look at TZ again by itself; this makes a changed TZ count for
    // the samples below.
    tzset();
    const auto now = static_cast<time_t>(utcSeconds);
    const Sample here = sampleAt(now);
    if (!here.ok) return Period::Invalid;
    struct tm local {};
    localtime_r(&now, &local);

    // Walk the local year day by day (with a day's margin either side) for the daylight
    // flag's changes; the zone rules have no shorter period than that.
    struct tm jan1 {};
    // The year is the local one, which around New Year may differ from the year in UTC. timegm
    // reads the date as UTC, and the margin of a day covers the distance to local midnight.
    jan1.tm_year = local.tm_year;
    jan1.tm_mday = 1;
    const time_t start = timegm(&jan1) - 86400;
    jan1.tm_year += 1;
    const time_t end = timegm(&jan1) + 86400;

    // Each ends up holding the last sample of its kind, so an offset that changed during the year
    // is taken as it stands at the end of the walk.
    Sample standard, daylight;
    time_t toDaylight = -1, toStandard = -1;
    Sample prev = sampleAt(start);
    for (time_t t = start + 86400; t <= end; t += 86400) {
        Sample s = sampleAt(t);
        if (!s.ok || !prev.ok) return Period::Invalid;
        if (s.dst != prev.dst) {
            // The flag differed a day earlier, so the change lies within the last 86400 seconds,
            // as findChange() needs.
            time_t change = findChange(t - 86400, t, prev.dst);
            (s.dst ? toDaylight : toStandard) = change;
        }
        (s.dst ? daylight : standard) = s;
        prev = s;
    }
    if (!standard.ok) standard = here;

    // A pair of rules needs both changes. A year with only one of them is treated as having a
    // single offset, the one at the instant asked about.
    if (toDaylight < 0 || toStandard < 0 || !daylight.ok) {
        // No daylight time this year: the offset in force is the standard one.
        out.rules = Rules{static_cast<std::int32_t>(-here.offset / 60), 0, 0, {}, {}};
        fillNames(out, here, here);
        return Period::Unknown;
    }
    // The library counts seconds east and the bias minutes west, hence the sign. For New York,
    // -(-18000) / 60 gives 300, and the daylight part is -(-14400 + 18000) / 60 = -60.
    out.rules.bias = static_cast<std::int32_t>(-standard.offset / 60);
    out.rules.standardBias = 0;
    out.rules.daylightBias = static_cast<std::int32_t>(-(daylight.offset - standard.offset) / 60);
    // Windows states each change in the wall-clock time it leaves: the change to daylight
    // time in standard time, the change back in daylight time.
    out.rules.daylightDate = recurringRule(toDaylight, standard.offset);
    out.rules.standardDate = recurringRule(toStandard, daylight.offset);
    fillNames(out, standard, daylight);
    // The instant asked about decides this, while the rules describe the whole year.
    return here.dst ? Period::Daylight : Period::Standard;
}

Period current(Information& out) {
    return at(static_cast<std::int64_t>(std::time(nullptr)), out);
}

// Minutes to add to local time now to reach UTC: for New York, 300 in winter and 300 - 60 = 240 in
// summer. standardBias can be left out because at() sets it to 0. Without daylight rules the bias
// already holds the offset in force.
std::int32_t currentBias() {
    Information info;
    Period p = current(info);
    if (p == Period::Daylight) return info.rules.bias + info.rules.daylightBias;
    return info.rules.bias;
}

std::array<std::uint8_t, kTziSize> encodeTzi(const Rules& rules) {
    std::array<std::uint8_t, kTziSize> b{};
    // The casts keep the bit pattern of negative values: -60 is stored as 0xFFFFFFC4, and getI32
    // in decodeTzi() reads it back as signed.
    le::put32(b, kTziBias, static_cast<std::uint32_t>(rules.bias));
    le::put32(b, kTziStandardBias, static_cast<std::uint32_t>(rules.standardBias));
    le::put32(b, kTziDaylightBias, static_cast<std::uint32_t>(rules.daylightBias));
    putTime(b, kTziStandardDate, rules.standardDate);
    putTime(b, kTziDaylightDate, rules.daylightDate);
    return b;
}

std::optional<Rules> decodeTzi(std::span<const std::uint8_t> bytes) {
    // The length is the one thing checked; the fields come back as they were stored.
    if (bytes.size() != kTziSize) return std::nullopt;
    Rules r;
    r.bias = le::getI32(bytes, kTziBias);
    r.standardBias = le::getI32(bytes, kTziStandardBias);
    r.daylightBias = le::getI32(bytes, kTziDaylightBias);
    r.standardDate = getTime(bytes, kTziStandardDate);
    r.daylightDate = getTime(bytes, kTziDaylightDate);
    return r;
}

std::span<const Zone> zones() {
    // A view of the static table, valid for the life of the program and ordered from west to east.
    return kZones;
}

}  // namespace nq::timezone
