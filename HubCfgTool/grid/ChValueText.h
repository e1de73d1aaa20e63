#pragma once
// Numbers typed into the channel-value items: where a number starts a text, what it is worth,
// and the plain number text the edits and spins show for a channel value.
#include <cstddef>
#include <string>

// Blanks, tabs and line breaks removed from both ends.
std::wstring TrimBlanks(const std::wstring& text);

// The length of the number at the start of `text` (which is trimmed first by the caller): an
// optional sign, digits (several digits must not start with 0), optionally "." and digits,
// optionally "e"/"E", a sign and digits. 0 when the text does not start with such a number.
std::size_t ScanNumber(const std::wstring& text);

// The number at the start of the trimmed text; false when there is none.
bool LeadingNumber(const std::wstring& text, double& value);

// A typed value of channel type chType: the number at the start, raised to the next step the
// type can represent when it lies between two steps. False when the text has no number.
bool ParseChannelValue(int chType, const std::wstring& text, double& value);

// The number of a channel-value text (as the type formats it, with or without unit) in the form
// the edit shows: illuminance in lux without prefix and with decimals by size, UV with three
// or two decimals, cumulative values without prefix; empty when the text has no number.
std::wstring NormalizeValueText(int chType, const std::wstring& text);
