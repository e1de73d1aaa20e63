/*
 * Decides whether a written settings block must be read back once more and when to stop trying.
 * The block tests compare the written bytes with those read back, while the time tests measure
 * from the caller's start tick.
 */
#include "CmdVerify.h"

#include "CmdRunner.h"
#include "nq/bytes.h"

namespace {

constexpr std::size_t kBlockSize = 64;
constexpr std::size_t kLateSetting = 16;
constexpr std::size_t kChangedFlags = 30;
constexpr std::uint8_t kLateSettingChanged = 0x10;
constexpr std::size_t kSerial = 36;
constexpr std::size_t kInputType = 62;
constexpr unsigned kLetterKVX848 = 0x61;  // 'a', with or without the variant flag
constexpr std::uint8_t kInputTC = 161;
constexpr std::uint8_t kInputPt = 162;

std::uint32_t SerialOf(const TFrameBytes& b) {
    return nq::le::get32(b, kSerial);
}

}  // namespace

std::uint32_t CmdVerifyTick(const CmdVerifyTimings& timings) {
    return timings.tick ? timings.tick() : CmdTickCount();
}

bool CmdVerifyLimitPassed(const CmdVerifyTimings& timings, std::uint32_t startTick) {
    // The unsigned difference stays right when the tick wraps: from 0xFFFFFF00 to 0x00000100 it is
    // 512. Exactly limitMs does not yet count as passed.
    return static_cast<std::uint32_t>(CmdVerifyTick(timings) - startTick) > timings.limitMs;
}

bool CmdVerifyGiveUp(CmdBase& cmd, const CmdVerifyTimings& timings, std::uint32_t startTick,
                     TFrameBytes& request) {
    if (!CmdVerifyLimitPassed(timings, startTick)) return false;
    cmd.statusMajor = 0;
    cmd.statusMinor = kCmdVerifyNotConfirmed;
    request.clear();
    return true;
}

bool SettingsBlockChangesLateSetting(const TFrameBytes& written) {
    return written.size() >= kBlockSize && (written[kChangedFlags] & kLateSettingChanged) != 0;
}

bool SettingsBlockNeedsReRead(const TFrameBytes& written, const TFrameBytes& readBack) {
    // Both sizes are checked before the reads below, which reach up to byte 62.
    if (readBack.size() < kBlockSize || !SettingsBlockChangesLateSetting(written)) return false;
    // Bit 16 is shifted out, so serial numbers 0x00C20000 and 0x00C30000 both give 0x61.
    if (((SerialOf(readBack) >> 17) & 0x7F) != kLetterKVX848) return false;
    const std::uint8_t input = readBack[kInputType];
    if (input != kInputTC && input != kInputPt) return false;
    return written[kLateSetting] != readBack[kLateSetting];
}
