// Builders of the remote-unit settings block for every model family.
#include <algorithm>
#include <cmath>
#include <limits>

#include "CmdBase.h"
#include "SerialNumber/SerialNumber.h"
#include "params/PrmRemoteBlock.h"
#include "params/RegRecords.h"
#include "params/RemoteBlockLayout.h"

namespace {

using namespace remoteblock;
using regdata::PutU16;
using regdata::PutU32;
using Span = std::span<std::uint8_t>;
namespace serialno = norvaq::serial;

// The base block starts the unit this long after it was built; the recording-start builders
// replace it with the time the radio needs.
constexpr std::int64_t kBaseStartDelay = 10;
constexpr std::uint8_t kStartsAtInstant = 1;
constexpr int kSecondsPerHop = 2;
constexpr int kRouteSeconds = 13;
constexpr std::uint8_t kConst835 = 3;

// Unchanged flags of byte 17.
constexpr std::uint8_t kSameRecording = 0x01;
constexpr std::uint8_t kSameAlarms = 0x02;
// The loggers derive this flag from the recording interval, the other layouts from the record's
// minute interval.
constexpr std::uint8_t kSameMinute = 0x04;
constexpr std::uint8_t kSameDisplay835 = 0x08;
constexpr std::uint8_t kSameKeyLock835 = 0x10;
constexpr std::uint8_t kSameOption835 = 0x20;
constexpr std::uint8_t kSamePressure835 = 0x40;

// Low byte first. The unsigned copy keeps the shifts well defined for a negative value too.
void PutI64(Span b, std::size_t at, std::int64_t v) {
    const auto u = static_cast<std::uint64_t>(v);
    for (std::size_t i = 0; i < 8; ++i) b[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// Rounds down: 90 s gives 1, anything under a minute gives 0, and a negative time counts as 0. The
// byte holds up to 255 minutes, which is 15359 s.
std::uint8_t Minutes(int seconds) {
    return static_cast<std::uint8_t>(std::max(seconds, 0) / 60);
}

// The KVX-848's short form: seconds with bit 7 set up to `secondsUpTo`, else whole minutes.
std::uint8_t ShortForm(int seconds, int secondsUpTo) {
    // Bit 7 tells the two forms apart, so secondsUpTo may be 127 at most. 90 s goes out as 0xDA
    // (90 with bit 7 set), while 300 s is above either limit used here and goes out as 5.
    seconds = std::max(seconds, 0);
    if (seconds <= secondsUpTo) return static_cast<std::uint8_t>(seconds | 0x80);
    return static_cast<std::uint8_t>((seconds / 60) & 0x7F);
}

// The unit-wide monitoring switch overrides the channel's own: with monitoring off, no limit
// applies, whatever the channel says.
bool LowerApplies(const PrmRemote& r, const ChannelAlarm& a) {
    return r.alarmMonitoring != 0 && a.lowerEnabled != 0;
}
bool UpperApplies(const PrmRemote& r, const ChannelAlarm& a) {
    return r.alarmMonitoring != 0 && a.upperEnabled != 0;
}

// A channel group: judgement in whole minutes, each limit the record's when it applies, else
// the channel's marker.
void PutMarkedChannel(Span b, std::size_t at, const PrmRemote& r, const ChannelAlarm& a,
                      std::uint16_t lowerOff, std::uint16_t upperOff) {
    // The judgement time is written even when neither limit applies; only the limits give way to
    // markers.
    b[at] = Minutes(a.judgementTime);
    PutU16(b, at + kGroupLower,
           LowerApplies(r, a) ? static_cast<std::uint16_t>(a.lowerLimit) : lowerOff);
    PutU16(b, at + kGroupUpper,
           UpperApplies(r, a) ? static_cast<std::uint16_t>(a.upperLimit) : upperOff);
}

// Start instant, start mode and delay describe one moment and are written together, replacing the
// provisional start that BuildBaseSettingsBlock leaves.
void PutStart(Span b, std::int64_t start, std::uint32_t delay) {
    PutI64(b, kStart, start);
    b[kStartMode] = kStartsAtInstant;
    PutU32(b, kDelay, delay);
}

// What the unit records on channel 1: an Lx unit always the Lx type.
int FirstChannelType(const PrmRemote& r) {
    // Change detection uses this as well, so a different stored type on an Lx unit does not count
    // as a change.
    return r.lx != 0 ? kLxChannelType : r.channelTypes[0];
}

bool BaseUnitFahrenheit(const PrmBase& base) {
    int units = 0;
    // Without a parameter source, or when UNITS cannot be read, the answer is Celsius.
    return base.uinf && GetParamInt(*base.uinf, "UNITS", units) == 0 && units != 0;
}

// The double truncated toward zero, kept to its low 16 bits as the unit's 16-bit field takes
// it. The conversion is defined for every pressure; only absurd ones leave the 16-bit range.
std::uint16_t Truncated16(double v) {
    if (!std::isfinite(v)) return 0;
    // Just below 2^63, about 9.22e18, so the conversion to a signed 64-bit integer cannot
    // overflow.
    constexpr double kLimit = 9.0e18;
    const double t = std::clamp(std::trunc(v), -kLimit, kLimit);
    // Going through unsigned keeps negative values in two's complement: -541.32 truncates to -541
    // and is stored as 64995.
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(t)));
}

// The CO2 sensor's correction for the site's atmospheric pressure, against the standard
// atmosphere of 101.325 kPa.
void PutPressureCorrection(Span b, std::uint16_t hectopascal) {
    // At 900 hPa x is (90 - 101.325) * 0.016 + 1 = 0.8188, which gives an offset of 706 and a gain
    // of 12212. Above the standard pressure x exceeds 1, and the offset turns negative.
    const double x = (hectopascal / 10.0 - 101.325) * 0.016 + 1.0;
    PutU16(b, kCo2Offset835, Truncated16((390.0 - x * 390.0) * 10.0));
    PutU16(b, kCo2Gain835, Truncated16(10000.0 / x));
}

// The start and route part shared by the two loggers' blocks.
bool BuildLoggerHead(const PrmBase& base, const PrmRemote& r, SettingsBlock& block,
                     std::int64_t now) {
    // Clearing comes first, so a failed route leaves a block of the right size holding only zeros.
    block.assign(kSize, 0);
    std::int64_t start = 0;
    std::uint32_t delay = 0;
    if (!ComputeRecordingStart(base, r, start, delay, now)) return false;
    const Span b(block);
    PutU16(b, kInterval, r.recordingInterval);
    b[kMode] = r.recordingMode;
    PutStart(b, start, delay);
    // The loggers follow the base unit's temperature setting, not the record's own temperatureUnit
    // as BuildBaseSettingsBlock does.
    b[kTempUnit] = BaseUnitFahrenheit(base) ? 1 : 0;
    return true;
}

std::uint8_t LoggerRecordingSame(const PrmRemote& r, const PrmRemote& old) {
    std::uint8_t flags = 0;
    if (r.recordingInterval == old.recordingInterval && r.recordingMode == old.recordingMode)
        flags |= kSameRecording;
    // The loggers' minute byte is filled from the recording interval, so that interval alone
    // decides this flag. A change of mode only clears kSameRecording but keeps this one.
    if (r.recordingInterval == old.recordingInterval) flags |= kSameMinute;
    return flags;
}

bool AlarmsSame(const PrmRemote& r, const PrmRemote& old, std::size_t channels) {
    // The switch decides for every channel whether its limits are sent, so a change here alone
    // makes the alarms differ. channels must not exceed kRemoteChannels.
    if (r.alarmMonitoring != old.alarmMonitoring) return false;
    return std::equal(r.alarms.begin(), r.alarms.begin() + channels, old.alarms.begin());
}

// Byte 30 of a KVX-848 block: what differs from the previous record.
std::uint8_t KVX848Changed(const PrmRemote& r, const PrmRemote& old) {
    // These flags have the opposite sense to byte 17: a set bit means changed. Module settings
    // count only for the input type they belong to, so a stale preheat time in a pulse unit's
    // record raises nothing.
    bool moduleSame = true;
    if (r.inputType == serialno::kInputVolt) {
        moduleSame = r.preheat == old.preheat && r.preheatTime == old.preheatTime &&
                     r.rangeOption == old.rangeOption;
    } else if (r.inputType == serialno::kInputPulse) {
        // For a pulse unit a new temperature unit counts as a measurement change, in addition to
        // kChangedTempUnit below.
        moduleSame = r.pulseOption == old.pulseOption &&
                     FirstChannelType(r) == FirstChannelType(old) &&
                     r.temperatureUnit == old.temperatureUnit;
    }
    // The Lx fields are compared only when the new record is an Lx unit, since only then are they
    // written to the block.
    const bool lxSame = r.lx == 0 || (r.lxField1 == old.lxField1 && r.lxField2 == old.lxField2 &&
                                      r.lxField3 == old.lxField3);
    const bool measurementSame = r.recordingInterval == old.recordingInterval &&
                                 r.recordingMode == old.recordingMode &&
                                 r.measurementMode == old.measurementMode &&
                                 r.measurementCount == old.measurementCount && moduleSame && lxSame;

    std::uint8_t changed = 0;
    if (!measurementSame) changed |= kChangedMeasurement;
    // The pulse display setting is reported together with the alarms.
    if (r.alarmMonitoring != old.alarmMonitoring || !(r.alarms[0] == old.alarms[0]) ||
        r.pulseDisplay != old.pulseDisplay)
        changed |= kChangedAlarm;
    if (r.minuteInterval != old.minuteInterval) changed |= kChangedMinute;
    if (r.temperatureUnit != old.temperatureUnit) changed |= kChangedTempUnit;
    // The block carries this option only as 0 or 1, so going from 1 to 5 is no change.
    if ((r.optionFlag == 0) != (old.optionFlag == 0)) changed |= kChangedOption;
    return changed;
}

}  // namespace

