/*
 * Builds the KVX-835's own commands on the shared link: readings, versions, display, battery,
 * recording start, and the CO2 sensor's auto-calibration and air pressure. A command checks its
 * arguments, describes one request with Simple, lets RunExchange carry it and unpacks the data.
 * Auto-calibration goes through SensorExchange instead, because its reply wraps a Modbus frame
 * that is judged here. Failures leave as LoggerError, and outputs are written after the last
 * check, so a failed call leaves them untouched.
 */
#include "NqLoggerCore/Kvx835Commands.h"

#include <cmath>
#include <limits>

#include "NqLogger/NqLoggerTable.h"
#include "NqLoggerCore/LoggerCommands.h"
#include "NqLoggerCore/LoggerError.h"
#include "NqLoggerCore/LoggerLink.h"
#include "NqLoggerCore/ModbusRtu.h"

namespace nq::logger {
namespace {

using detail::I16At;
using detail::Require;
using detail::Simple;

// Reply lengths count the whole frame, 7 bytes of which are not data: 15 leaves 8 bytes of data
// and 13 leaves 6. The offsets count from the start of the data.
constexpr std::size_t kAckReply = 7;
constexpr std::size_t kCurrentReply = 15;  // three readings and a word the host does not use
constexpr std::size_t kVersion0Reply = 15;
constexpr std::size_t kVersionReply = 13;
constexpr std::size_t kBatteryReply = 15;
constexpr std::size_t kVersion0At = 6;
constexpr std::size_t kBatteryAt[2] = {0, 4};
constexpr std::uint8_t kRfVersionRecord = 3;
constexpr std::uint8_t kDisplayModeMax = 2;
// The second byte of the display request; the KVX-835 wants it so.
constexpr std::uint8_t kDisplayTrailer = 3;

// The CO2 sensor is slow to answer through the logger.
constexpr std::uint32_t kSensorIdleMs = 500;
constexpr std::uint16_t kAutoCalibRegister = 0x001F;
constexpr std::uint16_t kAutoCalibOn = 180;
constexpr std::size_t kAutoCalibReadReply = 7 + modbus::kReadAnswerSize;  // 14
constexpr std::size_t kAutoCalibWriteReply = 7 + modbus::kRequestSize;    // 15

// Air pressure: '_' sub 0 reads, sub 1 writes the 16-byte record; both answer with it.
constexpr std::uint8_t kAirPressureRead = 0;
constexpr std::uint8_t kAirPressureWrite = 1;
constexpr std::size_t kAirPressureSize = 16;
constexpr std::size_t kAirPressureReply = 7 + kAirPressureSize;  // 23
// The pressure correction is d = 1 + 0.016 * (kPa - 101.325), which is 1 at standard pressure.
// Both conversions use these constants, so a change to one reaches reading and writing alike.
constexpr double kStandardKpa = 101.325;
constexpr double kPressureSlope = 0.016;
constexpr double kSensorBase = 390;

// One request to the CO2 sensor through command 0xA6: the logger's reply, its own checks passed
// (their code is thrown); the sensor's answer in it is for the caller to judge.
RawReply SensorExchange(const LoggerVariant& v, std::uint32_t serial,
                        std::span<const std::uint8_t> request, std::size_t replyLength) {
    // RunExchange would hand back the data alone; the callers need the RawReply, since they judge
    // the sensor's frame before the length of the logger's.
    Exchange e = Simple(command::kSensorModbus, replyLength, request);
    e.idleMs = kSensorIdleMs;
    LoggerPort port;
    port.openFor(serial);
    RawReply reply = SendAndRead(port, e, v);
    port.close();
    if (reply.check != 0) throw LoggerError(reply.check);
    return reply;
}

}  // namespace

int GetCurrentKvx835(const LoggerVariant& v, std::uint32_t serial, std::int16_t* out[3]) {
    for (int i = 0; i < 3; ++i) Require(out[i] != nullptr);
    const auto d = RunExchange(serial, Simple(command::kGetCurrent, kCurrentReply), v);
    for (std::size_t i = 0; i < 3; ++i) *out[i] = I16At(d, 2 * i);
    return kOk;
}

int GetFirmVersionKvx835(const LoggerVariant& v, std::uint32_t serial, std::uint16_t* version) {
    Require(version != nullptr);
    const auto d = RunExchange(serial, Simple(command::kVersion, kVersion0Reply), v);
    *version = nq::le::get16(d, kVersion0At);
    return kOk;
}

// Version record 3 holds 6 bytes of data: the 32-bit word at 0, then the version at 4.
int GetRfVersion(const LoggerVariant& v, std::uint32_t serial, std::uint16_t* version,
                 std::uint32_t* word) {
    Require(version && word);
    const auto d =
        RunExchange(serial, Simple(command::kVersion, kVersionReply, {}, kRfVersionRecord), v);
    *version = nq::le::get16(d, 4);
    *word = nq::le::get32(d, 0);
    return kOk;
}

int SetDspKvx835(const LoggerVariant& v, std::uint32_t serial, std::uint8_t mode) {
    Require(mode <= kDisplayModeMax);
    const std::uint8_t data[2] = {mode, kDisplayTrailer};
    RunExchange(serial, Simple(command::kSetDisplay, kAckReply, data), v);
    return kOk;
}

int GetBatteryKvx835(const LoggerVariant& v, std::uint32_t serial, std::int16_t* out[2]) {
    Require(out[0] && out[1]);
    const auto d = RunExchange(serial, Simple(command::kGetBattery, kBatteryReply), v);
    for (std::size_t i = 0; i < 2; ++i) *out[i] = I16At(d, kBatteryAt[i]);
    return kOk;
}

// The exchange refers to the packed bytes through a span, so rec has to live until RunExchange
// returns.
int SetRecTblRecStartKvx835(const LoggerVariant& v, std::uint32_t serial,
                            std::span<const int, 18> a) {
    const NqLoggerRecTable rec = PackRecordingTableKvx835(a);
    RunExchange(serial, Simple(command::kRecStart, kAckReply, rec.bytes), v);
    return kOk;
}

int GetAutoCalibSetting(const LoggerVariant& v, std::uint32_t serial, int* on) {
    Require(on != nullptr);
    const auto request = modbus::Request(modbus::kReadHolding, kAutoCalibRegister, 1);
    const RawReply reply = SensorExchange(v, serial, request, kAutoCalibReadReply);
    // The sensor's answer, which the logger passes on as its data.
    const auto answer = reply.data().first(modbus::kReadAnswerSize);
    // The sensor's frame is judged before the logger's length, so a garbled answer gives
    // kBadModbusAnswer even when the length is wrong too. A Modbus exception to a read carries
    // function 0x83 and ends here as well.
    if (answer[0] != modbus::kSensorAddress || answer[1] != modbus::kReadHolding ||
        answer[2] != 2 || !modbus::CrcOk(answer))
        throw LoggerError(kBadModbusAnswer);
    if (!reply.whole(kAutoCalibReadReply)) throw LoggerError(kBadLength);
    // The sensor sends the high byte first: 00 B4 gives 180 and reads as on, any other value as
    // off.
    const std::uint16_t value = static_cast<std::uint16_t>((answer[3] << 8) | answer[4]);
    *on = value == kAutoCalibOn ? 1 : 0;
    return kOk;
}

// Just the value 1 writes kAutoCalibOn; 0 and any other number write 0.
int SetAutoCalibSetting(const LoggerVariant& v, std::uint32_t serial, std::uint32_t on) {
    const auto request =
        modbus::Request(modbus::kWriteSingle, kAutoCalibRegister, on == 1 ? kAutoCalibOn : 0);
    const RawReply reply = SensorExchange(v, serial, request, kAutoCalibWriteReply);
    // The sensor echoes a write it carried out.
    const auto echo = reply.data().first(modbus::kRequestSize);
    // An exception to a write comes back with function 0x86 and is refused here.
    if (echo[0] != modbus::kSensorAddress || echo[1] != modbus::kWriteSingle ||
        !modbus::CrcOk(echo))
        throw LoggerError(kBadModbusAnswer);
    if (!reply.whole(kAutoCalibWriteReply)) throw LoggerError(kBadLength);
    return kOk;
}

// Works back from the offset word alone; adding 0.5 before the cast rounds a positive result to
// the nearest hPa. Offset 0 gives d = 1 and 1013; offset 82 gives d = 0.97897 and 1000.
int AirPressureFromOffset(std::int16_t offset) {
    const double d = (kSensorBase - offset / 10.0) / kSensorBase;
    return static_cast<int>(((d - 1) / kPressureSlope + kStandardKpa) * 10 + 0.5);
}

// For 1000 hPa, d is 0.9788, the offset 82.68 and the factor 10216.6, stored as 82 and 10216. The
// result is empty when a word would not fit, which leaves 484 to 6264 hPa.
std::optional<AirPressureWords> AirPressureToWords(int hPa) {
    const double d = (hPa / 10.0 - kStandardKpa) * kPressureSlope + 1;
    if (!(d > 0)) return std::nullopt;
    const double offset = (kSensorBase - kSensorBase * d) * 10;
    const double factor = 10000 / d;
    // With d above 0 the offset stays below 3900, so its upper end needs no test. The factor may
    // reach just under 65536, because the cast drops the fraction.
    if (offset < std::numeric_limits<std::int16_t>::min() ||
        factor >= std::numeric_limits<std::uint16_t>::max() + 1.0)
        return std::nullopt;
    return AirPressureWords{static_cast<std::int16_t>(offset), static_cast<std::uint16_t>(factor)};
}

// The read request carries a full record of zeros, and the pressure comes from the offset word at
// 0 of the answer.
int GetAirPressureSetting(const LoggerVariant& v, std::uint32_t serial, int* hPa) {
    Require(hPa != nullptr);
    const std::uint8_t zeros[kAirPressureSize] = {};
    Exchange e = Simple(command::kAirPressure, kAirPressureReply, zeros, kAirPressureRead);
    e.idleMs = kSensorIdleMs;
    const auto d = RunExchange(serial, e, v);
    *hPa = AirPressureFromOffset(I16At(d, 0));
    return kOk;
}

// A pressure that has no words is refused before the port is opened. The offset goes at 0 and the
// factor at 2; the other 12 bytes stay zero.
int SetAirPressureSetting(const LoggerVariant& v, std::uint32_t serial, int hPa) {
    const auto words = AirPressureToWords(hPa);
    Require(words.has_value());
    std::uint8_t data[kAirPressureSize] = {};
    nq::le::put16(data, 0, static_cast<std::uint16_t>(words->offset));
    nq::le::put16(data, 2, words->factor);
    Exchange e = Simple(command::kAirPressure, kAirPressureReply, data, kAirPressureWrite);
    e.idleMs = kSensorIdleMs;
    RunExchange(serial, e, v);
    return kOk;
}

}  // namespace nq::logger
