#include "text/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "nq/paths.h"
#include "nq/strformat.h"

namespace curvex {
namespace {

using nq::text::printfText;

int truncToInt(double d) {
    if (!std::isfinite(d)) return 0;
    d = std::trunc(d);
    if (d >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (d <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(d);
}

// The first three decimals of the fraction, rounded from the exact binary value as a fixed
// conversion with three decimals rounds them (12.3456 gives 346, 0.9996 gives 0).
int milliseconds(double seconds) {
    if (!std::isfinite(seconds)) return 0;
    std::string digits = printfText("%.3f", std::fabs(seconds));
    if (digits.size() < 3) return 0;
    return std::atoi(digits.c_str() + digits.size() - 3);
}

bool isTrailByte(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

}  // namespace

void FormatDateYmd(std::time_t t, char separator, std::string& out) {
    std::tm tm{};
    if (!localtime_r(&t, &tm)) {
        out = "?";
        return;
    }
    out = printfText("%4d%c%02d%c%02d %2d:%02d'%02d", tm.tm_year + 1900, separator, tm.tm_mon + 1,
                     separator, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void FormatDateMdy(std::time_t t, std::uint16_t ms, bool withMilliseconds, std::string& out) {
    std::tm tm{};
    if (!localtime_r(&t, &tm)) {
        out = "?";
        return;
    }
    std::string time = printfText("%02d:%02d'%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    if (!withMilliseconds) time.resize(8);
    out = printfText("%02d/%02d/%04d ", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900) + time;
}

void FormatElapsed(double seconds, std::string& out, int mode) {
    int ms = milliseconds(seconds);
    // Hours in 64 bits: a 16-bit count would wrap after 65536 hours (seven and a half years),
    // within reach of a long recording at a long interval.
    long long hours = 0;
    if (std::isfinite(seconds))
        hours = static_cast<long long>(std::trunc(std::clamp(seconds / 3600.0, -1e15, 1e15)));
    double rest = seconds - static_cast<double>(hours) * 3600.0;
    int minutes = truncToInt(rest) / 60;
    int secs = truncToInt(rest - minutes * 60.0);
    long long days = hours / 24, hour = hours % 24;
    if (mode == 0)
        out = printfText("%lld %02lld:%02d'%02d", days, hour, minutes, secs);
    else if (mode == 2)
        out = printfText("%lldday %02lld:%02d'%02d", days, hour, minutes, secs);
    else
        out = printfText("%lld %02lld:%02d'%02d.%03d", days, hour, minutes, secs, ms);
}

bool FormatInterval(std::uint16_t interval, std::string& out, std::size_t maxLength,
                    bool japanese) {
    // 分 and 秒 in code page 932.
    const char* minLabel = japanese ? "\x95\xaa" : "min.";
    const char* secLabel = japanese ? "\x95\x62" : "sec.";
    int m = interval / 60, s = interval % 60;
    std::string text;
    if (m == 0)
        text = printfText("%d%s", s, secLabel);
    else if (s != 0)
        text = printfText("%d%s %d%s", m, minLabel, s, secLabel);
    else
        text = printfText("%d%s", m, minLabel);
    if (text.size() > maxLength) return false;
    out = std::move(text);
    return true;
}

std::string UnitText(std::int16_t chType) {
    // 0xDF is the degree sign of these texts; 0x43 and 0x46 are "C" and "F".
    switch (chType) {
        case 14:
            return "\xDF\x46";
        case 65:
            return "hPa";
        case 208:
        case 209:
            return "%RH";
        default:
            return "\xDF\x43";
    }
}

bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

std::string CutToBytes(std::string_view text, std::size_t n) {
    text = text.substr(0, text.find('\0'));
    if (text.size() <= n) return std::string(text);
    // Walk whole characters from the start: a byte in the lead range may as well be the second
    // half of the character before it.
    std::size_t i = 0;
    while (i < n) {
        auto b = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(b) && isTrailByte(static_cast<unsigned char>(text[i + 1]))) {
            if (i + 1 == n) return std::string(text.substr(0, n - 1));
            i += 2;
        } else {
            ++i;
        }
    }
    return std::string(text.substr(0, n));
}

int ValidateDateTime(const std::tm* t) {
    if (t == nullptr) return 99;
    long long year = 1900LL + t->tm_year;
    if (year < 1970) return 1;
    int month = t->tm_mon + 1;
    if (month < 1 || month > 12) return 2;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (t->tm_mday < 1 || t->tm_mday > days) return 3;
    if (t->tm_hour < 0 || t->tm_hour > 23) return 4;
    if (t->tm_min < 0 || t->tm_min > 59) return 5;
    if (t->tm_sec < 0 || t->tm_sec > 59) return 6;
    std::tm copy = *t;  // mktime normalises its argument; the caller's stays as given
    if (std::mktime(&copy) <= 0) return 11;
    return 0;
}

std::string ModuleFolder() {
    return nq::paths::programDir();
}

bool FitRectKeepingAspect(const Rect& target, int w, int h, bool force, FitResult& out) {
    out.mode = 0;
    int width = target.width(), height = target.height();
    if (w < 1 || h < 1 || width <= 0 || height <= 0) return false;
    if (width >= w && height >= h && !force) {
        out.width = w;
        out.height = h;
        out.x = target.left + width / 2 - w / 2;
        out.y = target.top + height / 2 - h / 2;
        return true;
    }
    // The first whole-pixel height whose box reaches an edge; one step back when that box is
    // beyond the rectangle. The height reaches the rectangle's at k = height, so this ends.
    bool byHeight = false;
    int k = 0;
    double candW = 0;
    for (;; ++k) {
        candW = static_cast<double>(k) * w / h;
        if (k >= height) {
            byHeight = true;
            break;
        }
        if (candW >= width) break;
    }
    if (k > height || candW > width) {
        --k;
        candW = static_cast<double>(k) * w / h;
    }
    out.height = k;
    out.width = truncToInt(candW);
    if (byHeight) {
        out.x = target.left + width / 2 - out.width / 2;
        out.y = target.top;
        out.mode = 2;
    } else {
        out.x = target.left;
        out.y = target.top + height / 2 - out.height / 2;
        out.mode = 1;
    }
    return true;
}

}  // namespace curvex
