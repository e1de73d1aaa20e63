/*
 * Answers logger commands from one CollectorLoggerState, which the commands read and change.
 * AnswerLoggerCommand picks a case by the command byte, checks lengths or key bytes where the case
 * asks for them, and returns the replies. A download takes two steps: 0x40 or 0x44 fixes the byte
 * count and forgets the last block, then 0x41 or 0x45 fetches block after block. Sample builds a
 * filled starting state, and CollectorKnowsCommand tells which command bytes are known, including
 * some the switch has no case for.
 */
#include "nqsim/CollectorCatalogue.h"

#include <algorithm>
#include <cstring>

#include "nq/bytes.h"

namespace nqsim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Replies = std::vector<CollectorReply>;

constexpr std::uint8_t kBusyRecording = kLoggerBusyRecording;  // 0x09
constexpr std::uint8_t kNoChannel = 0x1F;
constexpr std::uint8_t kBlockNext = 0x06;
constexpr std::uint8_t kBlockAgain = 0x15;
constexpr std::size_t kBlockSize = 1024;
constexpr std::uint8_t kIrDARead = 0x80;
// Command 0x23 looks for these two at data bytes 0 and 1, command 0x70 at bytes 2 and 3.
constexpr std::uint8_t kGuard[2] = {0x26, 0x04};
constexpr std::uint8_t kInitSensorKey[4] = {0x00, 0x04, 0x07, 0x05};

// Without further arguments this is the plain "done" answer: four zero bytes and the ack status.
Replies one(std::uint8_t command, Bytes data = {0, 0, 0, 0}, std::uint8_t status = kLoggerAck) {
    return {{LoggerMessage{command, status, std::move(data)}}};
}
Replies refused(std::uint8_t command) {
    return one(command, {}, kLoggerNak);
}

// A byte past the end reads as 0, so the cases can take short requests without a length check:
// 0x37 with no data sets unit 0.
std::uint8_t at(const LoggerMessage& m, std::size_t i) {
    return i < m.data.size() ? m.data[i] : 0;
}
// Low byte first: data 78 56 34 12 gives 0x12345678. Missing bytes count as 0.
std::uint32_t u32At(const LoggerMessage& m, std::size_t i) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v |= std::uint32_t{at(m, i + k)} << (8 * k);
    return v;
}

template <std::size_t N>
Bytes bytesOf(const std::array<std::uint8_t, N>& a) {
    return {a.begin(), a.end()};
}

// The request's data into a fixed block; a request of another length is refused.
template <std::size_t N>
bool take(const LoggerMessage& m, std::array<std::uint8_t, N>& into) {
    // The length is checked before copying, so a refused request leaves the stored block as it
    // was.
    if (m.data.size() != N) return false;
    std::copy(m.data.begin(), m.data.end(), into.begin());
    return true;
}

// A block of the older loggers' download.
Replies block(CollectorLoggerState& s, const LoggerMessage& m) {
    std::size_t index = 0;
    // "Next" gives block 0 when no block has gone out since the download began, otherwise the one
    // after the last sent; "again" repeats the last one, or gives block 0 if there is none.
    if (m.sub == kBlockNext)
        index = s.lastBlock ? *s.lastBlock + 1 : 0;
    else if (m.sub == kBlockAgain)
        index = s.lastBlock.value_or(0);
    else
        return refused(m.command);
    // The count was set when the download began; capping it again keeps the range below inside the
    // records should they have shrunk since.
    const std::size_t size = std::min(s.downloadCount, s.records.size());
    const std::size_t from = index * kBlockSize;
    // With 2100 bytes the blocks hold 1024, 1024 and 52; index 3 would start at 3072 and is
    // refused. This comes before lastBlock is set, so "again" still repeats block 2 afterwards.
    if (from >= size) return refused(m.command);
    const std::size_t to = std::min(size, from + kBlockSize);
    s.lastBlock = index;
    // A 0x41 reply carries the low byte of the block index in place of the ack status (block 256
    // gives 0), unless eventBlocks is set. A 0x45 reply carries the ack.
    const bool numbered = m.command == 0x41 && !s.eventBlocks;
    return one(m.command,
               Bytes(s.records.begin() + static_cast<std::ptrdiff_t>(from),
                     s.records.begin() + static_cast<std::ptrdiff_t>(to)),
               numbered ? static_cast<std::uint8_t>(index & 0xFF) : kLoggerAck);
}

// Nine bytes a group, the number and then the name, in ascending order of number because the map
// is sorted.
Bytes listOf(const std::map<std::uint8_t, std::array<std::uint8_t, 8>>& groups) {
    Bytes out;
    for (const auto& [number, name] : groups) {
        out.push_back(number);
        out.insert(out.end(), name.begin(), name.end());
    }
    return out;
}

