#pragma once
// The USB logger commands, shared by the library's builds: each export of a build calls one of
// these with its variant. Arguments are checked first (-30); failures throw LoggerError; outputs
// are written only on success.
#include <array>
#include <cstdint>
#include <span>

#include "NqLoggerCore/LoggerLink.h"
#include "NqLoggerCore/LoggerVariant.h"

namespace nq::logger {

// Command bytes of the requests.
namespace command {
inline constexpr std::uint8_t kSetRadio = 0x20;        // ' '
inline constexpr std::uint8_t kGetRadio = 0x21;        // '!'
inline constexpr std::uint8_t kRecStop = 0x32;         // '2'
inline constexpr std::uint8_t kGetCurrent = 0x33;      // '3'
inline constexpr std::uint8_t kGetRecNum = 0x34;       // '4'
inline constexpr std::uint8_t kVersion = 0x35;         // '5': machine code and versions
inline constexpr std::uint8_t kSetUnit = 0x37;         // '7'
inline constexpr std::uint8_t kSetDisplay = 0x38;      // '8'
inline constexpr std::uint8_t kGetBattery = 0x39;      // '9'
inline constexpr std::uint8_t kSwitchLock = 0x3A;      // ':'
inline constexpr std::uint8_t kRecStart = 0x3D;        // '='
inline constexpr std::uint8_t kSetChName = 0x50;       // 'P'
inline constexpr std::uint8_t kGetChName = 0x51;       // 'Q'
inline constexpr std::uint8_t kGetTable = 0x55;        // 'U'
inline constexpr std::uint8_t kSetCalibration = 0x5B;  // '['
inline constexpr std::uint8_t kGetCalibration = 0x5C;  // '\'
inline constexpr std::uint8_t kSetHistory = 0x5D;      // ']'
inline constexpr std::uint8_t kGetHistory = 0x5E;      // '^'
inline constexpr std::uint8_t kSetComInfo = 0x60;      // '`'
inline constexpr std::uint8_t kGetComInfo = 0x61;      // 'a'
inline constexpr std::uint8_t kHeader = 0x40;          // '@': download header
inline constexpr std::uint8_t kBlock = 0x41;           // 'A': download block
inline constexpr std::uint8_t kAirPressure = 0x5F;     // '_'
inline constexpr std::uint8_t kSensorModbus = 0xA6;    // Modbus RTU to the CO2 sensor
}  // namespace command

// Selectors of the calibration and history commands: the sensor they address.
inline constexpr std::uint8_t kSensorTH = 1;  // temperature and humidity (KVX-835: channels 2, 3)
inline constexpr std::uint8_t kSensorIU = 2;  // illuminance and UV (KVX-835: channel 1, CO2)

inline constexpr std::size_t kChannelNameSize = 16;
inline constexpr std::size_t kHistorySize = 80;
inline constexpr std::size_t kCalibrationSize = 12;
inline constexpr std::size_t kComInfoSize = 18;

int IsConnect(const LoggerVariant& v, std::uint8_t* flags, int count);

// The common part of identification: opens the port, checks the bridge's latch, reads the
// settings table, closes the port, checks the model code (where the build does) and records the
// serial with the port. Throws LoggerError; returns the table.
std::array<std::uint8_t, 192> IdentifyTable(const LoggerVariant& v, int port);
// Identification of the KVX-832 and KVX-835 builds: serial, model code, and the group and device
// names as 8-byte fields in the build's name form.
int IdentifyLogger(const LoggerVariant& v, int port, std::uint32_t* serial,
                   std::uint16_t* modelCode, char* groupName, char* deviceName);

// The radio flags, 2 (KVX-832, LK-32Ui) or 4 (KVX-835): each 1 when its byte is nonzero.
int GetRadioCommSettings(const LoggerVariant& v, std::uint32_t serial, std::span<int* const> out);
int SetRadioCommSettings(const LoggerVariant& v, std::uint32_t serial, int a, int b);
int RecStop(const LoggerVariant& v, std::uint32_t serial);
// KVX-832 and LK-32Ui: six readings, in the order the settings utility shows them.
int GetCurrent(const LoggerVariant& v, std::uint32_t serial, std::int16_t* out[6]);
// The recorded records: the logger's count of 16-bit values over the build's channels.
int GetRecNum(const LoggerVariant& v, std::uint32_t serial, std::uint16_t* count);
int GetMacCode(const LoggerVariant& v, std::uint32_t serial, std::uint16_t* code);
int GetFirmVersion(const LoggerVariant& v, std::uint32_t serial, std::uint16_t* version0,
                   std::uint16_t* version2, std::uint16_t* version1, std::uint16_t* version3,
                   std::uint32_t* word2, std::uint32_t* word1, std::uint32_t* word3);
int SetUnit(const LoggerVariant& v, std::uint32_t serial, std::uint8_t unit);
int SetDsp(const LoggerVariant& v, std::uint32_t serial, std::uint8_t selection, std::uint8_t mask);
// KVX-832: the four battery values.
int GetBattery(const LoggerVariant& v, std::uint32_t serial, std::int16_t* out[4]);
int SwitchLock(const LoggerVariant& v, std::uint32_t serial, std::uint8_t lock);
int SetRecTblRecStart(const LoggerVariant& v, std::uint32_t serial, std::span<const int, 22> a);
int GetRecTbl(const LoggerVariant& v, std::uint32_t serial, std::uint8_t* table);
// The channel names of the build's channels (4 or 3) as raw 16-byte fields.
int GetChName(const LoggerVariant& v, std::uint32_t serial, std::span<char* const> names);
// Sets them; the fields of channels the build has no name for are sent as zeros.
int SetChName(const LoggerVariant& v, std::uint32_t serial, std::span<const char* const> names);
// Calibration of one sensor: a u32 and 4 (or, for the KVX-835's CO2 sensor, 2) 16-bit values.
int GetCalibration(const LoggerVariant& v, std::uint32_t serial, std::uint8_t sensor,
                   std::uint32_t* v0, std::span<std::int16_t* const> values);
int SetCalibration(const LoggerVariant& v, std::uint32_t serial, std::uint8_t sensor, int v0,
                   std::span<const int> values);
int GetHistory(const LoggerVariant& v, std::uint32_t serial, std::uint8_t sensor,
               std::uint8_t* history);
int SetHistory(const LoggerVariant& v, std::uint32_t serial, std::uint8_t sensor,
               const std::uint8_t* history);
int GetComInfo(const LoggerVariant& v, std::uint32_t serial, char* groupName, char* deviceName,
               std::uint8_t* a, std::uint8_t* b);
int SetComInfo(const LoggerVariant& v, std::uint32_t serial, const char* groupName,
               const char* deviceName, std::uint8_t a, std::uint8_t b);

// Shared by the commands of every build.
namespace detail {
void Require(bool ok);  // throws LoggerError(-30) unless ok
Exchange Simple(std::uint8_t command, std::size_t replyLength,
                std::span<const std::uint8_t> data = {}, std::uint8_t sub = 0);
std::int16_t I16At(std::span<const std::uint8_t> data, std::size_t at);
}  // namespace detail

}  // namespace nq::logger
