// The exports of the KVX-835 build: each runs the shared command with this build's variant and
// turns every failure into its code.
#include "NqKVX835Com/NqKVX835Com.h"

#include <array>

#include "NqLogger/NqLoggerTable.h"
#include "NqLoggerCore/Kvx835Commands.h"
#include "NqLoggerCore/LoggerCodecs.h"
#include "NqLoggerCore/LoggerCommands.h"
#include "NqLoggerCore/LoggerDownload.h"
#include "NqLoggerCore/LoggerError.h"
#include "NqLoggerCore/LoggerGuard.h"
#include "NqLoggerCore/exports/ExportPrefix.h"

namespace {

using namespace nq::logger;
// Bound by reference at compile time, so the exports that talk to a logger share the one variant
// entry instead of each holding a copy.
constexpr const LoggerVariant& kV = kKvx835Variant;

// The header's codes and the variant's are defined separately. A change on one side only stops the
// build here, where otherwise callers would get a number the header gives another meaning.
static_assert(NQKVX835COM_BAD_STATUS == kKvx835Variant.noSensorCode &&
              NQKVX835COM_WRONG_MODEL == kKvx835Variant.wrongModelCode &&
              NQKVX835COM_NO_RUNTIME == kKvx835Variant.noRuntimeCode);
// The same tie for two values that do not come from the variant: the Modbus failure code and the
// mark for a missing CO2 value.
static_assert(NQKVX835COM_BAD_MODBUS == kBadModbusAnswer &&
              NQKVX835COM_CO2_MISSING == codec::kCo2Missing);

// The CO2 sensor answers the selector of the KVX-832's illuminance and UV sensor, the
// temperature and humidity sensor that of its temperature and humidity sensor.
constexpr std::uint8_t kSensorCh1 = kSensorIU;
// Channels 2 and 3 are one sensor to the logger, so a single selector covers both in the
// calibration and history calls. Swapping the two constants would still compile, but would read
// and overwrite the other sensor's records.
constexpr std::uint8_t kSensorCh2Ch3 = kSensorTH;

}  // namespace

// Both prefixes have to be defined before the two .inc files, which build their export and code
// names from them.
#define NQ_LOGGER_PREFIX NqKVX835Com_
#define NQ_LOGGER_CODE_PREFIX NQKVX835COM_
#include "NqLoggerCore/exports/AllBuilds.inc"
#include "NqLoggerCore/exports/ComInfoBuilds.inc"

int NqKVX835Com_GetRadioCommSettings(uint32_t serial, int* a, int* b, int* c, int* d) {
    return Run("GetRadioCommSettings", [&] {
        // The order of this array is the order of the caller's parameters; the shared command
        // knows the outputs only by index.
        int* const out[4] = {a, b, c, d};
        return GetRadioCommSettings(kV, serial, out);
    });
}

int NqKVX835Com_GetCurrent(uint32_t serial, int16_t* v1, int16_t* v2, int16_t* v3) {
    return Run("GetCurrent", [&] {
        std::int16_t* out[3] = {v1, v2, v3};
        return GetCurrentKvx835(kV, serial, out);
    });
}

int NqKVX835Com_GetFirmVersion(uint32_t serial, uint16_t* version) {
    return Run("GetFirmVersion", [&] { return GetFirmVersionKvx835(kV, serial, version); });
}

int NqKVX835Com_GetRfVersion(uint32_t serial, uint16_t* version, uint32_t* word) {
    return Run("GetRfVersion", [&] { return GetRfVersion(kV, serial, version, word); });
}

int NqKVX835Com_SetDsp(uint32_t serial, uint8_t mode) {
    return Run("SetDsp", [&] { return SetDspKvx835(kV, serial, mode); });
}

int NqKVX835Com_GetBattery(uint32_t serial, int16_t* b0, int16_t* b1) {
    return Run("GetBattery", [&] {
        std::int16_t* out[2] = {b0, b1};
        return GetBatteryKvx835(kV, serial, out);
    });
}

// Argument aN lands in args[N - 2], because a2 is the first after the serial: a11, the upper limit
// of channel 1, is args[9]. The packing goes by these indexes, so the list must keep its order.
int NqKVX835Com_SetRecTblRecStart(uint32_t serial, int a2, int a3, int a4, int a5, int a6, int a7,
                                  int a8, int a9, int a10, int a11, int a12, int a13, int a14,
                                  int a15, int a16, int a17, int a18, int a19) {
    return Run("SetRecTblRecStart", [&] {
        const std::array<int, 18> args = {a2,  a3,  a4,  a5,  a6,  a7,  a8,  a9,  a10,
                                          a11, a12, a13, a14, a15, a16, a17, a18, a19};
        return SetRecTblRecStartKvx835(kV, serial, args);
    });
}

// On success the result is the number of records received, not 0: a full download of 8000 records
// returns 8000.
int NqKVX835Com_GetRecData(uint32_t serial, int16_t* channel1, int16_t* channel2, int16_t* channel3,
                           uint8_t* header, uint16_t maxRecords) {
    return Run("GetRecData", [&] {
        std::int16_t* const channels[3] = {channel1, channel2, channel3};
        return GetRecData(kV, serial, channels, header, maxRecords);
    });
}