// Nine bytes a unit, in stored order. A group without units gives empty data, which the caller
// still sends with an ack.
Bytes unitsOf(const std::vector<CollectorUnitEntry>& units, std::uint8_t group) {
    Bytes out;
    for (const CollectorUnitEntry& u : units) {
        if (u.group != group) continue;
        out.push_back(u.unit);
        out.insert(out.end(), u.name.begin(), u.name.end());
    }
    return out;
}

// Longer texts are cut at 8 bytes and shorter ones padded with zeros, so "Freezer" ends in one
// zero and an 8-letter name has no terminator.
std::array<std::uint8_t, 8> name8(const char* text) {
    std::array<std::uint8_t, 8> n{};
    std::memcpy(n.data(), text, std::min<std::size_t>(8, std::strlen(text)));
    return n;
}

}  // namespace

CollectorLoggerState CollectorLoggerState::Sample() {
    CollectorLoggerState s;
    // A header as the older loggers keep it: id, names, the start time text, settings.
    s.header[0] = 0x01;
    s.header[1] = 0x00;
    std::memcpy(&s.header[2], "GROUP-01", 8);
    std::memcpy(&s.header[10], "UNIT-A01", 8);
    std::memcpy(&s.header[18], "20240501090000", 14);
    for (std::size_t i = 32; i < 58; ++i) s.header[i] = static_cast<std::uint8_t>(i);
    s.header[58] = 0x10;
    s.header[59] = 0x0E;
    // The values wrap at 256 (i = 37 gives 259, stored as 3). 2100 is no multiple of the block
    // size, so a full download ends in a short block.
    for (std::size_t i = 0; i < 2100; ++i) s.records.push_back(static_cast<std::uint8_t>(i * 7));
    for (std::size_t i = 0; i < s.eeprom.size(); ++i)
        s.eeprom[i] = static_cast<std::uint8_t>(3 * i);
    s.table[0x2D] = 0x08;
    s.groups = {{1, name8("Office")}, {2, name8("Store")}};
    s.units = {{1, 1, name8("Desk")}, {1, 3, name8("Window")}, {2, 1, name8("Freezer")}};
    // Four readings make the two pairs that 0x81 can ask for. Reading r counts up from 0x40 * r,
    // so the last runs from 0xC0 to 0xDF.
    for (int r = 0; r < 4; ++r) {
        std::array<std::uint8_t, 32> reading{};
        for (std::size_t i = 0; i < reading.size(); ++i)
            reading[i] = static_cast<std::uint8_t>(0x40 * r + i);
        s.monitorReadings.push_back(reading);
    }
    return s;
}

