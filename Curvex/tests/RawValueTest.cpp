/*
 * Pins down how a 16-bit raw sample is range-checked and converted to temperature, humidity or
 * pressure. A temperature is a signed count of tenths offset by 1000, while humidity and pressure
 * are converted as unsigned, so one bit pattern can mean different values. The tests cover the
 * range check first, then each conversion, and last RawToValue, which picks the conversion by
 * channel type.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graph/RawValue.h"

namespace curvex {
namespace {

TEST(CurvexRawValue, RangeCheckAtItsEdges) {
    struct Case {
        int raw;  // as signed 16-bit
        int type;
        bool want;
    };
    const std::vector<Case> cases = {
        {-1730, 13, true},  {-1731, 13, false},
        {31000, 13, true},  {31001, 13, false},
        {-1, 13, true},     {-1730, 14, true},
        {31001, 14, false}, {0, 65, true},
        {32767, 65, true},  {-1, 65, false},
        {-4370, 65, false}, {1010, 208, true},
        {1009, 208, false}, {1990, 208, true},
        {1991, 208, false}, {10, 209, true},
        {9, 209, false},    {3000, 209, true},
        {3001, 209, false}, {1000, 0, false},
        {1000, 12, false},  {1000, 67, false},
        {1000, 464, false}, {-4370, 13, false},  // the no-data value is never a valid temperature
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.raw << " type " << c.type);
        // The cast wraps negative cases as a stored sample would hold them: -1 becomes 65535.
        EXPECT_EQ(IsRawValueValid(static_cast<std::uint16_t>(c.raw), c.type), c.want);
    }
    EXPECT_EQ(static_cast<std::int16_t>(kNoData), -4370);
}

TEST(CurvexRawValue, Conversions) {
    EXPECT_DOUBLE_EQ(RawToCelsius(31000), 3000.0);
    // (-1730 - 1000) / 10 = -273.0, the lowest temperature the range check accepts.
    EXPECT_DOUBLE_EQ(RawToCelsius(static_cast<std::uint16_t>(-1730)), -273.0);
    EXPECT_DOUBLE_EQ(RawToCelsius(1000), 0.0);
    EXPECT_DOUBLE_EQ(RawToCelsius(65535), -100.1);  // -1 as signed
    // Type 13 accepts these bits as -1, but type 65 takes 0 to 32767 only.
    EXPECT_TRUE(IsRawValueValid(65535, 13));
    EXPECT_FALSE(IsRawValueValid(65535, 65));

    EXPECT_DOUBLE_EQ(RawToFahrenheit(1000), 32.0);
    EXPECT_DOUBLE_EQ(RawToFahrenheit(2000), 212.0);
    EXPECT_DOUBLE_EQ(RawToFahrenheit(static_cast<std::uint16_t>(-1730)), -459.4);

    EXPECT_DOUBLE_EQ(RawToPressure(10132), 1013.2);
    EXPECT_DOUBLE_EQ(RawToPressure(65535), 6553.5);  // unsigned

    // Humidity takes the raw value as unsigned.
    EXPECT_DOUBLE_EQ(RawToHumidity(65535, 0), 6453.5);
}

TEST(CurvexRawValue, HumidityRoundingAndHolding) {
    struct Case {
        std::uint16_t raw;
        int mode;
        double want;
    };
    // Mode 1 rounds to a whole number and then holds it within 1 to 99: 1015 is 1.5 and gives 2,
    // 1004 is 0.4 and is raised to 1. Mode 0 does neither.
    const std::vector<Case> cases = {
        {1990, 1, 99},  {1004, 1, 1},   {1005, 1, 1},  {1015, 1, 2},    {1014, 1, 1},
        {1984, 1, 98},  {1985, 1, 99},  {2500, 1, 99}, {1000, 1, 1},    {0, 1, 1},
        {2500, 0, 150}, {1004, 0, 0.4}, {0, 0, -100},  {1994, 0, 99.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.raw << " mode " << c.mode);
        EXPECT_DOUBLE_EQ(RawToHumidity(c.raw, c.mode), c.want);
    }
}

TEST(CurvexRawValue, ValueByType) {
    EXPECT_DOUBLE_EQ(RawToValue(1250, 13, false), 25.0);
    EXPECT_DOUBLE_EQ(RawToValue(1250, 13, true), 77.0);
    EXPECT_DOUBLE_EQ(RawToValue(1250, 14, true), 77.0);
    EXPECT_DOUBLE_EQ(RawToValue(1250, 14, false), 25.0);
    // The last argument asks for Fahrenheit and has no effect on a pressure.
    EXPECT_DOUBLE_EQ(RawToValue(10132, 65, true), 1013.2);
    EXPECT_DOUBLE_EQ(RawToValue(1554, 208, false), 55.0);  // rounded
    EXPECT_DOUBLE_EQ(RawToValue(1554, 209, false), 55.4);
    EXPECT_DOUBLE_EQ(RawToValue(1554, 12, false), 0.0);
}

}  // namespace
}  // namespace curvex
