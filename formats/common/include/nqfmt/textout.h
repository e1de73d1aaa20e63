#pragma once
// Text pieces of the format libraries' quoted text exports: date and elapsed-time texts,
// right-aligned fixed-point numbers and the column width they need. Header-only, so that each
// format library carries its own copy and none depends on another for them.
//
// Every writer bounds itself by the size its callers were always told to provide (24 bytes for
// the time texts, outSize for the numbers): a value whose text would not fit is refused or left
// empty, never written past the buffer.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace nqfmt::text {

// Room every caller of the time texts provides.
inline constexpr std::size_t kTimeTextRoom = 24;

// `x` in fixed-point notation with `decimals` digits after the point, without sign.
inline std::string fixedDigits(double x, int decimals) {
    char small[64];
    int n = std::snprintf(small, sizeof small, "%.*f", decimals, std::fabs(x));
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < sizeof small)
        return std::string(small, static_cast<std::size_t>(n));
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), "%.*f", decimals, std::fabs(x));
    big.resize(static_cast<std::size_t>(n));
    return big;
}

// The three digits after the point of |x| rounded to three decimals.
inline int thousandths(double x) {
    if (!std::isfinite(x)) return 0;
    std::string s = fixedDigits(x, 3);
    std::size_t dot = s.find('.');
    return dot == std::string::npos ? 0 : std::atoi(s.c_str() + dot + 1);
}

// text and a terminator into out, cut to kTimeTextRoom bytes.
inline void copyCut(const std::string& text, char* out) {
    std::size_t n = text.size() < kTimeTextRoom ? text.size() : kTimeTextRoom - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// "%04d/%02d/%02d " (or "%02d/%02d/%04d " with monthFirst) and "%02d:%02d'%02d.%03d" of t in
// local time, the time cut after the seconds when withMs is false. False, out untouched, when t
// has no local time. out: kTimeTextRoom bytes; a text longer than that (a year beyond 9999) is
// cut to fit.
inline bool dateTimeText(long long t, unsigned ms, bool withMs, bool monthFirst, char* out) {
    if (out == nullptr) return false;
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    if (static_cast<long long>(tt) != t || localtime_r(&tt, &tm) == nullptr) return false;
    char date[64], clock[64];
    if (monthFirst)
        std::snprintf(date, sizeof date, "%02d/%02d/%04d ", tm.tm_mon + 1, tm.tm_mday,
                      tm.tm_year + 1900);
    else
        std::snprintf(date, sizeof date, "%04d/%02d/%02d ", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday);
    std::snprintf(clock, sizeof clock, "%02d:%02d'%02d.%03u", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    clock[withMs ? 12 : 8] = '\0';
    copyCut(std::string(date) + clock, out);
    return true;
}

// "%5dday %02d:%02d'%02d.%03d" (days, hours, minutes, seconds, milliseconds) of an elapsed
// time, without the point and the milliseconds when withMs is false. Clears kTimeTextRoom bytes
// of out first; a negative or not-a-number value, or one of ten million days or more, leaves
// it empty.
inline void elapsedText(double seconds, bool withMs, char* out) {
    if (out == nullptr) return;
    std::memset(out, 0, kTimeTextRoom);
    if (!(seconds >= 0) || seconds >= 864e9) return;
    long long hours = static_cast<long long>(seconds / 3600.0);
    double rest = seconds - static_cast<double>(hours) * 3600.0;
    long long minutes = static_cast<long long>(rest) / 60;
    int ms = thousandths(seconds);
    auto secs = static_cast<long long>(rest - static_cast<double>(minutes) * 60.0);
    char text[64];
    int n = std::snprintf(text, sizeof text, "%5lldday %02lld:%02lld'%02lld.%03d", hours / 24,
                          hours % 24, minutes, secs, ms);
    if (n < 4) return;
    if (!withMs) text[n - 4] = '\0';
    copyCut(text, out);
}

// Right-aligned fixed-point text of value: `width` positions before the point (one of them for
// the sign) and `decimals` after it. 0; -1 when the digits, or the text, do not fit outSize
// bytes with the terminator; -2 when the integer part needs more than `width` positions. out
// is cleared (outSize bytes) first.
inline int rightAligned(double value, int width, int decimals, char* out, int outSize) {
    if (out == nullptr || outSize <= 0) return -1;
    std::memset(out, 0, static_cast<std::size_t>(outSize));
    if (!std::isfinite(value)) return -1;
    if (decimals < 0) decimals = 0;
    std::string s = fixedDigits(value, decimals);
    std::size_t dot = s.find('.');
    std::string whole = s.substr(0, dot);
    std::string fraction = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    // The digit string without point and leading zeros, as the C runtime's fcvt gives it.
    std::string digits = whole == "0" ? fraction : whole + fraction;
    std::size_t lead = digits.find_first_not_of('0');
    digits.erase(0, lead == std::string::npos ? digits.size() : lead);
    if (digits.size() + 1 >= static_cast<std::size_t>(outSize)) return -1;

    if (value > -1.0 && value < 1.0) {
        int n = decimals > 0 ? std::snprintf(out, static_cast<std::size_t>(outSize), "%*.*f",
                                             width + decimals + 1, decimals, value)
                             : std::snprintf(out, static_cast<std::size_t>(outSize), "%*.0f",
                                             width + decimals, value);
        if (n < 0 || n >= outSize) {
            std::memset(out, 0, static_cast<std::size_t>(outSize));
            return -1;
        }
        return 0;
    }
    int p = static_cast<int>(whole.size());
    if (width - p < 0) return -2;
    int blanks = width - p - 1 > 0 ? width - p - 1 : 0;
    long long total = blanks + 1LL + p + (decimals > 0 ? 1LL + decimals : 0);
    if (total >= outSize) return -1;
    std::string text(static_cast<std::size_t>(blanks), ' ');
    text += value < 0 ? '-' : ' ';
    text += whole;
    if (decimals > 0) text += "." + fraction;
    std::memcpy(out, text.data(), text.size());
    return 0;
}

// Positions a column of values needs before the point, one of them for the sign: the digits
// before the point of the largest and of the smallest value (the largest starting at DBL_MIN,
// the smallest at DBL_MAX), the larger of the two, plus one. Values that are not finite are
// passed over: they have no text and must not widen the column.
inline int necessaryWidth(unsigned long count, const double* values) {
    double hi = DBL_MIN, lo = DBL_MAX;
    for (unsigned long i = 0; values != nullptr && i < count; ++i) {
        double v = values[i];
        if (!std::isfinite(v)) continue;
        if (v > hi) hi = v;
        if (v < lo) lo = v;
    }
    auto digits = [](double x) {
        int n = 0;
        if (x >= 0) {
            while (x - 1 > 0) x *= 0.1, ++n;
        } else {
            while (x + 1 < 0) x *= 0.1, ++n;
        }
        return n;
    };
    int a = digits(hi), b = digits(lo);
    return (a > b ? a : b) + 1;
}

// A quoted field: the bytes between two double quotes, as they stand.
inline void appendQuoted(std::string& line, const char* text, std::size_t len) {
    line += '"';
    line.append(text, len);
    line += '"';
}
inline void appendQuoted(std::string& line, const std::string& text) {
    appendQuoted(line, text.data(), text.size());
}

}  // namespace nqfmt::text
