#pragma once
// Raw-value checks and the channel scale expressions in the form the older data files store:
// slope and offset as 16-bit values with a count of decimal digits.
//
// A data set carries its scale expressions as one narrow text, four lines per channel in
// channel order (slope, offset, significant digits, unit; four empty lines for a channel
// without an expression), in a 64-byte field.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Raw-value kinds: 0 temperature (signed), 1 humidity, 2 and 3 plain counts, 4 illuminance,
// 5 UV intensity, 6 CO2. Any other kind is never valid.
bool IsRawValueValid(std::uint16_t raw, int kind);

// A number as a 16-bit value and its decimal digits (value / 10^digits), with as many digits
// (at most 4) as keep the value within 16 bits. False, with nothing written, for numbers outside
// -32768..32767 or, when zero is not allowed, within -0.0001..0.0001.
bool ToScaled16(bool zeroAllowed, double number, std::int16_t& value, std::uint8_t& digits);

// A decimal text (digits, "+", "-", ".") kept to maxDigits significant digits, nudged away from
// zero by a little less than its last decimal so that the binary value does not fall below the
// decimal one. 0, or -1 with number untouched for an empty text or any other character.
int ParseSignificantDecimal(std::string_view text, int maxDigits, double& number);

using ScaleTextField = std::span<const std::uint8_t, 64>;

// The four lines of channel `channel` (from 1) as texts: the offset with its sign. -1 when the
// channel has no expression (its slope line empty or a blank); the outputs are then set all the
// same. -1 with the outputs untouched when the text ends before the channel's lines.
int ParseScaleTextFields(ScaleTextField field, int channel, std::wstring& slope,
                         std::wstring& offset, int& digits, std::wstring& unit);

// The channel's expression as the older files store it: its unit line (with terminator) into
// unitOut, slope (never 0) and offset through ToScaled16. A channel whose own unit is "V" or "mV"
// keeps its slope per millivolt. 0, or -1 when the channel has no usable expression.
int ParseScaleTextScaled16(ScaleTextField field, int channel, std::string_view channelUnit,
                           std::span<char> unitOut, std::int16_t& slopeValue,
                           std::uint8_t& slopeDigits, std::int16_t& offsetValue,
                           std::uint8_t& offsetDigits);
