/*
 * Turns raw 16-bit readings into quoted text tables. Each WriteText function fills a TextTable
 * with the heading, the units, the record count and a callback that formats one record's values;
 * WriteTable then supplies the title, the date columns, the separators and the final commit.
 * Channels of one record lie next to each other in the values, so the callbacks index by record
 * number times channel count. A reading that fails its validity check becomes an empty field,
 * which keeps the later columns in place.
 */
#include "output/TextExport.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

#include "helpers/ModelTexts.h"
#include "helpers/ScaleText.h"
#include "helpers/TimeText.h"
#include "nq/codepage.h"
#include "nq/strformat.h"
#include "nqfmt/file.h"
#include "output/OutputFiles.h"
#include "text/LoadText.h"

namespace {

// The first group selects the reading kind for IsRawValueValid; kCelsius and kKindI are unit codes
// that callers pass in.
constexpr int kTemperature = 0, kHumidity = 1, kIlluminance = 4, kUv = 5, kCo2 = 6;
constexpr std::uint8_t kCelsius = 13, kKindI = 'I';

std::string Ansi(const std::wstring& text) {
    return nq::codepage::wideToAnsi(text);
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

char Separator(int kind) {
    switch (kind) {
        case 2:
            return '\t';
        case 3:
            return ' ';
        case 4:
            return ';';
        default:
            return ',';
    }
}

std::string UnitAnsi(int code) {
    char buf[32];
    UnitTextAnsi(code, buf);
    return buf;
}

bool IsHumidityUnit(std::uint8_t code) {
    return code == 208 || code == 209;
}

// Raw 1250 is 25.0 degrees Celsius: unit 13 prints " 25.0", padded to five characters, and any
// other unit code prints the Fahrenheit value "77.00".
std::string TemperatureText(std::uint16_t raw, std::uint8_t unit) {
    if (!IsRawValueValid(raw, kTemperature)) return {};
    return unit == kCelsius ? nq::text::printfText("%5.1f", CelsiusFromRaw(raw))
                            : nq::text::printfText("%5.2f", FahrenheitFromRaw(raw));
}

// Humidity shares the temperature encoding of tenths above 1000, so CelsiusFromRaw serves here
// too. A valid 1555 prints " 55.5" with oneDecimal and "55" without, where the value is also held
// to 1..99.
std::string HumidityText(std::uint16_t raw, bool oneDecimal) {
    if (!IsRawValueValid(raw, kHumidity)) return {};
    if (oneDecimal) return nq::text::printfText("%5.1f", CelsiusFromRaw(raw));
    return std::to_string(HumidityPercent(raw, 0));
}

std::string IlluminanceField(std::uint16_t raw) {
    return IsRawValueValid(raw, kIlluminance) ? LuxText(raw) : std::string{};
}

std::string UvField(std::uint16_t raw) {
    return IsRawValueValid(raw, kUv) ? UvText(raw) : std::string{};
}

std::string Co2Field(std::uint16_t raw) {
    return IsRawValueValid(raw, kCo2) ? std::to_string(DecodeCO2(raw)) : std::string{};
}

// The common frame. fields(i) gives record i's value fields (unquoted); a single field is
// followed by an empty one.
struct TextTable {
    std::vector<std::string> heading;
    std::vector<std::string> units;
    std::size_t records = 0;
    bool elapsed = false;
    // The writers' callbacks capture their arguments by reference, which holds because WriteTable
    // makes its last call before the writer returns; a table must not be kept beyond that.
    std::function<std::vector<std::string>(std::size_t)> fields;
};

// Record i is stamped start + i * interval seconds. An early return skips commit(), the one step
// that puts the finished table at the path.
int WriteTable(const std::wstring& path, int separatorKind, int dateOrder, std::int64_t start,
               std::uint16_t interval, const TextTable& table) {
    const std::string target = SystemPath(path);
    // Tested before any output is opened, because replacing a file by rename does not itself need
    // write permission on the old file.
    if (!TargetWritable(target)) return 0;
    nqfmt::AtomicOutput out(target);
    if (!out.ok()) return 0;
    const char sep = Separator(separatorKind);
    const auto join = [&](const std::vector<std::string>& fields) {
        std::string line;
        for (std::size_t k = 0; k < fields.size(); ++k) {
            if (k) line += sep;
            line += Quoted(fields[k]);
        }
        return line + "\r\n";
    };
    const auto write = [&](const std::string& s) {
        return out.file().write(
            std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
    };
    if (!write("\"< Measurement Data Text Output >\"\r\n\"\"\r\n")) return 0;
    if (!write(join(table.heading)) || !write(join(table.units))) return 0;
    for (std::size_t i = 0; i < table.records; ++i) {
        // The index is widened to 64 bits before multiplying, so long recordings at long intervals
        // do not overflow.
        const std::int64_t t = start + static_cast<std::int64_t>(i) * interval;
        std::vector<std::string> line{Ansi(FormatRecordDate(t, dateOrder))};
        if (table.elapsed) line.push_back(FormatElapsed(static_cast<std::int64_t>(i) * interval));
        line.push_back(FormatSerialDate(t));
        std::vector<std::string> values = table.fields(i);
        // The single-channel tables still carry a heading for two channels; the empty field keeps
        // each line as wide as the heading.
        if (values.size() == 1) values.emplace_back();
        line.insert(line.end(), values.begin(), values.end());
        if (!write(join(line))) return 0;
    }
    return out.commit() ? 1 : 0;
}

std::string Ch(int n) {
    return Ansi(kvx844dc::LoadText(2019)) + "." + std::to_string(n);
}

// The column order must match the one WriteTable writes: date, elapsed time if wanted, serial
// date, then the channels.
std::vector<std::string> Heading(int channels, bool elapsed) {
    std::vector<std::string> h{Ansi(kvx844dc::LoadText(2018))};
    if (elapsed) h.push_back(Ansi(kvx844dc::LoadText(2020)));
    h.push_back("@date()");
    for (int n = 1; n <= channels; ++n) h.push_back(Ch(n));
    return h;
}

}  // namespace

std::wstring FormatRecordDate(std::int64_t t, int dateOrder) {
    switch (dateOrder) {
        case 0:
            return FormatLocalTime(t, L"%Y/%m/%d %H:%M'%S");
        case 1:
            return FormatLocalTime(t, L"%m/%d/%Y %H:%M'%S");
        case 2:
            return FormatLocalTime(t, L"%d/%m/%Y %H:%M'%S");
        default:
            return {};
    }
}

// Gives the local time as a serial day number with a ten-digit fraction of the day. The day comes
// from t and the present UTC offset, the fraction from the local clock time at t. In a UTC zone t
// = 129600, noon on 2 January 1970, gives "25570.5000000000".
std::string FormatSerialDate(std::int64_t t) {
    // The PC's offset from UTC now, in the sign of Windows' bias (UTC = local + bias).
    const std::time_t now = std::time(nullptr);
    std::tm nowTm{};
    long offset = 0;
    // tm_gmtoff is positive east of Greenwich; negated here, it is subtracted again below, which
    // moves UTC to local time.
    if (localtime_r(&now, &nowTm)) offset = -nowTm.tm_gmtoff;
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm local{};
    if (!localtime_r(&tt, &local)) return {};
    std::int64_t adjusted = t;
    // Near midnight the day number would flip with a change of zone rules: keep it on its day.
    if (local.tm_hour == 23 || local.tm_hour == 0) {
        // The offset in force at t can differ by an hour from the present one. Moving 23:30 to
        // 22:30, or 00:30 to 01:30, leaves an hour of room on the same day, and tm_isdst = -1 lets
        // mktime work out daylight saving for the moved time. Only the day number uses the moved
        // time.
        std::tm shifted = local;
        shifted.tm_hour = local.tm_hour == 23 ? 22 : 1;
        shifted.tm_isdst = -1;
        adjusted = static_cast<std::int64_t>(std::mktime(&shifted));
    }
    // 86400 seconds make a day, and 25569 is the serial number of 1970-01-01, where t starts
    // counting.
    const long day = static_cast<long>((adjusted - offset) / 86400 + 25569);
    const double secondsOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
    // Scales the day fraction to ten digits, zero-padded when printed, so that it can follow the
    // point as an integer. 23:59:59 gives 9999884259, still ten digits and no carry into the day.
    const double fraction = secondsOfDay * 1e9 / 86400.0 * 10.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%ld.%010.0f", day, fraction);
    return buf;
}

// 93784 seconds are 26 hours, 3 minutes and 4 seconds and give "    1day 02:03'04". A negative
// span gives an empty string.
std::string FormatElapsed(std::int64_t seconds) {
    if (seconds < 0) return {};
    const std::int64_t hours = seconds / 3600;
    const std::int64_t days = hours / 24;
    const std::int64_t rest = seconds % 3600;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%5dday %02d:%02d'%02d", static_cast<int>(days),
                  static_cast<int>(hours % 24), static_cast<int>(rest / 60),
                  static_cast<int>(rest % 60));
    return buf;
}

// The raw value counts tenths of a degree from an origin of 1000: 1250 is 25.0 and 950 is -5.0.
// The cast to a signed type makes values from 0x8000 up negative before the origin is taken off.
double CelsiusFromRaw(std::uint16_t raw) {
    return (static_cast<std::int16_t>(raw) - 1000) / 10.0;
}

double FahrenheitFromRaw(std::uint16_t raw) {
    return CelsiusFromRaw(raw) * 9.0 / 5.0 + 32.0;
}

// With nearest 1 the value is rounded, otherwise cut: raw 1558 is 55.8 and gives 56 or 55. The
// result stays within 1..99 either way, so 0 and 100 do not occur.
int HumidityPercent(std::uint16_t raw, int nearest) {
    double v = (static_cast<std::int16_t>(raw) - 1000) / 10.0;
    if (nearest == 1) v = v > 99 ? 99 : v + 0.5;
    const int whole = static_cast<int>(v);
    return whole < 1 ? 1 : whole > 99 ? 99 : whole;
}

// From 10 up, shows four significant digits and cuts the rest instead of rounding: 123.456 gives
// "123.4", 12.349 gives "12.34" and 12345 gives "12340". Below 10, printf rounds to the given
// decimals. The 1e-9 keeps a product that lands just under a whole number from losing a unit in
// floor.
std::string FourDigitText(double v, int decimals) {
    if (v < 10) return nq::text::printfText(decimals == 3 ? "%.3f" : "%.2f", v);
    int intDigits = 0;
    for (double x = v; x >= 1; x /= 10) ++intDigits;
    if (intDigits >= 4) {
        const double unit = std::pow(10.0, intDigits - 4);
        return nq::text::printfText("%.0f", std::floor(v / unit + 1e-9) * unit);
    }
    const int keep = 4 - intDigits;
    const double scale = std::pow(10.0, keep);
    const double cut = std::floor(v * scale + 1e-9) / scale;
    return nq::text::printfText(keep == 2 ? "%.2f" : "%.1f", cut);
}

// The low 12 bits are a mantissa, the high 4 bits a power of two, and the product counts
// hundredths. 0x3FA0 is 4000 * 8 / 100 = 320 and prints "320.0"; 0x04D2 is 12.34.
std::string LuxText(std::uint16_t raw) {
    const double v = std::ldexp(static_cast<double>(raw & 0xFFF), (raw >> 12) & 15) / 100.0;
    return v < 100 ? nq::text::printfText("%.2f", v + 1e-9) : FourDigitText(v, 2);
}

// Same packing as LuxText but in thousandths: 0x1FA0 is 4000 * 2 / 1000 and prints "8.000", while
// 0x2FA0 is 16 and prints "16.00" through FourDigitText.
std::string UvText(std::uint16_t raw) {
    const double v = std::ldexp(static_cast<double>(raw & 0xFFF), (raw >> 12) & 15) / 1000.0;
    return v < 10 ? nq::text::printfText("%.3f", v + 1e-9) : FourDigitText(v, 3);
}

// Bits 12 to 14 hold the power of two here, so 0x1258 is 600 * 2 = 1200. The range 0xF000 to
// 0xF00F is sorted out first and gives -1 instead of a reading.
int DecodeCO2(std::uint16_t raw) {
    if (raw >= 0xF000 && raw <= 0xF00F) return -1;
    const int mantissa = raw & 0x8000 ? 4096 - (raw & 0xFFF) : raw & 0xFFF;
    return (1 << ((raw >> 12) & 7)) * mantissa;
}

std::wstring JoinNameParts(const std::wstring& first, const std::wstring& second) {
    if (!first.empty() && !second.empty()) return first + L"/" + second;
    return first.empty() ? second : first;
}

// Chooses by unit code alone. Callers can't take 1 as proof of a file: the second group of codes
// reports success with nothing written.
int ExportTextBesideDataFile(const std::wstring& path, int separator, int dateOrder,
                             std::uint16_t model, std::uint8_t unit, std::int64_t start,
                             std::uint16_t interval, RawValues values) {
    switch (unit) {
        case 13:
        case 14:
        case 208:
            return WriteTextTemperatureHumidity(path, separator, dateOrder, model, unit, start,
                                                interval, values);
        case 72:
        case 76:
        case 86:
        case 87:
        case 118:
            return 1;
        default:
            return 0;
    }
}

int WriteTextTemperatureHumidity(const std::wstring& path, int separator, int dateOrder,
                                 std::uint16_t model, std::uint8_t unit, std::int64_t start,
                                 std::uint16_t interval, RawValues values) {
    // These models record temperature and humidity alternately, so two values make one record and
    // an odd last value is dropped by the division. Other models hold temperature alone.
    const bool pair = model == 1077 || model == 94 || model == 85;
    TextTable t;
    t.heading = Heading(2, false);
    t.units = {"", "", UnitAnsi(unit), pair ? "%RH" : ""};
    t.records = pair ? values.size() / 2 : values.size();
    t.fields = [&](std::size_t i) -> std::vector<std::string> {
        if (!pair) return {TemperatureText(values[i], unit)};
        return {TemperatureText(values[2 * i], unit), HumidityText(values[2 * i + 1], model == 85)};
    };
    return WriteTable(path, separator, dateOrder, start, interval, t);
}

int WriteTextXmx(const std::wstring& path, int separator, int dateOrder, std::uint16_t model,
                 std::int64_t start, std::uint16_t interval, const XmxChannelScale& scale,
                 RawValues values) {
    TextTable t;
    t.heading = Heading(2, true);
    // strnlen bounds the copy to the array, so a unit text that fills it without a terminator is
    // read correctly.
    t.units = {"", "", "", std::string(scale.unit1, strnlen(scale.unit1, sizeof scale.unit1)),
               std::string(scale.unit2, strnlen(scale.unit2, sizeof scale.unit2))};
    t.records = values.size();
    t.elapsed = true;
    // Slope and offset are stored with a count of decimal digits: a slope of 25 with 1 digit is
    // 2.5.
    const double a = scale.slope1 / std::pow(10.0, scale.slope1Digits);
    const double b = scale.offset1 / std::pow(10.0, scale.offset1Digits);
    t.fields = [&, a, b](std::size_t i) -> std::vector<std::string> {
        const std::uint16_t raw = values[i];
        const bool errorMark = raw >= 0xF000 && raw <= 0xF00F;
        double v = 0;
        if (model == 165 || model == 21765) {
            // These two models store a plain count, and everything from 0xF000 up is shown as an
            // empty field.
            if (raw > 0xEFFF) return {""};
            v = raw;
        } else {
            if (errorMark) return {""};
            // Bit 15 is the sign, bits 12 to 14 the power of two. 0x13E8 is 1000 * 2 = 2000, which
            // model 163 turns into 20; 0x9FFF is (4096 - 4095) * 2, negated to -2.
            const int mantissa = raw & 0xFFF;
            const bool negative = raw & 0x8000;
            v = std::ldexp(negative ? 4096 - mantissa : mantissa, (raw >> 12) & 7);
            if (negative) v = -v;
            switch (model) {
                case 163:
                case 21763:
                    v /= 100;
                    break;
                case 164:
                case 21764:
                    v /= 10000;
                    break;
                case 166:
                    v /= 10;
                    break;
                default:
                    // A model not listed still gets its line with dates and elapsed time, with the
                    // value left empty.
                    return {""};
            }
        }
        return {nq::text::printfText(model == 166 ? "%.1f" : "%.4f", v * a + b)};
    };
    return WriteTable(path, separator, dateOrder, start, interval, t);
}

int WriteTextLightPair(const std::wstring& path, int separator, int dateOrder, std::uint8_t unit1,
                       std::uint8_t unit2, std::int64_t start, std::uint16_t interval,
                       RawValues values) {
    TextTable t;
    t.heading = Heading(2, false);
    t.units = {"", "", UnitAnsi(unit1), IsHumidityUnit(unit2) ? "%RH" : UnitAnsi(unit2)};
    t.records = values.size() / 2;
    // unit1 alone decides how both channels are read: 'I' means illuminance and UV, anything else
    // temperature and humidity.
    const bool light = unit1 == kKindI;
    t.fields = [&](std::size_t i) -> std::vector<std::string> {
        const std::uint16_t v1 = values[2 * i], v2 = values[2 * i + 1];
        if (light) return {IlluminanceField(v1), UvField(v2)};
        return {TemperatureText(v1, unit1), HumidityText(v2, unit2 == 209)};
    };
    return WriteTable(path, separator, dateOrder, start, interval, t);
}

int WriteTextLightQuad(const std::wstring& path, int separator, int dateOrder,
                       const std::uint8_t (&units)[4], std::int64_t start, std::uint16_t interval,
                       RawValues values) {
    TextTable t;
    t.heading = Heading(4, false);
    t.units = {"",
               "",
               UnitAnsi(units[0]),
               UnitAnsi(units[1]),
               UnitAnsi(units[2]),
               IsHumidityUnit(units[3]) ? "%RH" : UnitAnsi(units[3])};
    t.records = values.size() / 4;
    t.fields = [&](std::size_t i) -> std::vector<std::string> {
        // Four neighbouring values form a record. The count was divided by 4, so v[3] stays inside
        // the values and an incomplete last record is left out.
        const std::uint16_t* v = &values[4 * i];
        return {IlluminanceField(v[0]), UvField(v[1]), TemperatureText(v[2], units[2]),
                HumidityText(v[3], units[3] == 209)};
    };
    return WriteTable(path, separator, dateOrder, start, interval, t);
}

int WriteTextCO2(const std::wstring& path, int separator, int dateOrder, std::uint8_t unit1,
                 std::uint8_t unit2, std::int64_t start, std::uint16_t interval, int kind,
                 RawValues values) {
    // Refused before WriteTable is reached, so an existing file is left as it was.
    if (kind != 1 && kind != 2) return 0;
    TextTable t;
    t.heading = Heading(2, false);
    t.units = {"", "", UnitAnsi(unit1), kind == 2 ? "%RH" : ""};
    t.records = kind == 1 ? values.size() : values.size() / 2;
    t.fields = [&](std::size_t i) -> std::vector<std::string> {
        if (kind == 1) return {Co2Field(values[i])};
        return {TemperatureText(values[2 * i], unit1),
                HumidityText(values[2 * i + 1], unit2 == 209)};
    };
    return WriteTable(path, separator, dateOrder, start, interval, t);
}

// Record order is CO2, temperature, humidity. Unit code 209 for the third channel selects humidity
// with one decimal.
int WriteTextCO2Triple(const std::wstring& path, int separator, int dateOrder,
                       const std::uint8_t (&units)[3], std::int64_t start, std::uint16_t interval,
                       RawValues values) {
    TextTable t;
    t.heading = Heading(3, false);
    t.units = {"", "", UnitAnsi(units[0]), UnitAnsi(units[1]),
               IsHumidityUnit(units[2]) ? "%RH" : UnitAnsi(units[2])};
    t.records = values.size() / 3;
    t.fields = [&](std::size_t i) -> std::vector<std::string> {
        const std::uint16_t* v = &values[3 * i];
        return {Co2Field(v[0]), TemperatureText(v[1], units[1]),
                HumidityText(v[2], units[2] == 209)};
    };
    return WriteTable(path, separator, dateOrder, start, interval, t);
}
