/*
 * Checks raw readings and turns the scale text of a data set into wide texts or scaled 16-bit
 * numbers. ReadChannelLines cuts out one channel's four lines for both field parsers.
 * ParseScaleTextFields hands them on as texts, whereas ParseScaleTextScaled16 sends slope and
 * offset through ReadSignificantDecimal and then ToScaled16.
 */
#include "helpers/ScaleText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "nq/codepage.h"

bool IsRawValueValid(std::uint16_t raw, int kind) {
    switch (kind) {
        case 0: {
            // Kind 0 is read as signed: 0xFFFF is -1 and valid, while 0x8000 is -32768 and not.
            const auto v = static_cast<std::int16_t>(raw);
            return v >= -1000 && v <= 31000;
        }
        case 1:
            return raw >= 1001 && raw <= 1999;
        case 2:
            // 0xEEEE is 61166, inside the range, so it has to be excluded separately.
            return raw <= 65000 && raw != 0xEEEE;
        case 3:
            return raw <= 32000;
        case 4:
            return raw <= 55885;
        case 5:
            return raw <= 16038;
        case 6:
            return raw <= 10691;
        default:
            return false;
    }
}

bool ToScaled16(bool zeroAllowed, double number, std::int16_t& value, std::uint8_t& digits) {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(number >= -32768.0 && number <= 32767.0)) return false;
    if (!zeroAllowed && number > -0.0001 && number < 0.0001) return false;
    std::uint8_t d = 0;
    // Multiplies by ten until the number is whole, at most four times and never past 16 bits: 0.5
    // becomes 5 with 1 digit, while 3276.8 stops at once because 32768 would not fit, and is
    // rounded to 3277 with 0 digits.
    double n = number;
    for (int i = 0; i < 4 && n > -10000.0 && n < 10000.0; ++i) {
        // Whole at four decimals: 12.345 * 10 * 10 * 10 is 12345.000000000002 in binary.
        if (std::fmod(std::round(n * 10000.0), 10000.0) == 0.0) break;
        const double next = n * 10.0;
        if (next < -32768.0 || next > 32767.0) break;
        n = next;
        ++d;
    }
    // Rounds halves away from zero, the same way for both signs.
    double rounded = std::trunc(n > 0 ? n + 0.5 : n - 0.5);
    if (rounded < -32768.0) rounded = -32768.0;
    if (rounded > 32767.0) rounded = 32767.0;
    value = static_cast<std::int16_t>(rounded);
    digits = value == 0 ? 0 : d;
    return true;
}

namespace {

struct SignificantDecimal {
    double number;  // nudged
    double nudge;   // what was added (negative for negative numbers)
};

std::optional<SignificantDecimal> ReadSignificantDecimal(std::string_view text, int maxDigits) {
    if (text.empty()) return std::nullopt;
    std::string filtered;
    int significant = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // Digits past the limit become zeros so that the number keeps its size, and leading
            // zeros do not count: with 5 digits "123456" reads as 123450 and "0.0123456" as
            // 0.012345.
            if (significant >= maxDigits) {
                filtered += '0';
                continue;
            }
            filtered += c;
            if (c != '0' || significant > 0) ++significant;
        } else if (c == '+' || c == '-' || c == '.') {
            filtered += c;
        } else {
            return std::nullopt;
        }
    }
    // An optional sign, digits and a point; reading stops at the first character that does not
    // fit. from_chars, unlike strtod, ignores the locale the window toolkit may have set.
    std::size_t at = 0;
    // from_chars takes no leading plus, so the sign is removed here and a minus applied after the
    // conversion. A later sign ends the number: "5-3" reads as 5.
    bool negative = false;
    if (at < filtered.size() && (filtered[at] == '+' || filtered[at] == '-'))
        negative = filtered[at++] == '-';
    std::size_t end = at;
    bool point = false;
    while (end < filtered.size() &&
           ((filtered[end] >= '0' && filtered[end] <= '9') || (filtered[end] == '.' && !point))) {
        point = point || filtered[end] == '.';
        ++end;
    }
    double number = 0;
    if (end > at) {
        std::string digits = filtered.substr(at, end - at);
        if (digits == ".") digits = "0";
        std::from_chars(digits.data(), digits.data() + digits.size(), number,
                        std::chars_format::fixed);
    }
    if (negative) number = -number;
    const auto dot = text.find('.');
    // The count includes the point itself: with 5 digits "0.5" gives 2, so the step is 10^-6 and
    // the result 0.500001. Zero gets no nudge.
    const int decimals = dot == std::string_view::npos ? 0 : static_cast<int>(text.size() - dot);
    const double step = std::pow(10.0, -std::max(decimals + 4, maxDigits));
    const double nudge = number > 0 ? step : number < 0 ? -step : 0.0;
    return SignificantDecimal{number + nudge, nudge};
}

