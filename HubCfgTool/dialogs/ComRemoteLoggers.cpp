/*
 * Configures the KVX-832 and KVX-835 loggers through their communication libraries and then has
 * them registered with the collector. A wait yields the serial of the plugged-in logger, and the
 * phase goes on if it is the expected one. The library calls form a chain on rc, in which the
 * first result other than 0 skips the rest and is shown; StartRecording closes the chain. A
 * KVX-835 change that keeps the calibration setting goes to the base class; otherwise it needs the
 * USB cable, a power cycle and a second wait before the remaining settings and the registration
 * follow.
 */
#include <array>
#include <ctime>
#include <string>

#include "CmdRunner.h"
#include "NqKVX832Com/NqKVX832Com.h"
#include "NqKVX835Com/NqKVX835Com.h"
#include "app/MessageHelpers.h"
#include "dialogs/ComRemote.h"
#include "dialogs/UnitConnection.h"
#include "dialogs/WaitForDataCollector.h"
#include "nq/codepage.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

using norvaq::com::ConnectionInfo;

enum : unsigned {
    kTextWrongUnit = 2217,     // "親機に載せている子機が違います。"
    kTextWrongUsbUnit = 3155,  // "USB接続している子機が違います。"
    kTextPowerOff = 3156,      // "機器本体からACアダプタを抜いて…"
    kTextPowerOn = 3157,       // "再度ACアダプタを接続し…"
};

// A limit the logger takes: the record's when alarms are on and the limit is enabled, else the
// logger's "no limit" value.
int Limit(const PrmRemote& r, std::size_t channel, bool upper, int fallback) {
    const ChannelAlarm& a = r.alarms[channel];
    const bool enabled = upper ? a.upperEnabled != 0 : a.lowerEnabled != 0;
    // Alarm monitoring switched off overrides the switches of the single limits.
    if (r.alarmMonitoring == 0 || !enabled) return fallback;
    // The cast hands over a negative limit as its 16-bit pattern: -50 becomes 65486.
    return static_cast<std::uint16_t>(upper ? a.upperLimit : a.lowerLimit);
}

// Whole minutes, rounded down: 90 seconds give 1, fewer than 60 give 0.
int Minutes(const PrmRemote& r, std::size_t channel) {
    return r.alarms[channel].judgementTime / 60;
}

struct Now {
    int low = 0, high = 0;
};

// Splits the seconds since 1970 into two 32-bit halves for the library's int parameters. The low
// half keeps its bits, so as an int it turns negative in 2038; the high half stays 0 until 2106.
Now CurrentTime() {
    const auto t = static_cast<std::uint64_t>(std::time(nullptr));
    return {static_cast<int>(static_cast<std::uint32_t>(t)), static_cast<int>(t >> 32)};
}

// The group ID as the logger's group field, and the unit name in the ANSI code page, each
// zero-terminated.
struct ComInfo {
    // Eight ID bytes; the ninth keeps the zero of the initialiser as terminator.
    std::array<char, 9> group{};
    std::string name;
};

ComInfo ComInfoOf(const PrmRemote& r) {
    ComInfo info;
    // Low byte first within each word: a first word of 0x04030201 fills bytes 0 to 3 with 1, 2, 3,
    // 4, and the second word starts at byte 4.
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < 4; ++i)
            info.group[static_cast<std::size_t>(w * 4 + i)] =
                static_cast<char>(r.groupId[static_cast<std::size_t>(w)] >> (8 * i));
    info.name = nq::codepage::wideToAnsi(r.name);
    return info;
}

}  // namespace

// KVX-832.

int ComRemote844DCKVX832::StartRecording(const PrmRemote& r) const {
    // Does not stop a running recording itself; RegisterPhaze calls RecStop just before.
    const Now now = CurrentTime();
    // Channels 0 to 3 each pass judgement minutes, upper limit and lower limit, with fallbacks
    // that differ by channel. Channels 4 and 5 pass an upper limit alone, 0 when there is none.
    return NqKVX832Com_SetRecTblRecStart(
        r.serial, r.recordingInterval, now.low, now.high, 0, r.recordingMode, 0, 0,
        r.minuteInterval / 60, Minutes(r, 0), Limit(r, 0, true, 0xEEEE), Limit(r, 0, false, 0xEEEE),
        Minutes(r, 1), Limit(r, 1, true, 0xEEEE), Limit(r, 1, false, 0xEEEE), Minutes(r, 2),
        Limit(r, 2, true, 11000), Limit(r, 2, false, 0xF060), Minutes(r, 3),
        Limit(r, 3, true, 11000), Limit(r, 3, false, 0xF060), Limit(r, 4, true, 0),
        Limit(r, 5, true, 0));
}

