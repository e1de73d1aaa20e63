#pragma once
// What the simulated collector keeps and answers for the commands beyond its data sets: the
// older loggers' recording, header, memo and download commands, the K8i/K88i settings, the
// unit lists and tables, the clock and the monitor outputs.
//
// Replies (data lengths in bytes; "two-stage" replies announce their own length, and the host
// reads them without knowing it in advance):
//   0x30 0x31 0x32  recording start, start with value, stop: 4         (recording on/off)
//   0x33            current reading: `current` (2 bytes, or as set)
//   0x34            byte count of `records`: 2
//   0x35            machine code, two-stage: `machineCode`
//   0x36  0xB3      machine name, serial number, two-stage
//   0x37 0x38 0x3E 0x3F 0x50 0x7E 0xE0 0xE1 0xD0 0x26 0x27 0x60 0x64 0x65 0x69 0x70 0x9A: 4
//   0x3D            recording start with a 64-byte header: 4         (header kept, recording)
//   0x40 0x44       download preparation (request data 0-1: the count wanted, 0 for all): the
//                   64-byte header, its bytes 62-63 the byte count of `records`; the download
//                   of that many bytes starts before its first block
//   0x41 0x45       blocks of `records` (sub 0x06 next, 0x15 again), 1024 bytes, the last fewer;
//                   0x41 carries the block number in its status byte (0x06 in the event form)
//   0x52 0x54       header byte / whole header written: 4; status 0x09 while recording
//   0x53            header byte: 2;  0x55 header: 64
//   0x58 0x59 0x6B 0x6C  memo, application memo: written (4) and read (64)
//   0x5A..0x5D      user memo byte and whole, two-stage
//   0x74..0x78 0x87 security id, IrDA, EEPROM, two-stage (0x76 refuses a wrong id)
//   0x79..0x7C 0x7F 0xC4 adjustment, its history by sub, sensor, sensor reset: two-stage
//   0x6E 0x6F       groups, units of a group: two-stage, entries of 9 bytes (number, name)
//   0x23            all units deleted (request data 26 04), after `eraseTime`: 4
//   0x67            radio channels, two-stage: `channels`
//   0xD2 0xD3       table byte written / read (address d0): 4, data byte 0 the byte
//   0x81            monitor readings of a channel pair: 64 (two readings of 32); status 0x1F
//                   for a pair it does not have
//   0x12            recording start of the 0x11 family in four parts of 16 (sub 0..3): 4
//   0x13 0x14 0x15  trend template (two-stage), template unit (4), machine code (4)
#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "nqsim/LoggerFrameCodec.h"

namespace nqsim {

// A reply and the pause before it (the device at work between replies of one request).
struct CollectorReply {
    LoggerMessage message;
    std::chrono::milliseconds pauseBefore{0};
};

struct CollectorUnitEntry {
    std::uint8_t group = 0;
    std::uint8_t unit = 0;
    std::array<std::uint8_t, 8> name{};
};

struct CollectorLoggerState {
    std::array<std::uint8_t, 64> header{};  // the older loggers' 64-byte header
    std::vector<std::uint8_t> records;      // what their download serves
    bool recording = false;
    bool eventBlocks = false;              // 0x41 answers in the two-stage event form
    std::optional<std::size_t> lastBlock;  // of the download under way
    std::size_t downloadCount = 0;         // its bytes
    std::vector<std::uint8_t> current{0x34, 0x12};
    std::vector<std::uint8_t> machineCode{0x78, 0x04, 0x12, 0x01, 0x03, 0x00};
    std::string machineName = "KVX844DC";
    std::vector<std::uint8_t> serialNumber{0xAB, 0x12, 0x54, 0x00};
    std::uint8_t unit = 0;
    std::uint8_t displaySensor = 0;
    std::uint8_t speed = 0;
    std::uint32_t armTime = 3600;
    std::array<std::uint8_t, 64> memo{};
    std::array<std::uint8_t, 64> userMemo{};
    std::array<std::uint8_t, 64> applicationMemo{};
    std::array<std::uint8_t, 64> eeprom{};
    std::uint32_t securityId = 0x00002468;
    std::uint8_t irda = 0;
    std::array<std::uint8_t, 12> adjustment{};
    std::map<std::uint8_t, std::array<std::uint8_t, 40>> adjustmentHistory;
    std::uint8_t sensorChannel = 0;
    std::uint8_t sensor = 0;
    std::vector<std::uint8_t> trendTemplate{0, 0, 0, 0, 0x05, 0x01};
    std::uint8_t templateUnit = 0x0E;
    std::array<std::uint8_t, 64> commonStart{};  // the 0x11 family's start block
    std::array<std::uint8_t, 256> table{};       // 0xD2/0xD3
    std::map<std::uint8_t, std::array<std::uint8_t, 8>> groups;
    std::vector<CollectorUnitEntry> units;
    std::vector<std::uint8_t> channels = std::vector<std::uint8_t>(15, 0);
    std::vector<std::uint8_t> clock;  // the last 0x69 request's data
    std::array<std::uint8_t, 3> monitorState{};
    std::array<std::uint8_t, 2> monitorOut{};
    std::vector<std::array<std::uint8_t, 32>> monitorReadings;  // two per channel pair
    std::uint8_t checkMode = 0;
    std::uint8_t power = 0;
    std::chrono::milliseconds eraseTime{0};  // before the delete-all answers

    // Two groups of two units, readings of two channel pairs, a 128-byte recording.
    static CollectorLoggerState Sample();
};

// The reply to a command of the catalogue, or nullopt when it is none of them.
std::optional<std::vector<CollectorReply>> AnswerLoggerCommand(CollectorLoggerState& state,
                                                               const LoggerMessage& request);

// Whether the collector knows the command (any of its protocol, data sets and radio included):
// a 0x01 followed by one of these starts a request, anything else after it was a break byte.
bool CollectorKnowsCommand(std::uint8_t command);

}  // namespace nqsim