// The lines of the field's text up to the end of channel `channel`'s group.
struct ChannelLines {
    std::string slope, offset, digits, unit;
};

std::optional<ChannelLines> ReadChannelLines(ScaleTextField field, int channel) {
    if (channel < 1) return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(field.data());
    // The field may be filled to its last byte without a terminator, so the search stops at 64
    // bytes.
    const std::string_view text(bytes, ::strnlen(bytes, field.size()));
    if (text.empty()) return std::nullopt;
    std::vector<std::string> lines;
    // Channel 2 needs 8 lines and uses those at indexes 4 to 7.
    const std::size_t wanted = static_cast<std::size_t>(channel) * 4;
    std::size_t start = 0;
    while (start < text.size() && lines.size() < wanted) {
        auto nl = text.find('\n', start);
        if (nl == std::string_view::npos) nl = text.size();
        std::string line(text.substr(start, nl - start));
        // An empty line is kept as a blank, which makes a missing slope fail in both parsers.
        lines.push_back(line.empty() ? " " : line);
        start = nl + 1;
    }
    // The unit comes last in a group, so a text whose last channel has an empty unit loses that
    // line to the rule that a final line break starts no line: it counts as the empty line it was.
    if (lines.size() + 1 == wanted) lines.emplace_back(" ");
    if (lines.size() < wanted) return std::nullopt;
    ChannelLines group;
    group.slope = lines[wanted - 4];
    group.offset = lines[wanted - 3];
    if (group.offset.empty() || group.offset[0] != '-') group.offset.insert(0, "+");
    group.digits = lines[wanted - 2];
    group.unit = lines[wanted - 1];
    return group;
}

}  // namespace

int ParseSignificantDecimal(std::string_view text, int maxDigits, double& number) {
    const auto read = ReadSignificantDecimal(text, maxDigits);
    if (!read) return -1;
    number = read->number;
    return 0;
}

int ParseScaleTextFields(ScaleTextField field, int channel, std::wstring& slope,
                         std::wstring& offset, int& digits, std::wstring& unit) {
    const auto group = ReadChannelLines(field, channel);
    if (!group) return -1;
    slope = nq::codepage::ansiToWide(group->slope);
    offset = nq::codepage::ansiToWide(group->offset);
    digits = std::atoi(group->digits.c_str());
    unit = nq::codepage::ansiToWide(group->unit);
    return group->slope.empty() || group->slope[0] == ' ' ? -1 : 0;
}

int ParseScaleTextScaled16(ScaleTextField field, int channel, std::string_view channelUnit,
                           std::span<char> unitOut, std::int16_t& slopeValue,
                           std::uint8_t& slopeDigits, std::int16_t& offsetValue,
                           std::uint8_t& offsetDigits) {
    const auto group = ReadChannelLines(field, channel);
    if (!group) return -1;
    if (group->unit.size() + 1 > unitOut.size()) return -1;
    // The unit is copied before slope and offset are checked, so unitOut may be filled although -1
    // is returned; the four numbers are written only after both conversions succeed.
    std::memcpy(unitOut.data(), group->unit.c_str(), group->unit.size() + 1);

    const auto slope = ReadSignificantDecimal(group->slope, 5);
    if (!slope || slope->number == 0.0) return -1;
    const auto offset = ReadSignificantDecimal(group->offset, 5);
    if (!offset) return -1;
    double slopeNumber = slope->number;
    if (channelUnit == "V" || channelUnit == "mV") {
        // Per millivolt. The nudge that keeps the decimal value from rounding down is scaled
        // with it no more: 0.5 V must stay exactly 500, not become 5000 tenths.
        slopeNumber = (slope->number - slope->nudge) * 1000.0 + slope->nudge;
    }
    std::int16_t sv = 0, ov = 0;
    std::uint8_t sd = 0, od = 0;
    // Zero is refused for the slope but allowed for the offset. A slope of 40 in a "V" channel has
    // become about 40000 by now, which is beyond 16 bits and gives -1.
    if (!ToScaled16(false, slopeNumber, sv, sd) || !ToScaled16(true, offset->number, ov, od))
        return -1;
    slopeValue = sv;
    slopeDigits = sd;
    offsetValue = ov;
    offsetDigits = od;
    return 0;
}