std::optional<std::vector<CollectorReply>> AnswerLoggerCommand(CollectorLoggerState& s,
                                                               const LoggerMessage& m) {
    const std::uint8_t c = m.command;
    switch (c) {
        case 0x30:
        case 0x31:
            s.recording = true;
            return one(c);
        case 0x32:
            s.recording = false;
            return one(c);
        case 0x33:
            return one(c, s.current);
        case 0x34:
            // Low byte first: 2100 is 0x0834 and goes out as 34 08.
            return one(c, {static_cast<std::uint8_t>(s.records.size() & 0xFF),
                           static_cast<std::uint8_t>(s.records.size() >> 8)});
        case 0x35:
            return one(c, s.machineCode);
        case 0x36:
            return one(c, Bytes(s.machineName.begin(), s.machineName.end()));
        case 0xB3:
            return one(c, s.serialNumber);
        case 0x37:
            s.unit = at(m, 0);
            return one(c);
        case 0x38:
            s.displaySensor = at(m, 0);
            return one(c);
        case 0x3D:
            // This replaces the whole header even during a recording, unlike 0x54. A wrong length
            // is refused before the recording flag is touched.
            if (!take(m, s.header)) return refused(c);
            s.recording = true;
            return one(c);
        case 0x3E:
        case 0x3F:
        case 0x50:
        case 0xD0:
            // These four are acknowledged without changing any state.
            return one(c);
        case 0x40:
        case 0x44: {
            // The size goes into a copy, so the stored header that 0x55 returns keeps its own
            // bytes at 62.
            std::array<std::uint8_t, 64> h = s.header;
            nq::le::put16(h, 62, static_cast<std::uint16_t>(s.records.size()));
            // The wanted count comes low byte first: 00 04 asks for 1024 bytes. Zero means all
            // records, and a larger count than there is falls back to all.
            const std::size_t wanted = at(m, 0) | std::size_t{at(m, 1)} << 8;
            s.downloadCount = wanted == 0 ? s.records.size() : std::min(wanted, s.records.size());
            // Makes the first "next" after this start at block 0.
            s.lastBlock.reset();
            return one(c, bytesOf(h));
        }
        case 0x41:
        case 0x45:
            return block(s, m);
        case 0x52:
            // Single-byte and whole-header writes wait until 0x32 ends the recording; the busy
            // status tells this apart from a refusal.
            if (s.recording) return one(c, {0, 0, 0, 0}, kBusyRecording);
            if (at(m, 0) >= s.header.size()) return refused(c);
            // Byte 0 is the position and byte 2 the value; byte 1 is not looked at. Command 0x5A
            // lays out its request the same way.
            s.header[at(m, 0)] = at(m, 2);
            return one(c);
        case 0x53:
            if (at(m, 0) >= s.header.size()) return refused(c);
            return one(c, {s.header[at(m, 0)], 0});
        case 0x54:
            if (s.recording) return one(c, {0, 0, 0, 0}, kBusyRecording);
            if (!take(m, s.header)) return refused(c);
            return one(c);
        case 0x55:
            return one(c, bytesOf(s.header));
        case 0x58:
            return take(m, s.memo) ? one(c) : refused(c);
        case 0x59:
            return one(c, bytesOf(s.memo));
        case 0x6B:
            return take(m, s.applicationMemo) ? one(c) : refused(c);
        case 0x6C:
            return one(c, bytesOf(s.applicationMemo));
        case 0x5A:
            if (at(m, 0) >= s.userMemo.size()) return refused(c);
            s.userMemo[at(m, 0)] = at(m, 2);
            return one(c);
        case 0x5B:
            if (at(m, 0) >= s.userMemo.size()) return refused(c);
            return one(c, {s.userMemo[at(m, 0)]});
        case 0x5C:
            return take(m, s.userMemo) ? one(c) : refused(c);
        case 0x5D:
            return one(c, bytesOf(s.userMemo));
        case 0x74:
            // The reply holds the low 16 bits, while 0x75 stores and 0x76 compares all 32.
            return one(c, {static_cast<std::uint8_t>(s.securityId & 0xFF),
                           static_cast<std::uint8_t>((s.securityId >> 8) & 0xFF)});
        case 0x75:
            s.securityId = u32At(m, 0);
            return one(c);
        case 0x76:
            return u32At(m, 0) == s.securityId ? one(c) : refused(c);
        case 0x77:
            // 0x80 asks for the setting without changing it; any other value is stored first. Both
            // are answered with the value now held.
            if (at(m, 0) != kIrDARead) s.irda = at(m, 0);
            return one(c, {s.irda});
        case 0x78:
            return one(c, bytesOf(s.eeprom));
        case 0x87:
            return one(c, {0x01});
        case 0x79:
            return take(m, s.adjustment) ? one(c) : refused(c);
        case 0x7A:
            return one(c, bytesOf(s.adjustment));
        case 0x7B:
            // The message's sub byte, not its data, picks the history block, here and in 0x7C.
            return take(m, s.adjustmentHistory[m.sub]) ? one(c) : refused(c);
        case 0x7C:
            return one(c, bytesOf(s.adjustmentHistory[m.sub]));
        case 0x7E:
            s.sensorChannel = at(m, 0);
            s.sensor = at(m, 1);
            return one(c);
        case 0x7F:
            return one(c, {0, 0, s.sensorChannel, s.sensor});
        case 0xC4:
            // The whole data must equal the key, so extra or missing bytes are refused too.
            if (m.data != Bytes(std::begin(kInitSensorKey), std::end(kInitSensorKey)))
                return refused(c);
            s.sensor = 0;
            return one(c);
        case 0xE0:
            s.speed = at(m, 0);
            return one(c);
        case 0xE1:
            s.armTime = 0;
            return one(c);
        case 0xE2:
            return one(
                c, {static_cast<std::uint8_t>(s.armTime), static_cast<std::uint8_t>(s.armTime >> 8),
                    static_cast<std::uint8_t>(s.armTime >> 16),
                    static_cast<std::uint8_t>(s.armTime >> 24)});
        case 0x6E:
            return one(c, listOf(s.groups));
        case 0x6F:
            return one(c, unitsOf(s.units, at(m, 0)));
        case 0x23:
            // The guard bytes are checked before anything is cleared, as this drops all groups and
            // units.
            if (at(m, 0) != kGuard[0] || at(m, 1) != kGuard[1]) return refused(c);
            s.groups.clear();
            s.units.clear();
            // The reply is built by hand because it carries eraseTime beside the message, which
            // one() does not set.
            return {{{LoggerMessage{c, kLoggerAck, {0, 0, 0, 0}}, s.eraseTime}}};
        case 0x60: {
            // Group number, unit number and two 8-byte names fill 18 bytes; the 19th is required
            // but not read. A group number already in use takes the new name.
            if (m.data.size() != 19) return refused(c);
            std::array<std::uint8_t, 8> group{}, unit{};
            std::copy_n(m.data.begin() + 2, 8, group.begin());
            std::copy_n(m.data.begin() + 10, 8, unit.begin());
            s.groups[at(m, 0)] = group;
            s.units.push_back({at(m, 0), at(m, 1), unit});
            return one(c);
        }
        case 0x65:
            // The units go with their group, so none is left pointing at a missing one. An unknown
            // number is acknowledged as well.
            s.groups.erase(at(m, 0));
            std::erase_if(s.units,
                          [&](const CollectorUnitEntry& u) { return u.group == at(m, 0); });
            return one(c);
        case 0x64:
            // The group stays, even when its last unit is removed.
            std::erase_if(s.units, [&](const CollectorUnitEntry& u) {
                return u.group == at(m, 0) && u.unit == at(m, 1);
            });
            return one(c);
        case 0x67:
            return one(c, s.channels);
        case 0x69:
            // Both lengths are kept as sent, without reading the time out of them.
            if (m.data.size() != 8 && m.data.size() != 12) return refused(c);
            s.clock = m.data;
            return one(c);
        case 0x70:
            if (at(m, 2) != kGuard[0] || at(m, 3) != kGuard[1]) return refused(c);
            s.checkMode = at(m, 0);
            return one(c);
        case 0x9A:
            s.power = at(m, 0);
            return one(c);
        case 0x26:
            s.monitorOut = {at(m, 0), at(m, 1)};
            return one(c);
        case 0x27:
            s.monitorState = {at(m, 0), at(m, 1), at(m, 2)};
            return one(c);
        case 0xD2:
            // The reply reads the entry back after the write, in the same form as 0xD3.
            s.table[at(m, 0)] = at(m, 1);
            return one(c, {s.table[at(m, 0)], 0, 0, 0});
        case 0xD3:
            return one(c, {s.table[at(m, 0)], 0, 0, 0});
        case 0x81: {
            const std::size_t pair = at(m, 0);
            // Pair p needs readings 2p and 2p + 1. With four readings pair 1 uses 2 and 3, while
            // pair 2 would need 5 and gets 64 zero bytes with the no-channel status instead of a
            // refusal.
            if (2 * pair + 1 >= s.monitorReadings.size()) return one(c, Bytes(64, 0), kNoChannel);
            Bytes data = bytesOf(s.monitorReadings[2 * pair]);
            const Bytes second = bytesOf(s.monitorReadings[2 * pair + 1]);
            data.insert(data.end(), second.begin(), second.end());
            return one(c, std::move(data));
        }
        case 0x12: {
            // The block arrives in 16-byte parts, with sub 0 to 3 giving the place: part 2 lands
            // at byte 32. Part 3 also starts the recording.
            if (m.sub > 3 || m.data.size() != 16) return refused(c);
            std::copy(m.data.begin(), m.data.end(), s.commonStart.begin() + 16 * m.sub);
            if (m.sub == 3) s.recording = true;
            return one(c);
        }
        case 0x13:
            return at(m, 0) == 1 ? one(c, s.trendTemplate) : refused(c);
        case 0x14:
            s.templateUnit = at(m, 0);
            return one(c, {s.templateUnit, 0, 0, 0});
        case 0x15:
            return one(c, {0, 0, s.machineCode[0], s.machineCode[1]});
        default:
            // No value means the command has no case here, which the caller can tell from a
            // refusal, since that is a reply.
            return std::nullopt;
    }
}

// Each command byte in the switch above is listed as well, so a new case there needs its byte
// added here, or this answers false for it.
bool CollectorKnowsCommand(std::uint8_t c) {
    static constexpr std::uint8_t kKnown[] = {
        // data sets and the 0x11 family
        0x11, 0x12, 0x13, 0x14, 0x15, 0x1E, 0x20, 0x21, 0x25, 0x63, 0x68, 0x6A,
        // radio
        0x24, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
        // older loggers, units, tables, monitor
        0x23, 0x26, 0x27, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x3D, 0x3E, 0x3F,
        0x40, 0x41, 0x44, 0x45, 0x50, 0x52, 0x53, 0x54, 0x55, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D,
        0x60, 0x64, 0x65, 0x67, 0x69, 0x6B, 0x6C, 0x6E, 0x6F, 0x70, 0x74, 0x75, 0x76, 0x77, 0x78,
        0x79, 0x7A, 0x7B, 0x7C, 0x7E, 0x7F, 0x81, 0x87, 0x9A, 0xB3, 0xC4, 0xD0, 0xD2, 0xD3, 0xE0,
        0xE1, 0xE2};
    return std::find(std::begin(kKnown), std::end(kKnown), c) != std::end(kKnown);
}

}  // namespace nqsim
