/*
 * Turns an instant in seconds since 1970 into display text in one of three forms: a fractional day
 * number in local time, an elapsed day and clock count, or a calendar pattern in UTC. Format picks
 * the form by kind. The pattern form runs through PatternWriter, which walks the pattern,
 * dispatches each conversion letter and collects the text under a length limit. Day and month
 * names come from the two constant tables, and a failure anywhere in a pattern discards what was
 * collected before it.
 */
#include "DateTimeFormat.h"

#include <time.h>

#include <array>
#include <cstdio>
#include <cwchar>

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// Day number of 1 January 1970 counted from 30 December 1899, the spreadsheet epoch.
constexpr int kSerialDayOf1970 = 25569;
// wcsftime wrote into 64 characters, terminator included.
constexpr std::size_t kPatternLimit = 63;

// Time names of the two languages the program is offered in.
struct TimeNames {
    // Indexed directly by tm_wday, so both day lists must start with Sunday.
    std::array<const wchar_t*, 7> shortDays;
    std::array<const wchar_t*, 7> longDays;
    // Indexed directly by tm_mon, which counts from 0, so January comes first.
    std::array<const wchar_t*, 12> shortMonths;
    std::array<const wchar_t*, 12> longMonths;
    const wchar_t* am;
    const wchar_t* pm;
    // These three are patterns, not finished text. Expand runs them at depth 1, where a composite
    // conversion fails, so they may hold %H or %M but not %T or %D.
    const wchar_t* dateTime;  // %c
    const wchar_t* date;      // %x
    const wchar_t* time;      // %X
};