int ComRemote844DCKVX832::RegisterPhaze(const ConnectionInfo& ci, PrmBase& base,
                                        const PrmRemote& remote) const {
    const unsigned found = WaitForRemoteUnit(caption.c_str(), nullptr, nullptr);
    if (found == 0) return 0;
    if (found != remote.serial) {
        ShowInfoMessage(caption, LoadText(kTextWrongUnit));
        return 0;
    }
    const std::uint32_t s = remote.serial;
    // Kept in a local because SetComInfo is given pointers into it.
    const ComInfo info = ComInfoOf(remote);
    int rc = NqKVX832Com_SetComInfo(s, info.group.data(), info.name.c_str(),
                                    static_cast<std::uint8_t>(remote.unitNumber), remote.channel);
    if (rc == 0) rc = NqKVX832Com_SetUnit(s, remote.temperatureUnit != 0 ? 1 : 0);
    if (rc == 0) rc = NqKVX832Com_SetDsp(s, 0, remote.displayChannels);
    if (rc == 0) rc = NqKVX832Com_SwitchLock(s, remote.keyLock);
    if (rc == 0) rc = NqKVX832Com_RecStop(s);
    if (rc == 0) rc = StartRecording(remote);
    if (rc != 0) {
        ShowKVX832ComError(caption, rc);
        return 0;
    }
    // The logger already has its settings and has been told to record; a failure from here on
    // returns 0 without undoing that.
    return RegisterWithCollector(ci, base, remote);
}

// KVX-835.

int ComRemote844DCKVX835::StartRecording(const PrmRemote& r) const {
    // Stops the recording itself, so ApplyUsbSettings and RegisterPhaze need no stop before
    // calling it. A failed stop is returned for the caller to show.
    if (const int rc = NqKVX835Com_RecStop(r.serial); rc != 0) return rc;
    const Now now = CurrentTime();
    // Three channels here; the fallback is 0xF000 for channel 0 and 0xEEEE for channels 1 and 2.
    return NqKVX835Com_SetRecTblRecStart(
        r.serial, r.recordingInterval, now.low, now.high, 0, r.recordingMode, 1, 0,
        r.minuteInterval / 60, Minutes(r, 0), Limit(r, 0, true, 0xF000), Limit(r, 0, false, 0xF000),
        Minutes(r, 1), Limit(r, 1, true, 0xEEEE), Limit(r, 1, false, 0xEEEE), Minutes(r, 2),
        Limit(r, 2, true, 0xEEEE), Limit(r, 2, false, 0xEEEE), r.option835 != 0 ? 1 : 0);
}

bool ComRemote844DCKVX835::ChangeAutoCalibration(const PrmRemote& remote) const {
    const std::uint32_t s = remote.serial;
    // Recording stops first: a recording logger refuses every other write (0x09), the unlock
    // of its keys too, and a registered logger is always recording.
    int rc = NqKVX835Com_RecStop(s);
    if (rc == 0) {
        // Messages are dispatched during the pause between two library calls, so the window keeps
        // responding.
        PumpMessagesFor(200);
        // On success the keys are left unlocked and the recording stopped; both callers set the
        // lock and start recording again afterwards.
        rc = NqKVX835Com_SwitchLock(s, 0);
    }
    if (rc == 0) {
        PumpMessagesFor(200);
        rc = NqKVX835Com_SetAutoCalibSetting(s, remote.autoCalibration);
    }
    if (rc != 0) {
        ShowKVX835ComError(caption, rc);
        return false;
    }
    // The user carries out the power cycle the setting needs, so the order matters: first unplug,
    // then reconnect.
    ShowMessage(caption, LoadText(kTextPowerOff));
    ShowMessage(caption, LoadText(kTextPowerOn));
    return true;
}

