#pragma once
// What the two verifying settings commands (CmdEISETValid, CmdEWSTWValid) share: they write a
// remote unit's 64-byte settings block and read it back through the base unit, and re-read for
// up to 10 s while a unit that applies a change late has not yet taken it over.
//
// Settings-block bytes used here (the block's layout belongs to the parameter model):
//   16      the temperature unit: the setting such a unit takes over late
//   30      bit 4 (0x10): the block changes the temperature unit
//   36-39   the unit's serial number, little-endian (bits 17-23 the model letter)
//   62      the KVX-848 input module; 161 (thermocouple) and 162 (Pt) apply changes late
#include <cstdint>
#include <functional>

#include "CmdBase.h"
#include "TFrame.h"

// Judgement value (and minor number) of a unit that never confirmed its new block.
inline constexpr std::uint16_t kCmdVerifyNotConfirmed = 2000;

// The waits of a verifying command. The product keeps these values; tests shorten them.
struct CmdVerifyTimings {
    int pollIntervalMs = 2000;            // between the runner's polling rounds
    std::uint32_t limitMs = 10000;        // re-reads stop once more than this has passed
    std::function<std::uint32_t()> tick;  // millisecond tick; empty: CmdTickCount
};

std::uint32_t CmdVerifyTick(const CmdVerifyTimings& timings);
// Whether more than limitMs have passed since startTick (the tick wraps).
bool CmdVerifyLimitPassed(const CmdVerifyTimings& timings, std::uint32_t startTick);

// What a re-read's request build returns once the unit had its time: the runner then fails the
// command in its polling step.
inline constexpr int kCmdVerifyGaveUp = -1;
// Before a re-read: true, with the command's STATUS numbers set to 0 and
// kCmdVerifyNotConfirmed and no request, once the limit has passed since startTick.
bool CmdVerifyGiveUp(CmdBase& cmd, const CmdVerifyTimings& timings, std::uint32_t startTick,
                     TFrameBytes& request);

// Whether the written block changes a setting that some units apply late (bit 4 of byte 30).
bool SettingsBlockChangesLateSetting(const TFrameBytes& written);

// Whether a read-back block calls for another read: the unit is a KVX-848 with a thermocouple
// or Pt module, the written block changed the late setting and the unit does not show it yet.
// Blocks that are not whole never do.
bool SettingsBlockNeedsReRead(const TFrameBytes& written, const TFrameBytes& readBack);
