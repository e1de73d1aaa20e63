/*
 * Carries the commands in which the LK-32Ui differs: a 32-byte name kept as two 16-byte halves, a
 * two-word battery reply and a range check on the lock. Reading or writing the name takes two
 * transactions on one open port, while the battery and lock commands hand over to the shared code.
 */
#include "NqLoggerCore/Lk32UiCommands.h"

#include <algorithm>
#include <cstring>

#include "NqLogger/NqLoggerTable.h"
#include "NqLoggerCore/LoggerCommands.h"
#include "NqLoggerCore/LoggerError.h"
#include "NqLoggerCore/LoggerLink.h"
#include "NqLoggerCore/NameField.h"

namespace nq::logger {
namespace {

using detail::I16At;
using detail::Require;
using detail::Simple;

constexpr std::size_t kAckReply = 7;
constexpr std::size_t kBatteryReply = 11;
// A name half travels as 16 bytes and two the logger does not use.
constexpr std::size_t kNameRecord = kMacNameHalf + 2;
constexpr std::size_t kNameReply = 7 + kNameRecord;  // 25
// The halves lie in reverse order in the table, one 18-byte record apart: 128 + 18 = 146.
constexpr std::size_t kFirstHalfAt = 146;            // in NqLoggerTable
constexpr std::size_t kSecondHalfAt = 128;
// The selectors of the halves: the first, then the second.
constexpr std::uint8_t kHalfSub[2] = {1, 0};

}  // namespace

// This variant has its model check off, so the model code is reported as found. The name gets no
// terminator when both halves are full.
int IdentifyLk32Ui(const LoggerVariant& v, int port, std::uint32_t* serial,
                   std::uint16_t* modelCode, char* name) {
    Require(serial && modelCode && name);
    const auto bytes = IdentifyTable(v, port);
    *serial = nq::le::get32(bytes, table::kSerial);
    *modelCode = nq::le::get16(bytes, table::kModelCode);
    auto* out = reinterpret_cast<std::uint8_t*>(name);
    // Each half is a field of its own, so the second starts at byte 16 however short the first is.
    CopyNameField(bytes.data() + kFirstHalfAt, kMacNameHalf, out, kMacNameHalf);
    CopyNameField(bytes.data() + kSecondHalfAt, kMacNameHalf, out + kMacNameHalf, kMacNameHalf);
    return kOk;
}

int GetMacName(const LoggerVariant& v, std::uint32_t serial, char* name) {
    Require(name != nullptr);
    // Gathered here first, so that a failure on the second half leaves the caller's buffer as it
    // was.
    std::uint8_t field[kMacNameSize];
    LoggerPort port;
    port.openFor(serial);
    for (std::size_t half = 0; half < 2; ++half) {
        const auto d =
            Transact(port, Simple(command::kGetComInfo, kNameReply, {}, kHalfSub[half]), v);
        std::memcpy(field + half * kMacNameHalf, d.data(), kMacNameHalf);
    }
    port.close();
    std::memcpy(name, field, sizeof field);
    return kOk;
}

int SetMacName(const LoggerVariant& v, std::uint32_t serial, const char* name) {
    Require(name != nullptr);
    // Looking one byte past the limit tells a name of exactly 32 bytes, which is allowed, from a
    // longer one.
    const std::size_t length = ::strnlen(name, kMacNameSize + 1);
    Require(length >= 1 && length <= kMacNameSize);
    LoggerPort port;
    port.openFor(serial);
    for (std::size_t half = 0; half < 2; ++half) {
        std::uint8_t data[kNameRecord] = {};
        const std::size_t from = half * kMacNameHalf;
        // A 20-byte name puts 16 bytes in the first record and 4 in the second. With 16 or fewer,
        // the second record still goes out, as zeros.
        if (length > from) std::memcpy(data, name + from, std::min(kMacNameHalf, length - from));
        Transact(port, Simple(command::kSetComInfo, kAckReply, data, kHalfSub[half]), v);
    }
    port.close();
    return kOk;
}

int GetBatteryLk32Ui(const LoggerVariant& v, std::uint32_t serial, std::int16_t* out[2]) {
    Require(out[0] && out[1]);
    const auto d = RunExchange(serial, Simple(command::kGetBattery, kBatteryReply), v);
    for (std::size_t i = 0; i < 2; ++i) *out[i] = I16At(d, 2 * i);
    return kOk;
}

// SwitchLock sends its byte as given, so the limit to 0 and 1 is set here.
int SwitchLockLk32Ui(const LoggerVariant& v, std::uint32_t serial, std::uint8_t lock) {
    Require(lock <= 1);
    return SwitchLock(v, serial, lock);
}

}  // namespace nq::logger