int BuildBaseSettingsBlock(const PrmRemote& r, SettingsBlock& block, std::int64_t now) {
    // Wipes whatever the caller's block held, so each byte not written afterwards is 0. Builders
    // that start from this one must call it before writing anything of their own.
    block.assign(kSize, 0);
    const Span b(block);
    PutU16(b, kInterval, r.recordingInterval);
    PutI64(b, kStart, now + kBaseStartDelay);
    b[kStartMode] = kStartsAtInstant;
    b[kMode] = r.recordingMode;
    PutU32(b, kDelay, static_cast<std::uint32_t>(kBaseStartDelay));
    b[kTempUnit] = static_cast<std::uint8_t>(r.temperatureUnit);
    b[kMinute] = Minutes(r.minuteInterval);
    // Only channel 1 is filled here; BuildTwoChannelBlock adds the second.
    PutMarkedChannel(b, kJudge1, r, r.alarms[0], static_cast<std::uint16_t>(kLowerOff),
                     static_cast<std::uint16_t>(kUpperOff));
    return 0;
}

bool ComputeRecordingStart(const PrmBase& base, const PrmRemote& r, std::int64_t& start,
                           std::uint32_t& delay, std::int64_t now) {
    std::vector<std::uint8_t> route;
    // On failure start and delay keep their values. Only the low byte of the repeater number
    // selects the route.
    if (base.GetRelayRoute(r.repeaterNumber & 0xFF, route, r.groupName) != 0) return false;
    // A route of three entries gives 2 * 3 + 13 = 19 s. start is the same moment as an absolute
    // time, so both must come from the same now.
    delay = static_cast<std::uint32_t>(kSecondsPerHop * route.size() + kRouteSeconds);
    start = now + delay;
    return true;
}

