/*
 * Checks raw samples against their type's range and converts them to physical values, with
 * RawToValue choosing the conversion by type. The conversions check nothing themselves, so
 * IsRawValueValid has to come first.
 */
#include "graph/RawValue.h"

#include <cmath>

namespace curvex {

bool IsRawValueValid(std::uint16_t raw, int chType) {
    // Read as signed, kNoData (0xEEEE) is -4370 and falls outside every range below, so gaps fail
    // without a test of their own.
    int v = static_cast<std::int16_t>(raw);
    switch (chType) {
        case kTypeCelsius:
        case kTypeFahrenheit:
            return v >= -1730 && v <= 31000;
        case kTypePressure:
            return v >= 0;
        case kTypeHumidity:
            return v >= 1010 && v <= 1990;
        case kTypeHumidityWide:
            return v >= 10 && v <= 3000;
        default:
            return false;
    }
}

double RawToCelsius(std::uint16_t raw) {
    return (static_cast<std::int16_t>(raw) - 1000) / 10.0;
}

double RawToFahrenheit(std::uint16_t raw) {
    return RawToCelsius(raw) * 9.0 / 5.0 + 32.0;
}

double RawToHumidity(std::uint16_t raw, int mode) {
    double h = (static_cast<int>(raw) - 1000) / 10.0;
    if (mode != 1) return h;
    // Halves round up: raw 1455 is 45.5 and gives 46. Values above 99 are cut before rounding.
    h = h > 99 ? 99 : std::trunc(h + 0.5);
    if (h < 1) return 1;
    if (h > 99) return 99;
    return h;
}

double RawToPressure(std::uint16_t raw) {
    return raw / 10.0;
}

double RawToValue(std::uint16_t raw, int chType, bool fahrenheit) {
    switch (chType) {
        case kTypeCelsius:
        case kTypeFahrenheit:
            return fahrenheit ? RawToFahrenheit(raw) : RawToCelsius(raw);
        case kTypePressure:
            return RawToPressure(raw);
        case kTypeHumidity:
            return RawToHumidity(raw, 1);
        case kTypeHumidityWide:
            return RawToHumidity(raw, 0);
        default:
            return 0;
    }
}

}  // namespace curvex
