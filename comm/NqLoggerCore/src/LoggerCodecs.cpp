#include "NqLoggerCore/LoggerCodecs.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace nq::logger::codec {
namespace {

constexpr int kMantissaMax = 4095;
constexpr int kFloatExponentMax = 15;
constexpr int kCo2ExponentMax = 7;
// Keeps values that are exact in decimal from landing a hair below themselves.
constexpr double kNudge = 1e-9;

struct Code {
    std::uint64_t num;  // m * 2^e: the value times the scale
    double value;
};

Code Split(std::uint16_t code, int scale) {
    const std::uint64_t num = std::uint64_t{code & 0xFFFu} << ((code >> 12) & 0xF);
    return {num, static_cast<double>(num) / scale};
}

void PutText(char* out, const std::string& text) {
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
}

std::string Printf(const char* format, double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, value);
    return buf;
}

// The short text: the text's characters with a point after `point` of them (none for 0), `count`
// characters taken; written without terminator.
void PutShort(char* out, const std::string& text, int count, int point) {
    if (!out) return;
    std::string s;
    for (int i = 0; i < count && static_cast<std::size_t>(i) < text.size(); ++i) {
        if (point > 0 && i == point) s += '.';
        s += text[static_cast<std::size_t>(i)];
    }
    s.resize(static_cast<std::size_t>(count + (point > 0 ? 1 : 0)), '0');
    std::memcpy(out, s.data(), s.size());
}

}  // namespace

int NormalizeFloatCode(double x, int scale) {
    const double v = (x + kNudge) * scale;
    if (!(v >= 0)) return 0;  // below the range (or not a number)
    for (int e = 0; e <= kFloatExponentMax; ++e) {
        const double rounded = std::floor(std::ldexp(v, -e) + 0.5);
        if (rounded <= kMantissaMax) {
            const int m = e == 0 ? static_cast<int>(std::floor(v)) : static_cast<int>(rounded);
            return e * 4096 + m;
        }
    }
    return 0xFFFF;
}

Significant FormatSignificant(std::uint64_t num, std::uint64_t den, int decimals) {
    std::string text;
    double q = 0;
    if (num < 100 * den) {
        const std::uint64_t k = num * 100 / den;  // four digits
        const std::string s = std::to_string(k);
        text = s.substr(0, 2);
        if (decimals > 0) text += "." + s.substr(2, static_cast<std::size_t>(decimals));
        q = static_cast<double>(k) / 100;
    } else if (num < 1000 * den) {
        const std::uint64_t k = num * 10 / den;
        const std::string s = std::to_string(k);
        text = s.substr(0, 3);
        if (decimals > 0) text += "." + s.substr(3, 1);
        q = static_cast<double>(k) / 10;
    } else {
        const std::uint64_t whole = num / den;
        const std::size_t digits = std::to_string(whole).size();
        std::uint64_t step = 1;
        for (std::size_t i = 4; i < digits; ++i) step *= 10;
        const std::uint64_t k = whole / step;
        text = std::to_string(k) + std::string(digits - 4, '0');
        q = static_cast<double>(k * step);
    }
    return {q + kNudge, text};
}

namespace {

// From `from` on (the highest range first), the short text takes `count` characters of the text
// with a point after `point` of them (none for 0).
struct ShortRange {
    double from;
    int count;
    int point;
};

// How a quantity's code reads: below `smallBelow` (in value units) as printf's `smallFormat` of
// the value plus the nudge, or as a whole number without it when there is no format; from there
// on to four significant digits with at most `decimals` places.
struct Quantity {
    int scale;
    std::uint64_t smallBelow;
    const char* smallFormat;
    int decimals;
    std::array<ShortRange, 4> shortRanges;  // unused ones have a count of 0
};

constexpr Quantity kIlluminance{kScaleIlluminance, 100, "%.2f", 2, {{{1e5, 4, 3}, {1e4, 4, 2}}}};
constexpr Quantity kUv{kScaleUv, 10, "%.3f", 3, {}};
constexpr Quantity kIntegratedIlluminance{kScaleIntegratedIlluminance,
                                          10,
                                          nullptr,
                                          0,
                                          {{{1e7, 5, 0}, {1e6, 4, 0}, {1e5, 4, 3}, {1e4, 4, 2}}}};
constexpr Quantity kIntegratedUv{
    kScaleIntegratedUv, 10, "%.3f", 3, {{{1e6, 4, 0}, {1e5, 4, 3}, {1e4, 4, 2}, {1e3, 4, 1}}}};

double Decode(const Quantity& q, std::uint16_t code, char* text, char* shortText) {
    const Code c = Split(code, q.scale);
    if (c.num < q.smallBelow * static_cast<std::uint64_t>(q.scale)) {
        if (!q.smallFormat) {
            PutText(text, std::to_string(static_cast<std::uint64_t>(c.value)));
            return c.value;
        }
        const double result = c.value + kNudge;
        PutText(text, Printf(q.smallFormat, result));
        return result;
    }
    const Significant s = FormatSignificant(c.num, static_cast<std::uint64_t>(q.scale), q.decimals);
    PutText(text, s.text);
    for (const ShortRange& r : q.shortRanges) {
        if (r.count > 0 && s.value >= r.from) {
            PutShort(shortText, s.text, r.count, r.point);
            break;
        }
    }
    return s.value;
}

}  // namespace

double ConvertIlluminance(std::uint16_t code, char* text, char* shortText) {
    return Decode(kIlluminance, code, text, shortText);
}

double ConvertUv(std::uint16_t code, char* text) {
    return Decode(kUv, code, text, nullptr);
}

double ConvertIntegratedIlluminance(std::uint16_t code, char* text, char* shortText) {
    return Decode(kIntegratedIlluminance, code, text, shortText);
}

double ConvertIntegratedUv(std::uint16_t code, char* text, char* shortText) {
    return Decode(kIntegratedUv, code, text, shortText);
}

int NormalizeCo2(int ppm) {
    if (ppm < 0) return kCo2Missing;
    for (int e = 0; e <= kCo2ExponentMax; ++e) {
        const double rounded = std::floor(std::ldexp(static_cast<double>(ppm), -e) + 0.5);
        if (rounded <= kMantissaMax) return e * 4096 + static_cast<int>(rounded);
    }
    return (kCo2ExponentMax << 12) | kMantissaMax;
}

int ConvertCo2(std::uint16_t code) {
    if (code >= kCo2Missing && code <= kCo2Missing + 0xF) return -1;
    const int e = (code >> 12) & 7;
    const int m = code & 0xFFF;
    return ((code & 0x8000) ? 4096 - m : m) << e;
}

}  // namespace nq::logger::codec
