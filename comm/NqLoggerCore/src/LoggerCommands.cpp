/*
 * Turns the loggers' commands into plain calls shared by the builds, with the differences taken
 * from the LoggerVariant passed in. A typical command checks its arguments, builds an Exchange
 * with Simple, lets RunExchange carry it to the logger with the given serial, and unpacks the
 * data. Identification works by port number instead: it checks the latch, reads the table and
 * records the serial together with the port. Dialogues of several requests keep one port open
 * across their Transact calls. Errors are thrown as LoggerError, except in IsConnect, which
 * returns them.
 */
#include "NqLoggerCore/LoggerCommands.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "CP210xRuntime/Loader.h"
#include "Nq844UsbSerialEx/UsbVendorId.h"
#include "NqLogger/NqLoggerTable.h"
#include "NqLoggerCore/LoggerError.h"
#include "NqLoggerCore/LoggerLink.h"
#include "NqLoggerCore/LoggerNodes.h"
#include "NqLoggerCore/NameField.h"

namespace nq::logger {
namespace {

// Reply lengths (whole frames) of the commands.
constexpr std::size_t kAckReply = 7;
// A frame has 7 bytes besides its data, so 9 holds one 16-bit count, 15 four words and 19 the six
// current readings.
constexpr std::size_t kTableReply = 7 + table::kThird;
constexpr std::size_t kCurrentReply = 19;
constexpr std::size_t kRecNumReply = 9;
constexpr std::size_t kVersion0Reply = 15;
constexpr std::size_t kVersionReply = 13;
constexpr std::size_t kBatteryReply = 15;
// Four name fields travel in either direction, however many names the caller passes.
constexpr std::size_t kChNameFields = 4;
constexpr std::size_t kChNameReply = 7 + kChNameFields * kChannelNameSize;
constexpr std::size_t kCalibrationReply = 7 + kCalibrationSize;
constexpr std::size_t kHistoryReply = 7 + kHistorySize;
constexpr std::size_t kComInfoReply = 7 + kComInfoSize;

// Writes to the sensors' memories take the logger a while.
constexpr std::uint32_t kSensorWriteIdleMs = 10000;
constexpr std::uint32_t kComInfoIdleMs = 2000;
// The logger wants a moment after a calibration or history command before the next request.
constexpr auto kSettleAfterSensor = std::chrono::milliseconds(100);

// Data offsets of the version records: sub 0 carries the machine code and version 0, subs 1..3
// a word and a version each.
constexpr std::size_t kMachineCodeAt = 0;
constexpr std::size_t kVersion0At = 6;
constexpr std::size_t kVersionWordAt = 0;
constexpr std::size_t kVersionAt = 4;

// Order in which the current readings arrive, by output: outputs 1..6 get readings 0, 1, 4, 5,
// 2 and 3 (the temperature and humidity readings come last on the wire).
constexpr std::size_t kCurrentOrder[6] = {0, 1, 4, 5, 2, 3};

constexpr std::size_t kComInfoGroupAt = 0;
constexpr std::size_t kComInfoNameAt = 8;
constexpr std::size_t kComInfoAAt = 16;
constexpr std::size_t kComInfoBAt = 17;

constexpr int kMaxPorts = 256;
constexpr std::uint8_t kLatchPowered = 0x08;

using detail::I16At;
using detail::Require;
using detail::Simple;

// The table in three parts on an open port; nothing is returned unless all three arrived.
std::array<std::uint8_t, table::kSize> ReadTable(LoggerPort& port, const LoggerVariant& v) {
    // Parts 1 and 2 carry one zero byte of data; the logger expects it.
    static constexpr std::uint8_t kPartSelector[1] = {0};
    std::array<std::uint8_t, table::kSize> out{};
    // Part n is requested with sub n and lands at n * kThird, so the parts join up without gaps.
    for (std::uint8_t part = 0; part < 3; ++part) {
        Exchange e = Simple(command::kGetTable, kTableReply);
        e.sub = part;
        if (part > 0) e.data = kPartSelector;
        const std::vector<std::uint8_t> data = Transact(port, e, v);
        // kTableReply allows for exactly one third of the table as data, which is the amount
        // copied here.
        std::memcpy(out.data() + part * table::kThird, data.data(), table::kThird);
    }
    return out;
}

// The latch check of identification: -20 switched off, -21 not readable, the variant's code when
// the runtime or its function is missing.
void CheckLatch(const LoggerPort& port, const LoggerVariant& v) {
    std::uint8_t latch = 0;
    // A missing runtime is told apart from a failed read because its code differs between builds:
    // -23 for the KVX-832, -24 for the KVX-835.
    switch (v.readLatch(port.handle(), latch)) {
        case cp210x::LatchRead::Ok:
            break;
        case cp210x::LatchRead::NoLibrary:
        case cp210x::LatchRead::NoFunction:
            throw LoggerError(v.noRuntimeCode);
        case cp210x::LatchRead::Failed:
            throw LoggerError(kLatchFailed);
    }
    // A latch of 0x08 or 0x0F passes; 0xF7 lacks bit 3 and counts as switched off.
    if ((latch & kLatchPowered) == 0) throw LoggerError(kSwitchedOff);
}

}  // namespace

namespace detail {

// Throws instead of returning a code, so a command that calls this first stops before it touches a
// port.
void Require(bool ok) {
    if (!ok) throw LoggerError(kBadArgument);
}

// Fields not set here, such as idleMs and pauseBeforeRead, keep Exchange's defaults, and callers
// adjust them afterwards. The data is referred to, not copied, so the caller's buffer must outlive
// the exchange.
Exchange Simple(std::uint8_t cmd, std::size_t replyLength, std::span<const std::uint8_t> data,
                std::uint8_t sub) {
    Exchange e;
    e.command = cmd;
    e.sub = sub;
    e.data = data;
    e.replyLength = replyLength;
    return e;
}

// The bytes 9C FF read as 0xFF9C and come out as -100. The span must hold two bytes from the
// offset on.
std::int16_t I16At(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::int16_t>(nq::le::get16(d, at));
}

}  // namespace detail

// Port p is reported in flags[p - 1], and the result is the number of ports flagged. A port counts
// when the map for the build's USB id lists it and it either opens or is busy.
int IsConnect(const LoggerVariant& v, std::uint8_t* flags, int count) {
    // As unsigned, a negative count becomes a huge number, so one comparison refuses both -1 and
    // 257. A count of 0 is allowed and finds nothing.
    if (!flags || static_cast<unsigned>(count) > static_cast<unsigned>(kMaxPorts))
        return kBadArgument;
    const std::string idText = nq::UsbIdText(v.productId);
    // Cleared before the search, so when the port check fails the call returns 0 with no port
    // flagged.
    std::memset(flags, 0, static_cast<std::size_t>(count));
    std::uint8_t map[NQ_SERIAL_PORT_MAP_SIZE];
    if (Nq844UsbSerialEx_CheckPort(idText.c_str(), map) != 0) return 0;
    int found = 0;
    for (int port = 1; port <= count; ++port) {
        if (!map[port - 1]) continue;
        Nq844PortHandle handle = NQ844USB_INVALID_HANDLE;
        const int rc = OpenLoggerPort(port, handle);
        // The port is opened just as a test and released at once, so that a later command can open
        // it.
        if (rc == 0) Nq844UsbSerialEx_CloseComm(handle);
        // A port held by another program is there all the same.
        if (rc == 0 || rc == kBusy) {
            flags[port - 1] = 1;
            ++found;
        }
    }
    return found;
}

// The order matters: the latch is checked before the table is requested, and the model before the
// serial is recorded, so a logger of another model is never recorded.
std::array<std::uint8_t, table::kSize> IdentifyTable(const LoggerVariant& v, int portNumber) {
    LoggerPort port;
    if (const int rc = port.open(portNumber); rc != 0) throw LoggerError(rc);
    CheckLatch(port, v);
    const std::array<std::uint8_t, table::kSize> bytes = ReadTable(port, v);
    port.close();

    const std::uint16_t model = nq::le::get16(bytes, table::kModelCode);
    // A KVX-832 build that reads 1152 here, the KVX-835's code, throws -22. The LK-32Ui variant
    // skips the comparison.
    if (v.checksModel && model != v.modelCode) throw LoggerError(v.wrongModelCode);
    if (RecordLogger(nq::le::get32(bytes, table::kSerial), portNumber) != 0)
        throw LoggerError(kNoMemory);
    return bytes;
}

// The outputs are written after IdentifyTable has succeeded, so a refused logger leaves them as
// they were. Each name buffer needs room for the 8 bytes of its field, and a name that fills the
// field has no terminator.
int IdentifyLogger(const LoggerVariant& v, int portNumber, std::uint32_t* serial,
                   std::uint16_t* modelCode, char* groupName, char* deviceName) {
    Require(serial && modelCode && groupName && deviceName);
    const std::array<std::uint8_t, table::kSize> bytes = IdentifyTable(v, portNumber);
    *serial = nq::le::get32(bytes, table::kSerial);
    *modelCode = nq::le::get16(bytes, table::kModelCode);
    auto name = [&](std::size_t at, char* out) {
        auto* target = reinterpret_cast<std::uint8_t*>(out);
        if (v.names == NameForm::Raw8)
            std::memcpy(target, bytes.data() + at, table::kNameSize);
        else
            CopyNameField(bytes.data() + at, table::kNameSize, target, table::kNameSize);
    };
    name(table::kGroupName, groupName);
    name(table::kDeviceName, deviceName);
    return kOk;
}

// The number of outputs sets the reply length: two settings make a frame of 9 bytes, one byte
// each. A nonzero byte is reported as 1.
int GetRadioCommSettings(const LoggerVariant& v, std::uint32_t serial, std::span<int* const> out) {
    for (int* p : out) Require(p != nullptr);
    const auto d = RunExchange(serial, Simple(command::kGetRadio, 7 + out.size()), v);
    for (std::size_t i = 0; i < out.size(); ++i) *out[i] = d[i] != 0 ? 1 : 0;
    return kOk;
}

// Just 1 switches a setting on; any other number, 2 for instance, is sent as 0.
int SetRadioCommSettings(const LoggerVariant& v, std::uint32_t serial, int a, int b) {
    const std::uint8_t data[2] = {static_cast<std::uint8_t>(a == 1 ? 1 : 0),
                                  static_cast<std::uint8_t>(b == 1 ? 1 : 0)};
    RunExchange(serial, Simple(command::kSetRadio, kAckReply, data), v);
    return kOk;
}

int RecStop(const LoggerVariant& v, std::uint32_t serial) {
    RunExchange(serial, Simple(command::kRecStop, kAckReply), v);
    return kOk;
}

int GetCurrent(const LoggerVariant& v, std::uint32_t serial, std::int16_t* out[6]) {
    for (int i = 0; i < 6; ++i) Require(out[i] != nullptr);
    const auto d = RunExchange(serial, Simple(command::kGetCurrent, kCurrentReply), v);
    // The third output (i = 2) takes reading 4, at data offset 8; the fifth takes reading 2, at
    // offset 4.
    for (std::size_t i = 0; i < 6; ++i) *out[i] = I16At(d, 2 * kCurrentOrder[i]);
    return kOk;
}

// With four channels, 1000 values are 250 records; with the KVX-835's three they are 333, the
// division dropping the value left over.
int GetRecNum(const LoggerVariant& v, std::uint32_t serial, std::uint16_t* count) {
    Require(count != nullptr);
    const auto d = RunExchange(serial, Simple(command::kGetRecNum, kRecNumReply), v);
    // The logger counts 16-bit values; a record holds one of each channel.
    *count = static_cast<std::uint16_t>(nq::le::get16(d, 0) / v.channels);
    return kOk;
}

// Uses the same reply as version 0, whose first word is the machine code.
int GetMacCode(const LoggerVariant& v, std::uint32_t serial, std::uint16_t* code) {
    Require(code != nullptr);
    const auto d = RunExchange(serial, Simple(command::kVersion, kVersion0Reply), v);
    *code = nq::le::get16(d, kMachineCodeAt);
    return kOk;
}

// The outputs for record 2 come before those for record 1 in the parameter list, for versions and
// words alike; keep to the names, not the positions, when changing a call.
int GetFirmVersion(const LoggerVariant& v, std::uint32_t serial, std::uint16_t* version0,
                   std::uint16_t* version2, std::uint16_t* version1, std::uint16_t* version3,
                   std::uint32_t* word2, std::uint32_t* word1, std::uint32_t* word3) {
    Require(version0 && version1 && version2 && version3 && word1 && word2 && word3);
    LoggerPort port;
    port.openFor(serial);
    // The first record is required: a failure here leaves the function, whereas one in the loop
    // below is absorbed.
    const auto first = Transact(port, Simple(command::kVersion, kVersion0Reply), v);
    std::uint16_t versions[4] = {nq::le::get16(first, kVersion0At), 0, 0, 0};
    std::uint32_t words[4] = {0, 0, 0, 0};
    // Older firmware answers only the first record; the others then read as zero.
    for (std::uint8_t sub = 1; sub <= 3; ++sub) {
        // The catch covers one record at a time, so a refused record 1 does not keep 2 and 3 from
        // being asked for. Both values are set after the reply has arrived, so a failed record
        // keeps its zeros.
        try {
            const auto d = Transact(port, Simple(command::kVersion, kVersionReply, {}, sub), v);
            versions[sub] = nq::le::get16(d, kVersionAt);
            words[sub] = nq::le::get32(d, kVersionWordAt);
        } catch (const LoggerError&) {
        }
    }
    port.close();
    *version0 = versions[0];
    *version1 = versions[1];
    *version2 = versions[2];
    *version3 = versions[3];
    *word1 = words[1];
    *word2 = words[2];
    *word3 = words[3];
    return kOk;
}

int SetUnit(const LoggerVariant& v, std::uint32_t serial, std::uint8_t unit) {
    Require(unit <= 1);
    const std::uint8_t data[1] = {unit};
    RunExchange(serial, Simple(command::kSetUnit, kAckReply, data), v);
    return kOk;
}

// Selections 0 to 6 are accepted, and selection 0 needs a nonzero mask. For 1 to 6 the mask goes
// out as given, zero included.
int SetDsp(const LoggerVariant& v, std::uint32_t serial, std::uint8_t selection,
           std::uint8_t mask) {
    Require(selection <= 6 && !(selection == 0 && mask == 0));
    const std::uint8_t data[2] = {selection, mask};
    RunExchange(serial, Simple(command::kSetDisplay, kAckReply, data), v);
    return kOk;
}

int GetBattery(const LoggerVariant& v, std::uint32_t serial, std::int16_t* out[4]) {
    for (int i = 0; i < 4; ++i) Require(out[i] != nullptr);
    const auto d = RunExchange(serial, Simple(command::kGetBattery, kBatteryReply), v);
    for (std::size_t i = 0; i < 4; ++i) *out[i] = I16At(d, 2 * i);
    return kOk;
}

// The byte is sent without a range check, so a caller that wants one makes it first, as
// SwitchLockLk32Ui does.
int SwitchLock(const LoggerVariant& v, std::uint32_t serial, std::uint8_t lock) {
    const std::uint8_t data[1] = {lock};
    RunExchange(serial, Simple(command::kSwitchLock, kAckReply, data), v);
    return kOk;
}

// The request refers to the packed table's bytes, so rec must stay alive until the exchange is
// over.
int SetRecTblRecStart(const LoggerVariant& v, std::uint32_t serial, std::span<const int, 22> a) {
    const NqLoggerRecTable rec = PackRecordingTable(a);
    RunExchange(serial, Simple(command::kRecStart, kAckReply, rec.bytes), v);
    return kOk;
}

// The caller's buffer needs room for the whole table, table::kSize bytes. It is filled after the
// third part has arrived, so a failure midway does not leave a partial table in it.
int GetRecTbl(const LoggerVariant& v, std::uint32_t serial, std::uint8_t* tableOut) {
    Require(tableOut != nullptr);
    LoggerPort port;
    port.openFor(serial);
    const auto bytes = ReadTable(port, v);
    port.close();
    std::memcpy(tableOut, bytes.data(), bytes.size());
    return kOk;
}

// Fewer than four names may be asked for, and the remaining fields of the reply are then ignored.
// Each buffer receives 16 bytes as they stand, with no terminator after a full field.
int GetChName(const LoggerVariant& v, std::uint32_t serial, std::span<char* const> names) {
    Require(names.size() <= kChNameFields);
    for (char* p : names) Require(p != nullptr);
    const auto d = RunExchange(serial, Simple(command::kGetChName, kChNameReply), v);
    for (std::size_t i = 0; i < names.size(); ++i)
        std::memcpy(names[i], d.data() + i * kChannelNameSize, kChannelNameSize);
    return kOk;
}

// Channels without a name in the span are sent as zero fields. An empty name is allowed and also
// clears its field.
int SetChName(const LoggerVariant& v, std::uint32_t serial, std::span<const char* const> names) {
    Require(names.size() <= kChNameFields);
    std::uint8_t data[kChNameFields * kChannelNameSize] = {};
    for (std::size_t i = 0; i < names.size(); ++i) {
        Require(names[i] != nullptr);
        // The limit of 17 tells a name of 16 bytes, which fits, from a longer one, which is
        // refused, without reading further than that.
        const std::size_t length = ::strnlen(names[i], kChannelNameSize + 1);
        Require(length <= kChannelNameSize);
        // A name of 16 bytes fills its field and goes without terminator.
        std::memcpy(data + i * kChannelNameSize, names[i], length);
    }
    RunExchange(serial, Simple(command::kSetChName, kAckReply, data), v);
    return kOk;
}

// The reply starts with a 32-bit value, and the 16-bit values follow at offsets 4, 6, 8 and 10,
// which is why four at most can be asked for.
int GetCalibration(const LoggerVariant& v, std::uint32_t serial, std::uint8_t sensor,
                   std::uint32_t* v0, std::span<std::int16_t* const> values) {
    Require(v0 != nullptr && values.size() <= 4);
    for (std::int16_t* p : values) Require(p != nullptr);
    const auto d =
        RunExchange(serial, Simple(command::kGetCalibration, kCalibrationReply, {}, sensor), v);
    LinkPause(kSettleAfterSensor);
    *v0 = nq::le::get32(d, 0);
    for (std::size_t i = 0; i < values.size(); ++i) *values[i] = I16At(d, 4 + 2 * i);
    return kOk;
}

int SetCalibration(const LoggerVariant& v, std::uint32_t serial, std::uint8_t sensor, int v0,
                   std::span<const int> values) {
    Require(values.size() <= 4);
    // A u32, then the 16-bit values; a sensor with fewer values leaves the rest zero.
    std::uint8_t data[kCalibrationSize] = {};
    nq::le::put32(data, 0, static_cast<std::uint32_t>(v0));
    // The cast keeps the low 16 bits, so -5 travels as 0xFFFB and GetCalibration reads it back as
    // -5.
    for (std::size_t i = 0; i < values.size(); ++i)
        nq::le::put16(data, 4 + 2 * i, static_cast<std::uint16_t>(values[i]));
    Exchange e = Simple(command::kSetCalibration, kAckReply, data, sensor);
    // Set after Simple, which leaves the idle time at its default, too short for a command that
    // writes to a sensor's memory.
    e.idleMs = kSensorWriteIdleMs;
    RunExchange(serial, e, v);
    LinkPause(kSettleAfterSensor);
    return kOk;
}

// The caller's buffer needs room for kHistorySize bytes and is written once the whole reply has
// arrived.
int GetHistory(const LoggerVariant& v, std::uint32_t serial, std::uint8_t sensor,
               std::uint8_t* history) {
    Require(history != nullptr);
    Exchange e = Simple(command::kGetHistory, kHistoryReply, {}, sensor);
    // The history of sensor 2 (illuminance and UV, the KVX-835's CO2) is read at once after the
    // request, as it always has been.
    e.pauseBeforeRead = sensor != kSensorIU;
    const auto d = RunExchange(serial, e, v);
    std::memcpy(history, d.data(), kHistorySize);
    return kOk;
}

int SetHistory(const LoggerVariant& v, std::uint32_t serial, std::uint8_t sensor,
               const std::uint8_t* history) {
    Require(history != nullptr);
    // The span takes kHistorySize bytes from the pointer, so the caller must supply a full record;
    // its length cannot be checked here.
    Exchange e = Simple(command::kSetHistory, kAckReply, std::span(history, kHistorySize), sensor);
    // The wait depends on the build: 3000 ms for the KVX-835, 10000 ms for the other two.
    e.idleMs = v.historyWriteIdleMs;
    RunExchange(serial, e, v);
    LinkPause(kSettleAfterSensor);
    return kOk;
}

// The data holds the group name at 0, the device name at 8 and one byte each at 16 and 17. The
// names are copied as they stand, 8 bytes each, so a full one has no terminator.
int GetComInfo(const LoggerVariant& v, std::uint32_t serial, char* groupName, char* deviceName,
               std::uint8_t* a, std::uint8_t* b) {
    Require(groupName && deviceName && a && b);
    const auto d = RunExchange(serial, Simple(command::kGetComInfo, kComInfoReply), v);
    std::memcpy(groupName, d.data() + kComInfoGroupAt, table::kNameSize);
    std::memcpy(deviceName, d.data() + kComInfoNameAt, table::kNameSize);
    *a = d[kComInfoAAt];
    *b = d[kComInfoBAt];
    return kOk;
}

// The two names are treated differently: a device name must have 1 to 8 bytes or the call is
// refused, while a group name may be empty and is cut to its field when longer.
int SetComInfo(const LoggerVariant& v, std::uint32_t serial, const char* groupName,
               const char* deviceName, std::uint8_t a, std::uint8_t b) {
    Require(groupName && deviceName);
    const std::size_t nameLength = ::strnlen(deviceName, table::kNameSize + 1);
    Require(nameLength >= 1 && nameLength <= table::kNameSize);
    std::uint8_t data[kComInfoSize] = {};
    // The length is capped at 8 before the copy, and CopyNameField then drops a double-byte
    // character whose first half is the eighth byte, leaving a zero there.
    CopyNameField(reinterpret_cast<const std::uint8_t*>(groupName),
                  ::strnlen(groupName, table::kNameSize), data + kComInfoGroupAt, table::kNameSize);
    CopyNameField(reinterpret_cast<const std::uint8_t*>(deviceName), nameLength,
                  data + kComInfoNameAt, table::kNameSize);
    data[kComInfoAAt] = a;
    data[kComInfoBAt] = b;
    Exchange e = Simple(command::kSetComInfo, kAckReply, data);
    // Storing these settings gets its own idle time, shorter than that for the sensors' memories.
    e.idleMs = kComInfoIdleMs;
    RunExchange(serial, e, v);
    return kOk;
}

}  // namespace nq::logger
