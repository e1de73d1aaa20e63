#pragma once
// The text exports of downloaded data sets: a quoted table, one line per record, fields joined
// by the separator the user chose, in the ANSI code page. Every writer returns 1 when the whole
// file was written and 0 otherwise; a file that fails is never left at its path.
//
// separator: 1 comma, 2 tab, 3 space, 4 semicolon, any other a comma. dateOrder: 0
// year/month/day, 1 month/day/year, 2 day/month/year, any other an empty date field. Value
// counts are 16-bit raw values of every channel together (the xmx writer takes records).
#include <cstdint>
#include <span>
#include <string>

#include "output/XmxFiles.h"

using RawValues = std::span<const std::uint16_t>;

int ExportTextBesideDataFile(const std::wstring& path, int separator, int dateOrder,
                             std::uint16_t model, std::uint8_t unit, std::int64_t start,
                             std::uint16_t interval, RawValues values);
int WriteTextTemperatureHumidity(const std::wstring& path, int separator, int dateOrder,
                                 std::uint16_t model, std::uint8_t unit, std::int64_t start,
                                 std::uint16_t interval, RawValues values);
int WriteTextXmx(const std::wstring& path, int separator, int dateOrder, std::uint16_t model,
                 std::int64_t start, std::uint16_t interval, const XmxChannelScale& scale,
                 RawValues values);
int WriteTextLightPair(const std::wstring& path, int separator, int dateOrder, std::uint8_t unit1,
                       std::uint8_t unit2, std::int64_t start, std::uint16_t interval,
                       RawValues values);
int WriteTextLightQuad(const std::wstring& path, int separator, int dateOrder,
                       const std::uint8_t (&units)[4], std::int64_t start, std::uint16_t interval,
                       RawValues values);
// kind 1: CO2 alone; kind 2: the temperature/humidity pair; any other writes nothing (0).
int WriteTextCO2(const std::wstring& path, int separator, int dateOrder, std::uint8_t unit1,
                 std::uint8_t unit2, std::int64_t start, std::uint16_t interval, int kind,
                 RawValues values);
int WriteTextCO2Triple(const std::wstring& path, int separator, int dateOrder,
                       const std::uint8_t (&units)[3], std::int64_t start, std::uint16_t interval,
                       RawValues values);

// Conversions.
std::wstring FormatRecordDate(std::int64_t t, int dateOrder);
std::string FormatSerialDate(std::int64_t t);
std::string FormatElapsed(std::int64_t seconds);
double CelsiusFromRaw(std::uint16_t raw);
double FahrenheitFromRaw(std::uint16_t raw);
int HumidityPercent(std::uint16_t raw, int nearest);
std::string LuxText(std::uint16_t raw);
std::string UvText(std::uint16_t raw);
std::string FourDigitText(double value, int decimals);
int DecodeCO2(std::uint16_t raw);
std::wstring JoinNameParts(const std::wstring& first, const std::wstring& second);