int BuildOneChannelBlock(const PrmBase& base, const PrmRemote& r, const PrmRemote* old,
                         SettingsBlock& block, std::int64_t now) {
    BuildBaseSettingsBlock(r, block, now);
    std::int64_t start = 0;
    std::uint32_t delay = 0;
    // The block then still holds the base contents with the provisional start, so it is usable
    // only when the result is 0.
    if (!ComputeRecordingStart(base, r, start, delay, now)) return kBlockNoRoute;
    const Span b(block);
    PutStart(b, start, delay);
    // Without a previous record nothing is marked unchanged.
    std::uint8_t same = 0;
    if (old) {
        if (r.recordingInterval == old->recordingInterval &&
            r.recordingMode == old->recordingMode && FirstChannelType(r) == FirstChannelType(*old))
            same |= kSameRecording;
        // Looks at channel 1 only; BuildTwoChannelBlock corrects the flag for channel 2.
        if (AlarmsSame(r, *old, 1)) same |= kSameAlarms;
        if (r.minuteInterval == old->minuteInterval) same |= kSameMinute;
    }
    b[kUnchanged] = same;
    return 0;
}

int BuildTwoChannelBlock(const PrmBase& base, const PrmRemote& r, const PrmRemote* old,
                         SettingsBlock& block, std::int64_t now) {
    // The one-channel result is replaced by layout B's own no-route code.
    if (BuildOneChannelBlock(base, r, old, block, now) != 0) return kBlockNoRouteB;
    const Span b(block);
    PutMarkedChannel(b, kChannel2B, r, r.alarms[1], static_cast<std::uint16_t>(kLowerOff),
                     static_cast<std::uint16_t>(kUpperOff));
    // One flag covers both channels, so a difference in channel 2 withdraws what channel 1 earned.
    // The monitoring switch has already been compared for both.
    if (old && !(r.alarms[1] == old->alarms[1]))
        b[kUnchanged] = static_cast<std::uint8_t>(b[kUnchanged] & ~kSameAlarms);
    return 0;
}

