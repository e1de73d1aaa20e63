// The value codes: encoders and decoders at the edges of every code (mantissa full, exponent
// steps, the short-text ranges, the largest code), against values worked out by hand.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "NqLoggerCore/LoggerCodecs.h"

namespace nq::logger::codec {
namespace {

// What the decoders add to their value. It is lost in the largest integrated illuminance, as
// doubles near 134100000 lie about 1.5e-8 apart.
constexpr double kNudge = 1e-9;

// A code holds a 4-bit exponent e above a 12-bit mantissa m and stands for m * 2^e / scale. With e
// = 0 the fraction is cut, above that it is rounded: 1000 at scale 100 is 100000, too big until e
// = 5, where 100000 / 32 = 3125 = 0xC35 gives 0x5C35. Rounding can itself overflow the mantissa:
// 8191 / 2 = 4095.5 would become 4096, so e = 2 is taken and 2047.75 becomes 2048, 0x2800.
TEST(NormalizeFloatCode, PicksTheSmallestExponentCuttingAtTheFinestAndRoundingAbove) {
    const struct {
        const char* name;
        double value;
        int scale;
        int want;
    } cases[] = {
        {"illuminance 0", 0, kScaleIlluminance, 0x0000},
        {"illuminance 0.29: the nudge keeps step 29", 0.29, kScaleIlluminance, 0x001D},
        {"illuminance 12.345 is cut to 1234", 12.345, kScaleIlluminance, 0x04D2},
        {"illuminance 40.95: the mantissa full", 40.95, kScaleIlluminance, 0x0FFF},
        {"illuminance 40.955 rounds up to the next exponent", 40.955, kScaleIlluminance, 0x1800},
        {"illuminance 1000", 1000, kScaleIlluminance, 0x5C35},
        {"illuminance at the largest code", 1341849.6, kScaleIlluminance, 0xFFFF},
        {"illuminance above the largest code", 2e6, kScaleIlluminance, 0xFFFF},
        {"illuminance below 0", -0.5, kScaleIlluminance, 0x0000},
        {"integrated illuminance 4095.4", 4095.4, kScaleIntegratedIlluminance, 0x0FFF},
        {"integrated illuminance 4095.6", 4095.6, kScaleIntegratedIlluminance, 0x1800},
        {"integrated illuminance 8191 rounds half up", 8191, kScaleIntegratedIlluminance, 0x2800},
        {"integrated illuminance 8189: 4094.5 up", 8189, kScaleIntegratedIlluminance, 0x1FFF},
        {"integrated illuminance 8188", 8188, kScaleIntegratedIlluminance, 0x1FFE},
        {"integrated illuminance largest", 134184960, kScaleIntegratedIlluminance, 0xFFFF},
        {"integrated illuminance above", 134201344, kScaleIntegratedIlluminance, 0xFFFF},
        {"UV 0.5", 0.5, kScaleUv, 0x01F4},
        {"UV 0.0005 is cut to 0", 0.0005, kScaleUv, 0x0000},
        {"UV 0.001", 0.001, kScaleUv, 0x0001},
        {"UV 4.095", 4.095, kScaleUv, 0x0FFF},
        {"UV 4.0955", 4.0955, kScaleUv, 0x1800},
        {"UV largest", 134184.96, kScaleUv, 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NormalizeFloatCode(c.value, c.scale), c.want);
    }
    // NaN compares false with everything, so it needs a case of its own beside the limits at both
    // ends.
    EXPECT_EQ(NormalizeFloatCode(std::numeric_limits<double>::quiet_NaN(), kScaleUv), 0);
    EXPECT_EQ(NormalizeFloatCode(std::numeric_limits<double>::infinity(), kScaleUv), 0xFFFF);
}

TEST(NormalizeFloatCode, EveryNormalisedCodeComesBackFromItsValue) {
    // A code is normalised when no smaller exponent could hold it: e = 0, or m of 2048 and up.
    for (int scale : {kScaleIlluminance, kScaleIntegratedIlluminance, kScaleUv}) {
        for (int code = 0; code <= 0xFFFF; ++code) {
            const int e = code >> 12, m = code & 0xFFF;
            // Such a code has a twin with a smaller exponent, which the encoder picks instead:
            // 0x1400 is 1024 * 2, the same value as 0x0800.
            if (e > 0 && m < 2048) continue;
            const double value = std::ldexp(m, e) / scale;
            // An assertion that ends the test, so one broken rule does not report thousands of
            // codes.
            ASSERT_EQ(NormalizeFloatCode(value, scale), code) << "scale " << scale;
        }
    }
}

struct DecodeCase {
    std::uint16_t code;
    double want;  // before the 1e-9
    const char* text;
    const char* shortText;  // nullptr: left alone
};

// Runs one decoder over its cases. Pass nudged as false where the decoder returns the bare value.
void CheckDecoder(const char* name, double (*decode)(std::uint16_t, char*, char*),
                  std::initializer_list<DecodeCase> cases, bool nudged = true) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(name) + " code " + std::to_string(c.code));
        char text[16], shortText[8];
        // Both buffers are filled with nonzero bytes, so a missing terminator in the text or a
        // stray write in the short text shows up.
        std::memset(text, 0x7F, sizeof text);
        std::memset(shortText, '#', sizeof shortText);
        const double got = decode(c.code, text, shortText);
        EXPECT_DOUBLE_EQ(got, c.want + (nudged ? kNudge : 0));
        EXPECT_STREQ(text, c.text);
        EXPECT_LE(std::strlen(text), 9u);
        // With no short text wanted this is empty, and the last check then demands that the first
        // byte is still '#'.
        const std::string wantShort = c.shortText ? c.shortText : "";
        EXPECT_EQ(std::string(shortText, wantShort.size()), wantShort);
        // Nothing past the short text, which has no terminator.
        EXPECT_EQ(shortText[wantShort.size()], '#');
    }
}

