#pragma once
// The commands of the KVX-835 build that differ from the KVX-832's, and its own: the CO2
// sensor's automatic calibration (a Modbus RTU exchange inside command 0xA6) and the air-pressure
// correction. Same rules as LoggerCommands.h.
#include <cstdint>
#include <optional>
#include <span>

#include "NqLoggerCore/LoggerVariant.h"

namespace nq::logger {

int GetCurrentKvx835(const LoggerVariant& v, std::uint32_t serial, std::int16_t* out[3]);
int GetFirmVersionKvx835(const LoggerVariant& v, std::uint32_t serial, std::uint16_t* version);
// The radio module's version record.
int GetRfVersion(const LoggerVariant& v, std::uint32_t serial, std::uint16_t* version,
                 std::uint32_t* word);
// Display mode 0..2 (else -30).
int SetDspKvx835(const LoggerVariant& v, std::uint32_t serial, std::uint8_t mode);
int GetBatteryKvx835(const LoggerVariant& v, std::uint32_t serial, std::int16_t* out[2]);
int SetRecTblRecStartKvx835(const LoggerVariant& v, std::uint32_t serial,
                            std::span<const int, 18> a);

// Automatic calibration: on when the sensor's register 0x1F holds 180.
int GetAutoCalibSetting(const LoggerVariant& v, std::uint32_t serial, int* on);
// Writes 180 when `on` is 1, else 0.
int SetAutoCalibSetting(const LoggerVariant& v, std::uint32_t serial, std::uint32_t on);

// The air pressure in whole hPa that the logger's correction stands for.
int GetAirPressureSetting(const LoggerVariant& v, std::uint32_t serial, int* hPa);
// Sets the correction for a pressure in whole hPa: -30 for one whose correction words do not fit
// (below 484 hPa or above 6264 hPa).
int SetAirPressureSetting(const LoggerVariant& v, std::uint32_t serial, int hPa);

// The correction words: an i16 offset and a u16 factor.
struct AirPressureWords {
    std::int16_t offset;
    std::uint16_t factor;
};
std::optional<AirPressureWords> AirPressureToWords(int hPa);
int AirPressureFromOffset(std::int16_t offset);

}  // namespace nq::logger
