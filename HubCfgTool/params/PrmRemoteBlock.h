#pragma once
// A remote unit's 64-byte settings block (RemoteBlockLayout.h) read into its PrmRemote and built
// from one, for every model family; and the USB loggers' 192-byte NqLoggerTable read into a
// PrmRemote (PrmRemoteLoggerInfo.h takes the table record itself).
//
// Readers set only the fields they name; everything else in the record keeps its value. They
// refuse a block of the wrong size and a missing record, and the KVX-848 reader a serial of
// another model; nothing else in a block is checked.
//
// Builders stamp the block with the current time (recording start and delay). Every builder
// takes the instant it counts as now, so that a block can be rebuilt byte for byte; callers
// leave it at its default. The previous record, when given, decides the block's changed or
// unchanged flags, which let the unit keep what did not change (its recording goes on when the
// recording settings are the same).
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "params/PrmBase.h"
#include "params/PrmRemote.h"

using SettingsBlock = std::vector<std::uint8_t>;

inline constexpr std::size_t kLoggerTableSize = 192;
using LoggerTableBytes = std::span<const std::uint8_t, kLoggerTableSize>;

// Results of the readers.
enum : int {
    kBlockRead = 0,
    kBlockWrongSize = -1,  // the block is not 64 bytes
    kBlockNoRecord = -2,
    kBlockNotKVX848 = -3,  // PrmRemoteFromKVX848Block: the serial in the block is of another model
    kTableNoRecord = -1,   // the logger-table readers
};

// Results of the builders besides 0.
enum : int {
    kBlockUnsupported = -30,   // no remote unit of a supported model
    kBlockNoRouteB = -1,       // layout B: the unit's relay route cannot be built
    kBlockFailed = -1,         // KVX-848: its block could not be built
    kBlockNoRoute = -2,        // layout A and the KVX-848
    kBlockNoRouteLogger = 10,  // KVX-832 and KVX-835
};

// Seconds since 1970 now: the builders' default.
inline std::int64_t SettingsBlockNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Layouts A and B (the KVX-847 family).
int PrmRemoteFromUnitBlock(const SettingsBlock& block, PrmRemote* out);
// The KVX-848 family; the record also keeps the whole block as its raw block.
int PrmRemoteFromKVX848Block(const SettingsBlock& block, PrmRemote* out);
// The loggers' settings table; kTableNoRecord without a record.
int PrmRemoteFromKVX832Table(LoggerTableBytes table, PrmRemote* out);
int PrmRemoteFromKVX835Table(LoggerTableBytes table, PrmRemote* out);

// Whether the block is a KVX848B-Lx's: a voltage module of the Bluetooth KVX-848 whose Lx
// bytes 27 and 28 hold a valid setting.
bool IsLxBlock(std::span<const std::uint8_t> block);

// The bytes every built block carries, for record r. 0.
int BuildBaseSettingsBlock(const PrmRemote& r, SettingsBlock& block,
                           std::int64_t now = SettingsBlockNow());
// A KVX-848 block: the base block in the family's short time forms, with the module settings
// and the changed flags against old (nullptr: none). 0.
int BuildKVX848Block(const PrmRemote& r, const PrmRemote* old, SettingsBlock& block,
                     std::int64_t now = SettingsBlockNow());

// The unit's recording start: the radio needs 2 s per hop of its relay route and 13 s besides
// to get the block there. False when the route cannot be built.
bool ComputeRecordingStart(const PrmBase& base, const PrmRemote& r, std::int64_t& start,
                           std::uint32_t& delay, std::int64_t now = SettingsBlockNow());

// The family steps of BuildRemoteSettingsBlock; results as there.
int BuildOneChannelBlock(const PrmBase& base, const PrmRemote& r, const PrmRemote* old,
                         SettingsBlock& block, std::int64_t now = SettingsBlockNow());
int BuildTwoChannelBlock(const PrmBase& base, const PrmRemote& r, const PrmRemote* old,
                         SettingsBlock& block, std::int64_t now = SettingsBlockNow());
int BuildKVX832Block(const PrmBase& base, const PrmRemote& r, const PrmRemote* old,
                     SettingsBlock& block, std::int64_t now = SettingsBlockNow());
int BuildKVX835Block(const PrmBase& base, const PrmRemote& r, const PrmRemote* old,
                     SettingsBlock& block, std::int64_t now = SettingsBlockNow());

// The recording-start block of r by its model letter: 0, kBlockUnsupported, or the family's
// no-route code (layout A and KVX-848 kBlockNoRoute, layout B kBlockNoRouteB, the loggers
// kBlockNoRouteLogger). Letters 'Q' with the variant flag and every base-unit letter are
// refused; 'c' with the flag is a two-channel unit like the others.
int BuildRemoteSettingsBlock(const PrmBase& base, const PrmRemote& r, const PrmRemote* old,
                             SettingsBlock& block, std::int64_t now = SettingsBlockNow());