// The value is cut to four significant digits before it is returned, not only in the text: 0xCBC6
// is 3014 * 4096 / 100 = 123453.44 and gives 123400. The neighbouring codes sit on either side of
// a change of format, such as 0x29C3 (99.96) and 0x29C4 (100.0). A short text first appears at
// 10000.
TEST(ConvertFloatCodes, IlluminanceTextsAndShortTexts) {
    CheckDecoder("illuminance", &ConvertIlluminance,
                 {
                     {0x0000, 0, "0.00", nullptr},
                     {0x001D, 0.29, "0.29", nullptr},
                     {0x29C3, 99.96, "99.96", nullptr},
                     {0x29C4, 100.0, "100.0", nullptr},
                     {0x5C35, 1000, "1000", nullptr},
                     {0x8F42, 9999, "9999", nullptr},
                     {0x8F43, 10000, "10000", "10.00"},
                     {0xC989, 99980, "99980", "99.98"},
                     {0xC98A, 100000, "100000", "100.0"},
                     {0xCBC6, 123400, "123400", "123.4"},
                     {0xFFFF, 1341000, "1341000", "134.1"},
                 });
}

// ConvertUv writes no short text; this gives it the signature CheckDecoder takes, and the
// untouched buffer satisfies the nullptr cases.
double Uv(std::uint16_t code, char* text, char*) {
    return ConvertUv(code, text);
}

// The same codes as for illuminance at a tenth of the value, since the scale is 1000 and not 100:
// 0x5C35 is 3125 * 32 / 1000 = 100.0.
TEST(ConvertFloatCodes, UvTexts) {
    CheckDecoder("UV", &Uv,
                 {
                     {0x0000, 0, "0.000", nullptr},
                     {0x01F4, 0.5, "0.500", nullptr},
                     {0x29C3, 9.996, "9.996", nullptr},
                     {0x29C4, 10.0, "10.00", nullptr},
                     {0x5C35, 100.0, "100.0", nullptr},
                     {0x8F42, 999.9, "999.9", nullptr},
                     {0x8F43, 1000, "1000", nullptr},
                     {0xCBC6, 12340, "12340", nullptr},
                     {0xFFFF, 134100, "134100", nullptr},
                 });
}

TEST(ConvertFloatCodes, DigitsComeFromTheExactValueNotFromItsBinaryDouble) {
    // 10.04 is 10.0399999... as a double; cut in binary it would show 10.03.
    char text[16];
    // 0x29CE is 2510 * 4 = 10040 thousandths, so integer digits give exactly 10.04.
    EXPECT_DOUBLE_EQ(ConvertUv(0x29CE, text), 10.04 + kNudge);
    EXPECT_STREQ(text, "10.04");
    EXPECT_DOUBLE_EQ(ConvertIntegratedUv(0x29CE, text, nullptr), 10.04 + kNudge);
    EXPECT_STREQ(text, "10.04");
}

TEST(ConvertFloatCodes, IntegratedIlluminanceTextsAndShortTexts) {
    // Below 10 the value is whole and goes without the nudge.
    CheckDecoder("integrated illuminance", &ConvertIntegratedIlluminance,
                 {{0x0000, 0, "0", nullptr}, {0x0009, 9, "9", nullptr}}, false);
    // From 10 on the nudge is expected. 0x8F42 is 3906 * 256 = 999936, cut to 999900, and the next
    // code is 1000192, cut to 1000000, where the short text loses its decimals.
    CheckDecoder("integrated illuminance", &ConvertIntegratedIlluminance,
                 {
                     {0x000A, 10, "10", nullptr},
                     {0x0FFF, 4095, "4095", nullptr},
                     {0x29C3, 9996, "9996", nullptr},
                     {0x29C4, 10000, "10000", "10.00"},
                     {0x5C35, 100000, "100000", "100.0"},
                     {0x8F42, 999900, "999900", "999.9"},
                     {0x8F43, 1000000, "1000000", "1000"},
                     {0xC989, 9998000, "9998000", "9998"},
                     {0xC98A, 10000000, "10000000", "10000"},
                     {0xFFFF, 134100000, "134100000", "13410"},
                 });
}

