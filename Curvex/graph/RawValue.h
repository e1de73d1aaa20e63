#pragma once
// Raw 16-bit samples of the viewer's channel types: the range check that every reader applies
// and the conversions the graph, the scales and the lists use.
//
//   type  channel                      valid raw (signed)   value
//   13    temperature                  -1730 .. 31000       (raw - 1000) / 10 degC
//   14    temperature, view in degF    as 13                as 13 (degF in the view)
//   65    atmospheric pressure         0 .. 32767           raw / 10 hPa
//   208   humidity                     1010 .. 1990         (raw - 1000) / 10 %RH, rounded 1..99
//   209   humidity, wide range         10 .. 3000           (raw - 1000) / 10 %RH
#include <cstdint>

namespace curvex {

// Types of the channels the viewer shows.
inline constexpr int kTypeCelsius = 13;
inline constexpr int kTypeFahrenheit = 14;
inline constexpr int kTypePressure = 65;
inline constexpr int kTypeHumidity = 208;
inline constexpr int kTypeHumidityWide = 209;

// The no-data sample everywhere in the viewer: a gap, or a value that failed its check.
inline constexpr std::uint16_t kNoData = 0xEEEE;

// The range check; any type outside the table is never valid.
bool IsRawValueValid(std::uint16_t raw, int chType);

double RawToCelsius(std::uint16_t raw);
double RawToFahrenheit(std::uint16_t raw);
// Mode 1 (the graph's type 208): rounded to whole percent and held to 1 .. 99. Mode 0: as is.
double RawToHumidity(std::uint16_t raw, int mode);
double RawToPressure(std::uint16_t raw);

// A sample's value by type as the graph plots it: 13 and 14 in degF when fahrenheit, else in
// degC; 65 in hPa; 208 rounded humidity; 209 humidity as is; 0 for any other type.
double RawToValue(std::uint16_t raw, int chType, bool fahrenheit);

}  // namespace curvex