int NqKVX835Com_GetChName(uint32_t serial, char* name1, char* name2, char* name3) {
    return Run("GetChName", [&] {
        char* const names[3] = {name1, name2, name3};
        return GetChName(kV, serial, names);
    });
}

// A name may have up to 16 characters; with 17 the call ends in the bad-argument code.
int NqKVX835Com_SetChName(uint32_t serial, const char* name1, const char* name2,
                          const char* name3) {
    return Run("SetChName", [&] {
        const char* const names[3] = {name1, name2, name3};
        return SetChName(kV, serial, names);
    });
}

int NqKVX835Com_GetCalibrationCh1(uint32_t serial, uint32_t* v0, int16_t* v1, int16_t* v2) {
    return Run("GetCalibrationCh1", [&] {
        // Two 16-bit values follow the 32-bit one for this sensor, four for channels 2 and 3; the
        // array has to match the sensor's record.
        std::int16_t* const values[2] = {v1, v2};
        return GetCalibration(kV, serial, kSensorCh1, v0, values);
    });
}

int NqKVX835Com_GetCalibrationCh2Ch3(uint32_t serial, uint32_t* v0, int16_t* v1, int16_t* v2,
                                     int16_t* v3, int16_t* v4) {
    return Run("GetCalibrationCh2Ch3", [&] {
        std::int16_t* const values[4] = {v1, v2, v3, v4};
        return GetCalibration(kV, serial, kSensorCh2Ch3, v0, values);
    });
}

// The values arrive as int but are stored in 16 bits, so higher bits are dropped: 0x12345 is
// written as 0x2345, and -2 as 0xFFFE.
int NqKVX835Com_SetCalibrationCh1(uint32_t serial, int v0, int v1, int v2) {
    return Run("SetCalibrationCh1", [&] {
        const int values[2] = {v1, v2};
        return SetCalibration(kV, serial, kSensorCh1, v0, values);
    });
}

int NqKVX835Com_SetCalibrationCh2Ch3(uint32_t serial, int v0, int v1, int v2, int v3, int v4) {
    return Run("SetCalibrationCh2Ch3", [&] {
        const int values[4] = {v1, v2, v3, v4};
        return SetCalibration(kV, serial, kSensorCh2Ch3, v0, values);
    });
}

// A history is 80 raw bytes, so the caller's buffer must hold that many; no length is passed that
// could limit the copy.
int NqKVX835Com_GetHistoryCh1(uint32_t serial, uint8_t* history) {
    return Run("GetHistoryCh1", [&] { return GetHistory(kV, serial, kSensorCh1, history); });
}

int NqKVX835Com_GetHistoryCh2Ch3(uint32_t serial, uint8_t* history) {
    return Run("GetHistoryCh2Ch3", [&] { return GetHistory(kV, serial, kSensorCh2Ch3, history); });
}

int NqKVX835Com_SetHistoryCh1(uint32_t serial, const uint8_t* history) {
    return Run("SetHistoryCh1", [&] { return SetHistory(kV, serial, kSensorCh1, history); });
}

int NqKVX835Com_SetHistoryCh2Ch3(uint32_t serial, const uint8_t* history) {
    return Run("SetHistoryCh2Ch3", [&] { return SetHistory(kV, serial, kSensorCh2Ch3, history); });
}

int NqKVX835Com_GetAutoCalibSetting(uint32_t serial, int* on) {
    return Run("GetAutoCalibSetting", [&] { return GetAutoCalibSetting(kV, serial, on); });
}

// Only the value 1 switches the calibration on. Another nonzero value such as 2 switches it off,
// so this is not a C-style truth value.
int NqKVX835Com_SetAutoCalibSetting(uint32_t serial, uint32_t on) {
    return Run("SetAutoCalibSetting", [&] { return SetAutoCalibSetting(kV, serial, on); });
}

int NqKVX835Com_GetAirPressureSetting(uint32_t serial, int* hPa) {
    return Run("GetAirPressureSetting", [&] { return GetAirPressureSetting(kV, serial, hPa); });
}

// Accepts 484 to 6264 hPa, the range whose correction words fit; outside it the call fails before
// a request goes out.
int NqKVX835Com_SetAirPressureSetting(uint32_t serial, int hPa) {
    return Run("SetAirPressureSetting", [&] { return SetAirPressureSetting(kV, serial, hPa); });
}

// Plain arithmetic that needs no logger, so it takes no serial and bypasses Run. 5000 ppm becomes
// 1 in the top four bits and 2500 below them, since 2500 doubled once is 5000.
int NqKVX835Com_NormalizeCO2Data(int ppm) {
    return codec::NormalizeCo2(ppm);
}

// Reverses the coding above; the code 0xF000 stands for no value and comes back as -1.
int NqKVX835Com_ConvertCO2ToData(uint16_t code) {
    return codec::ConvertCo2(code);
}