// The short text starts at 1000 here and shows a thousandth of the value: 12340 becomes 12.34.
TEST(ConvertFloatCodes, IntegratedUvTextsAndShortTexts) {
    CheckDecoder("integrated UV", &ConvertIntegratedUv,
                 {
                     {0x0000, 0, "0.000", nullptr},
                     {0x29C3, 9.996, "9.996", nullptr},
                     {0x29C4, 10.0, "10.00", nullptr},
                     {0x8F42, 999.9, "999.9", nullptr},
                     {0x8F43, 1000, "1000", "1.000"},
                     {0xC989, 9998, "9998", "9.998"},
                     {0xC98A, 10000, "10000", "10.00"},
                     {0xCBC6, 12340, "12340", "12.34"},
                     {0xFFFF, 134100, "134100", "134.1"},
                 });
}

// Either text pointer may be null; the value must come out the same. The second call covers the
// branch below 10, which has no nudge.
TEST(ConvertFloatCodes, NullTextsAreNotWritten) {
    EXPECT_DOUBLE_EQ(ConvertIlluminance(0xCBC6, nullptr, nullptr), 123400 + kNudge);
    EXPECT_DOUBLE_EQ(ConvertIntegratedIlluminance(0x0009, nullptr, nullptr), 9);
}

// The number is num / den. The decimals argument limits only the text: 12.3456 with 0 decimals
// shows "12" while the value stays 12.34. Digits past the fourth become zeros in large numbers, so
// 12345.6 gives 12340.
TEST(FormatSignificant, CutsToFourDigitsNeverCarryingUp) {
    const struct {
        std::uint64_t num, den;
        int decimals;
        double want;
        const char* text;
    } cases[] = {
        {123456, 10000, 2, 12.34, "12.34"},  // 12.3456
        {123456, 10000, 3, 12.34, "12.34"},  // only the digits there are
        {123456, 10000, 0, 12.34, "12"},
        {999999, 10000, 2, 99.99, "99.99"},  // 99.9999 stays below 100
        {12345, 100, 2, 123.4, "123.4"},     // 123.45
        {12345, 100, 0, 123.4, "123"},
        {123456, 10, 2, 12340, "12340"},  // 12345.6
        {99999, 1, 0, 99990, "99990"},
        {1000, 1, 3, 1000, "1000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Significant s = FormatSignificant(c.num, c.den, c.decimals);
        EXPECT_DOUBLE_EQ(s.value, c.want + kNudge);
        EXPECT_EQ(s.text, c.text);
    }
}

// The top bit is kept for the sign, which leaves three bits of exponent: 5000 is 2500 * 2, so
// 0x19C4, and the largest code is 4095 * 128 = 524160. 524224 is half a step above that and would
// round to 4096, yet stays at 0x7FFF. Any negative ppm tested gives the missing marker 0xF000.
TEST(Co2Code, EncodesAtTheEdgesOfEachExponent) {
    const struct {
        int ppm;
        int want;
    } cases[] = {
        {-1, 0xF000},     {INT_MIN, 0xF000}, {0, 0x0000},       {4095, 0x0FFF},
        {4096, 0x1800},   {5000, 0x19C4},    {8190, 0x1FFF},    {8191, 0x2800},
        {524160, 0x7FFF}, {524224, 0x7FFF},  {INT_MAX, 0x7FFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ppm);
        EXPECT_EQ(NormalizeCo2(c.ppm), c.want);
    }
}

// With the sign bit set the mantissa counts down from 4096: 0x8001 gives 4095 and 0x9000 gives
// 4096 * 2 = 8192. 0xF000 and 0xF00F mean missing, while 0xF010 is an ordinary value again, (4096
// - 16) * 128 = 522240.
TEST(Co2Code, DecodesMissingMarkersAndTheSignBit) {
    const struct {
        std::uint16_t code;
        int want;
    } cases[] = {
        {0xF000, -1},   {0xF00F, -1},     {0xF010, 522240}, {0x0000, 0}, {0x0FFF, 4095},
        {0x19C4, 5000}, {0x7FFF, 524160}, {0x8001, 4095},   {0x8FFF, 1}, {0x9000, 8192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ConvertCo2(c.code), c.want);
    }
    // Every code the encoder makes decodes to the value, within its rounding step.
    for (int ppm = 0; ppm <= 524160; ppm += 37) {
        const int back = ConvertCo2(static_cast<std::uint16_t>(NormalizeCo2(ppm)));
        // Rounding is off by at most half a step, and a mantissa of 2048 or more makes that 1/4096
        // of the value: at 262144 the step is 128 and the limit 64. The stride of 37 is odd, so
        // the values fall at varied places within a step.
        ASSERT_LE(std::abs(back - ppm), std::max(1, ppm / 4096)) << ppm;
    }
}

}  // namespace
}  // namespace nq::logger::codec