int BuildKVX832Block(const PrmBase& base, const PrmRemote& r, const PrmRemote* old,
                     SettingsBlock& block, std::int64_t now) {
    if (!BuildLoggerHead(base, r, block, now)) return kBlockNoRouteLogger;
    const Span b(block);
    if (old) {
        std::uint8_t same = LoggerRecordingSame(r, *old);
        // All six channels are compared in full, including the lower limits of channels 5 and 6,
        // which the block does not carry.
        if (AlarmsSame(r, *old, kRemoteChannels)) same |= kSameAlarms;
        b[kUnchanged] = same;
    }
    // The record's minuteInterval is not used for the loggers.
    b[kMinute] = Minutes(r.recordingInterval);
    const auto lowerOff = static_cast<std::uint16_t>(kLowerOff);
    const auto upperOff = static_cast<std::uint16_t>(kUpperOff);
    // Channels 1 and 2 use one marker for both limits, channels 3 and 4 the separate lower and
    // upper markers of the base block.
    PutMarkedChannel(b, kJudge1, r, r.alarms[0], kCodeOff, kCodeOff);
    PutMarkedChannel(b, kChannel2B, r, r.alarms[1], kCodeOff, kCodeOff);
    PutMarkedChannel(b, kChannel3_832, r, r.alarms[2], lowerOff, upperOff);
    PutMarkedChannel(b, kChannel4_832, r, r.alarms[3], lowerOff, upperOff);
    const std::size_t upperAt[2] = {kUpper5_832, kUpper6_832};
    for (std::size_t i = 0; i < 2; ++i) {
        const ChannelAlarm& a = r.alarms[4 + i];
        // Channels 5 and 6 have an upper limit only, and 0 instead of a marker when it does not
        // apply.
        PutU16(b, upperAt[i], UpperApplies(r, a) ? static_cast<std::uint16_t>(a.upperLimit) : 0);
    }
    b[kZero43] = 0;
    b[kDisplay832] = r.displayChannels;
    b[kKeyLock832] = r.keyLock;
    return 0;
}

int BuildKVX835Block(const PrmBase& base, const PrmRemote& r, const PrmRemote* old,
                     SettingsBlock& block, std::int64_t now) {
    if (!BuildLoggerHead(base, r, block, now)) return kBlockNoRouteLogger;
    const Span b(block);
    if (old) {
        std::uint8_t same = LoggerRecordingSame(r, *old);
        // Only the first three channels go into this block, so only they are compared.
        if (AlarmsSame(r, *old, 3)) same |= kSameAlarms;
        if (r.display835 == old->display835) same |= kSameDisplay835;
        if (r.keyLock835 == old->keyLock835) same |= kSameKeyLock835;
        if (r.option835 == old->option835) same |= kSameOption835;
        if (r.atmosphericPressure == old->atmosphericPressure) same |= kSamePressure835;
        b[kUnchanged] = same;
    }
    b[kMinute] = Minutes(r.recordingInterval);
    PutMarkedChannel(b, kJudge1, r, r.alarms[0], kCo2Off, kCo2Off);
    // The record's channels 2 and 3 go to the positions that hold channels 3 and 4 in a KVX-832
    // block.
    PutMarkedChannel(b, kChannel3_832, r, r.alarms[1], kCodeOff, kCodeOff);
    PutMarkedChannel(b, kChannel4_832, r, r.alarms[2], kCodeOff, kCodeOff);
    b[kOption835] = r.option835;
    b[kDisplay835] = r.display835;
    b[kConst3_835] = kConst835;
    b[kKeyLock835] = r.keyLock835;
    // The unit gets the offset and gain worked out from the pressure, not the pressure itself.
    PutPressureCorrection(b, r.atmosphericPressure);
    return 0;
}