bool ComRemote844DCKVX835::ApplyUsbSettings(const PrmRemote& newRemote,
                                            const PrmRemote* oldRemote) const {
    const std::uint32_t s = newRemote.serial;
    int rc = 0;
    // Display and air pressure are sent when they differ from the old record, or when there is no
    // old record.
    if (!oldRemote || oldRemote->display835 != newRemote.display835)
        rc = NqKVX835Com_SetDsp(s, newRemote.display835);
    // Sent without a comparison, because ChangeAutoCalibration has unlocked the keys even if the
    // lock setting is unchanged.
    if (rc == 0) rc = NqKVX835Com_SwitchLock(s, newRemote.keyLock835);
    if (rc == 0 && (!oldRemote || oldRemote->atmosphericPressure != newRemote.atmosphericPressure))
        rc = NqKVX835Com_SetAirPressureSetting(s, newRemote.atmosphericPressure);
    // Comes last, since a recording logger refuses the writes above, and runs unconditionally,
    // since the calibration change stopped the recording.
    if (rc == 0) rc = StartRecording(newRemote);
    if (rc == 0) return true;
    ShowKVX835ComError(caption, rc);
    return false;
}

bool ComRemote844DCKVX835::WaitForSameLogger(const PrmRemote& remote,
                                             unsigned wrongUnitText) const {
    const unsigned found = WaitForRemoteUnit(caption.c_str(), nullptr, nullptr);
    if (found == 0) return false;
    if (found == remote.serial) return true;
    ShowInfoMessage(caption, LoadText(wrongUnitText));
    return false;
}

int ComRemote844DCKVX835::RegisterPhaze(const ConnectionInfo& ci, PrmBase& base,
                                        const PrmRemote& remote) const {
    if (!WaitForSameLogger(remote, kTextWrongUnit)) return 0;
    const std::uint32_t s = remote.serial;
    int on = 0;
    // A new unit has no old record to compare with, so the present setting is read from the
    // logger.
    if (const int rc = NqKVX835Com_GetAutoCalibSetting(s, &on); rc != 0) {
        ShowKVX835ComError(caption, rc);
        return 0;
    }
    // Both sides are reduced to on or off, so 1 and 2 count as equal and the user is spared a
    // power cycle.
    if ((on != 0) != (remote.autoCalibration != 0) && !ChangeAutoCalibration(remote)) return 0;
    const ComInfo info = ComInfoOf(remote);
    int rc = NqKVX835Com_SetComInfo(s, info.group.data(), info.name.c_str(),
                                    static_cast<std::uint8_t>(remote.unitNumber), remote.channel);
    if (rc == 0) rc = NqKVX835Com_SetUnit(s, remote.temperatureUnit != 0 ? 1 : 0);
    if (rc == 0) rc = NqKVX835Com_SetDsp(s, remote.display835);
    if (rc == 0) rc = NqKVX835Com_SwitchLock(s, remote.keyLock835);
    if (rc == 0) rc = NqKVX835Com_SetAirPressureSetting(s, remote.atmosphericPressure);
    if (rc == 0) rc = StartRecording(remote);
    if (rc != 0) {
        ShowKVX835ComError(caption, rc);
        return 0;
    }
    return RegisterWithCollector(ci, base, remote);
}

bool ComRemote844DCKVX835::ChangePhaze(const ConnectionInfo& ci, PrmBase& base,
                                       const PrmRemote& newRemote,
                                       const PrmRemote* oldRemote) const {
    // Without an old record the calibration counts as changed and the USB way is taken.
    if (oldRemote && oldRemote->autoCalibration == newRemote.autoCalibration)
        return ComRemote844DC::ChangePhaze(ci, base, newRemote, oldRemote);
    if (!WaitForSameLogger(newRemote, kTextWrongUsbUnit)) return false;
    if (!ChangeAutoCalibration(newRemote)) return false;
    // The logger has been switched off and on again.
    if (!WaitForSameLogger(newRemote, kTextWrongUsbUnit)) return false;
    // Once this has succeeded the logger holds the new settings even if a later step fails, while
    // base keeps the old record until the assignment at the end.
    if (!ApplyUsbSettings(newRemote, oldRemote)) return false;
    if (WaitForDataCollector(caption.c_str(), static_cast<unsigned>(ci.usb.serial), nullptr) == 0)
        return false;
    PrmBase copy;
    if (!ReplaceInCopy(base, newRemote, copy)) return false;
    if (!WriteRegistration(ci, copy)) return false;
    base = copy;
    return true;
}