const TimeNames kEnglish = {
    {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"},
    {L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"},
    {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun", L"Jul", L"Aug", L"Sep", L"Oct", L"Nov",
     L"Dec"},
    {L"January", L"February", L"March", L"April", L"May", L"June", L"July", L"August", L"September",
     L"October", L"November", L"December"},
    L"AM",
    L"PM",
    L"%m/%d/%y %H:%M:%S",
    L"%m/%d/%y",
    L"%H:%M:%S",
};

const TimeNames kJapanese = {
    {L"日", L"月", L"火", L"水", L"木", L"金", L"土"},
    {L"日曜日", L"月曜日", L"火曜日", L"水曜日", L"木曜日", L"金曜日", L"土曜日"},
    {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10", L"11", L"12"},
    {L"1月", L"2月", L"3月", L"4月", L"5月", L"6月", L"7月", L"8月", L"9月", L"10月", L"11月",
     L"12月"},
    L"午前",
    L"午後",
    L"%Y/%m/%d %H:%M:%S",
    L"%Y/%m/%d",
    L"%H:%M:%S",
};

// Week of the year with the week starting on firstDay (0 Sunday, 1 Monday), as %U and %W.
int WeekOfYear(const tm& c, int firstDay) {
    // Days since the most recent firstDay, 0 to 6. Adding 7 keeps the left side of % from going
    // negative: a Sunday in Monday weeks gives (0 + 7 - 1) % 7 = 6.
    const int wday = (c.tm_wday + 7 - firstDay) % 7;
    // Days before the year's first firstDay fall in week 0. With 1 January on a Wednesday and
    // Sunday weeks, that day gives (0 + 7 - 3) / 7 = 0 and the Sunday after it (4 + 7 - 0) / 7 =
    // 1.
    return (c.tm_yday + 7 - wday) / 7;
}

// ISO 8601 week-based year and week (%G, %g, %V).
void IsoWeek(const tm& c, int& year, int& week) {
    auto isLeap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    year = c.tm_year + 1900;
    const int wday = (c.tm_wday + 6) % 7;  // Monday 0
    // A week belongs to the year that holds its Thursday, whose day of the year is tm_yday - wday
    // + 3; the further 7 makes the count start at 1. A Friday 1 January gives (0 - 4 + 10) / 7 =
    // 0, meaning the last week of the previous year.
    week = (c.tm_yday - wday + 10) / 7;
    if (week < 1) {
        --year;
        const int days = isLeap(year) ? 366 : 365;
        // Counts the day as a continuation of the previous year. Friday 1 January 2021 follows the
        // 366 days of 2020, so (0 + 366 - 4 + 10) / 7 = 53.
        week = (c.tm_yday + days - wday + 10) / 7;
    } else {
        const int days = isLeap(year) ? 366 : 365;
        // True when this week's Thursday falls after 31 December, which makes it week 1 of the
        // next year. Tuesday 31 December 2024 has tm_yday 365 and wday 1, and 365 - 1 + 3 = 367 is
        // not below 366.
        if (c.tm_yday - wday + 3 >= days) {
            ++year;
            week = 1;
        }
    }
}

// Keeps references to the calendar time and the name table, so both must outlive the writer. Text
// gathered before a failure stays in text_, so text() is meaningful only after Write has returned
// true.
class PatternWriter {
  public:
    PatternWriter(const tm& c, const TimeNames& names, std::size_t limit)
        : c_(c), names_(names), limit_(limit) {}

    // False when the pattern cannot be formatted or the text grows beyond the limit.
    bool Write(const wchar_t* pattern, int depth = 0) {
        for (const wchar_t* p = pattern; *p; ++p) {
            if (*p != L'%') {
                if (!Put(std::wstring(1, *p))) return false;
                continue;
            }
            ++p;
            bool noPad = false;
            // The # flag drops the padding of numeric conversions: %#d prints 5 where %d prints
            // 05. Names, literal texts and composite conversions ignore it.
            if (*p == L'#') {
                noPad = true;
                ++p;
            }
            // A pattern that ends in % or %# stands on the terminator here and fails as a whole.
            if (!*p || !Conversion(*p, noPad, depth)) return false;
        }
        return true;
    }

    const std::wstring& text() const { return text_; }

  private:
    bool Put(const std::wstring& s) {
        // Checked before appending, so a piece is taken whole or not at all and text_ never
        // exceeds limit_.
        if (text_.size() + s.size() > limit_) return false;
        text_ += s;
        return true;
    }
    bool Number(long long v, int width, bool noPad, wchar_t pad = L'0') {
        // A long long needs at most 20 characters with its sign and the widths passed in are at
        // most 4, so 32 leaves room for the terminator.
        wchar_t buf[32];
        if (noPad)
            std::swprintf(buf, 32, L"%lld", v);
        else if (pad == L' ')
            std::swprintf(buf, 32, L"%*lld", width, v);
        else
            std::swprintf(buf, 32, L"%0*lld", width, v);
        return Put(buf);
    }
    // Composite conversions expand once; they never nest further.
    bool Expand(const wchar_t* pattern, int depth) {
        return depth == 0 && Write(pattern, depth + 1);
    }

    bool Conversion(wchar_t k, bool noPad, int depth) {
        const int year = c_.tm_year + 1900;
        // A 12-hour clock has no hour 0: 0 and 12 both give 12, and 13 gives 1.
        const int hour12 = c_.tm_hour % 12 == 0 ? 12 : c_.tm_hour % 12;
        switch (k) {
            case L'a':
                return Put(names_.shortDays[c_.tm_wday]);
            case L'A':
                return Put(names_.longDays[c_.tm_wday]);
            case L'b':
            case L'h':
                return Put(names_.shortMonths[c_.tm_mon]);
            case L'B':
                return Put(names_.longMonths[c_.tm_mon]);
            case L'c':
                return Expand(names_.dateTime, depth);
            case L'C':
                return Number(year / 100, 2, noPad);
            case L'd':
                return Number(c_.tm_mday, 2, noPad);
            case L'D':
                return Expand(L"%m/%d/%y", depth);
            case L'e':
                return Number(c_.tm_mday, 2, noPad, L' ');
            case L'F':
                return Expand(L"%Y-%m-%d", depth);
            case L'g':
            case L'G':
            case L'V': {
                int isoYear = 0, isoWeek = 0;
                IsoWeek(c_, isoYear, isoWeek);
                if (k == L'V') return Number(isoWeek, 2, noPad);
                return k == L'G' ? Number(isoYear, 4, noPad) : Number(isoYear % 100, 2, noPad);
            }
            case L'H':
                return Number(c_.tm_hour, 2, noPad);
            case L'I':
                return Number(hour12, 2, noPad);
            case L'j':
                return Number(c_.tm_yday + 1, 3, noPad);
            case L'm':
                return Number(c_.tm_mon + 1, 2, noPad);
            case L'M':
                return Number(c_.tm_min, 2, noPad);
            case L'n':
                return Put(L"\n");
            case L'p':
                return Put(c_.tm_hour < 12 ? names_.am : names_.pm);
            case L'r':
                return Expand(L"%I:%M:%S %p", depth);
            case L'R':
                return Expand(L"%H:%M", depth);
            case L'S':
                return Number(c_.tm_sec, 2, noPad);
            case L't':
                return Put(L"\t");
            case L'T':
                return Expand(L"%H:%M:%S", depth);
            case L'u':
                // Sunday is 7 here, while %w below keeps tm_wday's 0.
                return Number(c_.tm_wday == 0 ? 7 : c_.tm_wday, 1, noPad);
            case L'U':
                return Number(WeekOfYear(c_, 0), 2, noPad);
            case L'w':
                return Number(c_.tm_wday, 1, noPad);
            case L'W':
                return Number(WeekOfYear(c_, 1), 2, noPad);
            case L'x':
                return Expand(names_.date, depth);
            case L'X':
                return Expand(names_.time, depth);
            case L'y':
                return Number(year % 100, 2, noPad);
            case L'Y':
                // Padding is off even without #, so the year 800 prints as 800 and not 0800.
                return Number(year, 4, true);
            // The calendar is always UTC's.
            case L'z':
                return Put(L"+0000");
            case L'Z':
                return Put(L"UTC");
            case L'%':
                return Put(L"%");
            default:
                return false;
        }
    }

    const tm& c_;
    const TimeNames& names_;
    std::size_t limit_;
    std::wstring text_;
};

std::wstring SerialDay(std::int64_t t) {
    const time_t tt = static_cast<time_t>(t);
    tm local{};
    // Fails when the year does not fit tm's int field.
    if (!localtime_r(&tt, &local)) return {};
    // tm_gmtoff is the zone's offset from UTC with daylight time included: the same as
    // subtracting the bias and, in daylight time, the daylight bias.
    const std::int64_t localSeconds = t + local.tm_gmtoff;
    const std::int64_t days = localSeconds / kSecondsPerDay;
    const int sinceMidnight = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    // 2 January 1970, 18:00 local time, gives 1 + 25569 + 64800 / 86400 = 25570.75.
    const double value = static_cast<double>(days) + kSerialDayOf1970 +
                         static_cast<double>(sinceMidnight) / kSecondsPerDay;
    wchar_t buf[64];
    std::swprintf(buf, 64, L"%.10f", value);
    return buf;
}

std::wstring Elapsed(std::int64_t t64) {
    const auto t = static_cast<std::int32_t>(t64);
    wchar_t buf[64];
    // 93784 seconds give "1day 02:03:04": 93784 % 86400 = 7384 holds 2 hours, 93784 % 3600 = 184
    // holds 3 minutes, and 4 seconds remain. The day count is not padded.
    std::swprintf(buf, 64, L"%dday %02d:%02d:%02d", t / 86400, (t % 86400) / 3600, (t % 3600) / 60,
                  t % 60);
    return buf;
}

std::wstring Pattern(const std::wstring& pattern, std::int64_t t, bool english) {
    const time_t tt = static_cast<time_t>(t);
    tm utc{};
    if (!gmtime_r(&tt, &utc)) return {};
    PatternWriter writer(utc, english ? kEnglish : kJapanese, kPatternLimit);
    // Passing c_str() means a null character inside the pattern ends it early.
    if (!writer.Write(pattern.c_str())) return {};
    return writer.text();
}

}  // namespace

DateTimeText DateTimeFormat::Format(std::int64_t t) const {
    DateTimeText out;
    out.id = id;
    switch (kind) {
        case kSerialDay:
            out.text = SerialDay(t);
            break;
        case kElapsed:
            out.text = Elapsed(t);
            break;
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case kPattern:
            out.text = Pattern(pattern, t, english);
            break;
        default:
            break;
    }
    // The suffix is constant because t carries whole seconds. It is added after the switch, so an
    // empty text from a failed pattern or an unlisted kind becomes just ".000".
    if (appendMillis) out.text += L".000";
    return out;
}