int BuildKVX848Block(const PrmRemote& r, const PrmRemote* old, SettingsBlock& block,
                     std::int64_t now) {
    // Supplies the start, mode and interval; the minute byte and channel 1's group are then
    // overwritten, because this family encodes them differently.
    BuildBaseSettingsBlock(r, block, now);
    const Span b(block);
    // The minute interval keeps seconds up to 127 s, the judgement time only below 127 s: a
    // judgement of 127 s goes out as 2 minutes.
    b[kMinute] = ShortForm(r.minuteInterval, 127);
    // Collects the mode bit and the masked count; the module branches below may add an option bit
    // before the byte is stored.
    std::uint8_t measure = static_cast<std::uint8_t>((r.measurementMode != 0 ? kMeasureMode : 0) |
                                                     (r.measurementCount & kMeasureCountMask));
    if (r.inputType == serialno::kInputVolt) {
        b[kModule848] = r.preheat;
        PutU16(b, kPreheatTime848, r.preheatTime);
        if (r.rangeOption != 0) measure |= kRangeOption;
    } else if (r.inputType == serialno::kInputPulse) {
        if (r.pulseOption != 0) measure |= kPulseOption;
        // The channel type is sent for pulse modules only; for other modules the byte keeps the 0
        // of the base block.
        b[kType1] = static_cast<std::uint8_t>(FirstChannelType(r));
        b[kModule848] = r.pulseDisplay;
    }
    b[kMeasure848] = measure;

    const ChannelAlarm& a = r.alarms[0];
    b[kJudge1] = ShortForm(a.judgementTime, 126);
    // Limits are sent even when they do not apply, with no marker. The enable bits below say which
    // count: 1 for lower, 2 for upper, 3 for both.
    PutU16(b, kLower1, static_cast<std::uint16_t>(a.lowerLimit));
    PutU16(b, kUpper1, static_cast<std::uint16_t>(a.upperLimit));
    b[kEnables848] =
        static_cast<std::uint8_t>((LowerApplies(r, a) ? 1 : 0) | (UpperApplies(r, a) ? 2 : 0));
    b[kOptionBand] = r.optionFlag != 0 ? 1 : 0;

    // Without a previous record everything is reported as changed, so the unit takes all settings.
    const std::uint8_t changed = old ? KVX848Changed(r, *old) : kChangedAll;
    b[kChanged848] = changed;
    // The complement lets the changed byte be checked: 0x05 is accompanied by 0xFA.
    b[kChangedCheck848] = static_cast<std::uint8_t>(~changed);

    if (r.lx != 0) {
        // Field 2 takes the high four bits and field 1 the low four: fields 3 and 2 give 0x23.
        b[kLx12] = static_cast<std::uint8_t>(r.lxField2 * 16 + (r.lxField1 & 0x0F));
        // The low half is the field's three bits with bit 3 set, and the high half is its
        // complement as a check. A field of 5 gives 0x0D below and 2 above, together 0x2D.
        const auto low = static_cast<std::uint8_t>((r.lxField3 & 0x07) + 0x08);
        b[kLx3] = static_cast<std::uint8_t>(low | ((~low & 0x0F) << 4));
    }
    return 0;
}

int BuildRemoteSettingsBlock(const PrmBase& base, const PrmRemote& r, const PrmRemote* old,
                             SettingsBlock& block, std::int64_t now) {
    using serialno::BlockLayout;
    // The layout follows from the serial number alone; the record's input type plays no part in
    // choosing the builder.
    switch (serialno::SettingsBlockLayout(r.serial)) {
        case BlockLayout::A:
            return BuildOneChannelBlock(base, r, old, block, now);
        case BlockLayout::B:
            return BuildTwoChannelBlock(base, r, old, block, now);
        case BlockLayout::KVX832:
            return BuildKVX832Block(base, r, old, block, now);
        case BlockLayout::KVX835:
            return BuildKVX835Block(base, r, old, block, now);
        // Leaves the switch because BuildKVX848Block takes no base and so cannot work out the
        // radio start; that is added below.
        case BlockLayout::KVX848:
            break;
        case BlockLayout::Refused:
            return kBlockUnsupported;
    }
    if (BuildKVX848Block(r, old, block, now) != 0) return kBlockFailed;
    std::int64_t start = 0;
    std::uint32_t delay = 0;
    if (!ComputeRecordingStart(base, r, start, delay, now)) return kBlockNoRoute;
    // Must come after the block is built, since building clears it and writes the provisional
    // start. The interval and changed flags stay as built.
    PutStart(block, start, delay);
    return 0;
}
