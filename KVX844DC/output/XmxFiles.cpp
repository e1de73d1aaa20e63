/*
 * Turns logger data blocks into channel files and reads such files back for merging. Each data-set
 * writer first works out the values per channel from a byte length in its block and refuses
 * impossible counts before a file is opened. It then passes a per-channel function to
 * WriteChannels, which registers the channels, saves the header, and has that function set one
 * record, hand over its samples and save it. Output goes to a staged temporary file that is
 * committed only after the last channel and the close succeed. The readers fill one record per
 * channel, and the merge writers play those records back through the same frame.
 */
#include "output/XmxFiles.h"

#include <ctime>
#include <functional>
#include <vector>

#include "CFileXM8/CFileXM8.h"
#include "helpers/ByteFields.h"
#include "nq/bytes.h"
#include "nq/codepage.h"
#include "output/ChannelRoom.h"
#include "output/OutputFiles.h"
#include "text/LoadText.h"

namespace {

constexpr std::uint8_t kDecibel = 219;
// 0x42 is the character 'B', the attribute WriteThcPair stores for such a channel and
// WriteThcMerged tests to choose the scale.
constexpr std::uint8_t kCo2Kind = 0x42;
// Written in place of a limit that is not set; the counter channels in WriteXmxDataSet use 0
// instead.
constexpr std::uint16_t kCo2None = 0xF000;
// The same role for the thc channels that are not CO2.
constexpr std::uint16_t kClimateNone = 0xEEEE;
// Channel files of this format hold at most this many values a channel here.
constexpr std::size_t kChannelCapacity = 16000;

std::string Ansi(unsigned id) {
    return nq::codepage::wideToAnsi(kvx844dc::LoadText(id));
}

// The common frame: header, then per channel the caller's setters and the samples; the running
// result decides whether the next channel is written and whether the file takes its path.
int WriteChannels(const std::wstring& path, int channels,
                  const std::function<int(CFileXM8&, int)>& channel) {
    // All writing goes to the staged temporary name, so each early return below leaves the target
    // path untouched.
    StagedFile staged(SystemPath(path));
    if (!staged.ok()) return 0;
    CFileXM8 f;
    if (f.WriteOpen(staged.temp()) != 1) return 0;
    f.StartSetHeader();
    // Channel numbers start at 1, and all of them are registered before SaveHeader writes the
    // header.
    for (int n = 1; n <= channels; ++n) f.RegistChannelNo(static_cast<short>(n));
    // With no channels, as when a merge gets an empty span, the loop below does not run and this
    // result alone decides.
    int result = f.SaveHeader();
    for (int n = 1; n <= channels; ++n) {
        // Each channel starts a fresh record; the zero offsets are set before the caller's
        // function runs, so that function may still replace them.
        f.StartSetRecord();
        f.SetTimeOffset(0, 0);
        f.SetVScrollOffset(0);
        result = channel(f, n);
        if (result == 0) break;
    }
    // The file is closed even after a channel failed, and a failed close turns a good result into
    // 0 because the data may not have reached the disk.
    if (f.Close() != 1) result = 0;
    // The conditional binds last, so Commit runs only when the result is exactly 1, and its own
    // failure also gives 0.
    return result == 1 && staged.Commit() ? 1 : 0;
}

// The start time as its local broken-down time; 0 when accepted.
int PutStartTime(CFileXM8& f, std::uint32_t start) {
    const std::time_t t = static_cast<std::time_t>(start);
    std::tm tm{};
    // A time that cannot be broken down is reported as 1 without touching the record. Callers
    // compare with 0, the reverse of the 1-for-success rule used elsewhere here.
    if (!localtime_r(&t, &tm)) return 1;
    return f.SetRecSTime(&tm, 0);
}

// The samples of one channel: `count` values from the start of the data, or every `width`-th
// from value k.
std::vector<short> Values(std::span<const std::uint8_t> samples, std::size_t count, int width,
                          int k) {
    std::vector<short> v(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Byte position of value i in interleaved data. With width 3 and k 1, value 0 is at byte 2
        // and value 1 at byte 8. There is no range check here: each writer compares its count with
        // the size of the samples first.
        const std::size_t at =
            2 * (i * static_cast<std::size_t>(width) + static_cast<std::size_t>(k));
        v[i] = nq::le::getI16(samples, at);
    }
    return v;
}

// A channel's values, then its save when it has any; the running result of the channel.
int SaveValues(CFileXM8& f, std::vector<short>& values, int result) {
    f.SetRawData(0, static_cast<unsigned long>(values.size()), values.data());
    // SaveChannel is skipped for an empty channel, which then ends with the caller's result. With
    // samples, the outcome is that of SaveChannel and the passed result no longer counts.
    if (values.empty()) return result;
    return f.SaveChannel();
}

std::string Name8(const Bytes& b, std::size_t at) {
    return b.Narrow(at, 8);
}

// Models 165 and 21765 need the attribute as well: 'N' gives 12, 'M' gives 13, and another
// attribute gives 0. A model without a case, such as 166, also gives 0.
int PulseState(std::uint16_t model, std::uint8_t attr) {
    switch (model) {
        case 163:
        case 21763:
            return 10;
        case 164:
        case 21764:
            return 11;
        case 165:
        case 21765:
            return attr == 'N' ? 12 : attr == 'M' ? 13 : 0;
        default:
            return 0;
    }
}

}  // namespace

// The type picks one of two texts for models 161, 162 and 164, while 163 and 165 have one text
// whatever the type. A type outside the listed values gives an empty text; for 161, type 7 does.
std::string XmxUnitText(std::uint8_t modelByte, std::uint8_t type) {
    switch (modelByte) {
        case 161:
        case 162:
            if (type == 0 || type == 2 || type == 4 || type == 6 || type == 32 || type == 64 ||
                type == 96)
                return Ansi(2003);
            if (type == 1 || type == 3 || type == 5 || type == 16 || type == 48 || type == 80)
                return Ansi(2004);
            return {};
        case 163:
            return Ansi(2021);
        case 164:
            // Up to 10 the even types count, above that only the five listed multiples of 32. So
            // 10 and 128 give text 2006, 48 falls through to 2022, and 9 matches neither and ends
            // empty.
            if (type <= 10 ? type % 2 == 0
                           : (type == 32 || type == 64 || type == 96 || type == 128 || type == 160))
                return Ansi(2006);
            if (type == 1 || type == 3 || type == 5 || type == 7 || type == 16 || type == 48 ||
                type == 80 || type == 112)
                return Ansi(2022);
            return {};
        case 165:
            return Ansi(2023);
        default:
            return {};
    }
}

// Kinds 177 and 178 look only at the low four bits of the type, so 0x31 gives text 2004 and 0x12
// gives none. Kind 180 compares the whole byte instead.
std::string XmxUnitTextNew(std::uint8_t kind, std::uint8_t type) {
    std::string text;
    switch (kind) {
        case 177:
        case 178:
            if ((type & 0xF) == 0) text = Ansi(2003);
            if ((type & 0xF) == 1) text = Ansi(2004);
            break;
        case 179:
            text = Ansi(2021);
            break;
        case 180:
            if (type == 3 || type == 6 || type == 7 || type == 8 || type == 115) text = Ansi(2006);
            if (type == 179 || type == 182 || type == 183 || type == 184) text = Ansi(2022);
            break;
        case 181:
            text = Ansi(2023);
            break;
        default:
            break;
    }
    // The readers take a unit text of at most 8 bytes, so a longer one is cut to that here.
    return text.substr(0, 8);
}

int WriteXmxDataSet(const std::wstring& path, std::span<const std::uint8_t, 64> header,
                    std::span<const std::uint8_t> block, const XmxChannelScale& scale, int channels,
                    std::span<const std::uint8_t> samples) {
    const Bytes P(header), H(block);
    // Checked before the division below, which would otherwise divide by zero, or by a huge number
    // once a negative count is cast to an unsigned type.
    if (channels < 1) return 0;
    // The block gives the length in bytes for all channels together: 4000 bytes with 2 channels
    // are 1000 values of two bytes each.
    const std::size_t count = H.U16(30) / (2 * static_cast<std::size_t>(channels));
    if (count * 2 > samples.size() || count > kChannelCapacity) return 0;
    const std::uint16_t model = P.U16(0);
    const std::uint8_t attr1 = H.U8(42);
    const bool counter = model == 165 && (attr1 == 'M' || attr1 == 'N');
    // Value stored for a limit whose enable bit is clear. Counter channels use 0 because their
    // limits do not follow the 0xF000 convention of the others.
    const std::uint16_t none = counter ? 0 : kCo2None;
    return WriteChannels(path, channels, [&](CFileXM8& f, int n) {
        int result = f.SetChannelName(static_cast<unsigned short>(n), Name8(H, 52).c_str());
        f.SetVersion(0, 1, 0, H.U8(62));
        // The first status byte is 0x80 exactly when byte 11 of the block is zero.
        f.SetStatusVal(H.U8(11) == 0 ? 0x80 : 0, 0, 1, H.U8(10));
        f.SetRecordInterval(H.U16(0), 0);
        // Scale 1 belongs to channel 1 alone; each further channel takes scale 2.
        if (n == 1)
            f.SetUnitInfo(scale.unit1, scale.slope1, scale.slope1Digits, scale.offset1,
                          scale.offset1Digits);
        else
            f.SetUnitInfo(scale.unit2, scale.slope2, scale.slope2Digits, scale.offset2,
                          scale.offset2Digits);
        f.SetPulseState(PulseState(model, attr1));
        // Must follow the call above: for this type, state 5 replaces the state derived from the
        // model.
        if (P.U8(33) == kDecibel) f.SetPulseState(5);
        f.SetFreqChannel(H.U8(61));
        if (PutStartTime(f, P.U32(24)) != 0) result = 0;
        f.SetTimeOffset(0, 0);
        f.SetLastDataNumber(H.U16(34));
        // One enable bit per limit: 1 and 2 for the lower and upper limit of channel 1, 4 and 8
        // for those of channel 2. With bits 0x0A both channels get their upper limit from the
        // block and the not-set value as lower limit.
        const std::uint8_t bits = H.U8(29);
        if (n == 1) {
            f.SetChAttr88(attr1);
            f.SetLimitData(bits & 2 ? H.U16(22) : none, bits & 1 ? H.U16(20) : none);
        } else {
            f.SetChAttr88(H.U8(43));
            f.SetLimitData(bits & 8 ? H.U16(27) : none, bits & 4 ? H.U16(25) : none);
        }
        f.SetGroupName(static_cast<unsigned short>(n), P.Narrow(4, 8).c_str());
        f.SetMachineName(static_cast<unsigned short>(n), P.Narrow(13, 8).c_str());
        // Bytes 25 to 28, read as channel 2's limits above, are stored here one by one for a
        // counter.
        if (counter) f.SetHeadPart36(H.U8(25), H.U8(26), H.U8(27), H.U8(28));
        std::vector<short> v = Values(samples, count, 1, 0);
        return SaveValues(f, v, result);
    });
}

int WriteXmxDataSetNew(const std::wstring& path, std::span<const std::uint8_t, 64> header,
                       std::span<const std::uint8_t> block, int channels,
                       std::span<const std::uint8_t> samples) {
    const Bytes P(header), H(block);
    if (channels < 1) return 0;
    // In this layout the byte length comes from the 64-byte header, not from the block. The
    // division again needs channels to be at least 1.
    const std::size_t count = P.U16(60) / (2 * static_cast<std::size_t>(channels));
    if (count * 2 > samples.size() || count > kChannelCapacity) return 0;
    const std::uint16_t model = P.U16(0);
    return WriteChannels(path, channels, [&](CFileXM8& f, int n) {
        // The two names lie back to back in the header, 9 bytes from 4 and 11 bytes from 13, and
        // end right before the start time at 24.
        const std::string name = n == 1 ? P.Narrow(4, 9) : P.Narrow(13, 11);
        int result = f.SetChannelName(static_cast<unsigned short>(n), name.c_str());
        f.SetVersion(0, 1, 0, P.U8(37));
        f.SetStatusVal(P.U8(35), 0, 1, P.U8(36));
        f.SetRecordInterval(P.U16(2), 0);
        // Both channels share the kind in byte 34. The types are stored in reverse order, with
        // channel 1 at 33 and channel 2 at 32.
        const std::string unit = XmxUnitTextNew(H.U8(34), n == 1 ? H.U8(33) : H.U8(32));
        f.SetUnitInfo(unit.c_str(), 1, 0, 0, 0);
        f.SetPulseState(PulseState(model, P.U8(37)));
        if (PutStartTime(f, P.U32(24)) != 0) result = 0;
        // Only channel 1 gets limits, and only when the word at 49 is nonzero and the two limits
        // differ. Otherwise neither the attribute nor the limits are set for the record.
        if (n == 1 && H.U16(49) != 0 && H.U16(51) != H.U16(53)) {
            f.SetChAttr88(H.U8(33));
            f.SetLimitData(H.U16(53), H.U16(51));
        }
        std::vector<short> v = Values(samples, count, 1, 0);
        return SaveValues(f, v, result);
    });
}

int WriteThcPair(const std::wstring& path, std::span<const std::uint8_t> block128,
                 std::uint32_t startTime, int channels, std::span<const std::uint8_t> samples) {
    if (channels != 1 && channels != 2) return 0;
    const Bytes D(block128);
    // For 4000 bytes and 2 channels this gives 1000 values each. The check below multiplies back
    // by both factors, because the channels are interleaved and Values reads up to the last
    // complete record.
    const std::size_t count = D.U16(30) / 2 / static_cast<std::size_t>(channels);
    if (count * 2 * static_cast<std::size_t>(channels) > samples.size() || count > kChannelCapacity)
        return 0;
    const bool co2 = D.U8(42) == kCo2Kind;
    return WriteChannels(path, channels, [&](CFileXM8& f, int n) {
        int result = 1;
        f.SetChannelName(static_cast<unsigned short>(n), Name8(D, 52).c_str());
        // The version is the fixed number 1152 here, while WriteThcTriple takes it from its table.
        f.SetVersion(0, 1, 0, 1152);
        f.SetStatusVal(D.U8(11) == 0 ? 0x80 : 0, 0, 0, D.U8(10));
        f.SetRecordInterval(D.U16(0), 0);
        std::uint16_t upper = 0, lower = 0, none = kClimateNone;
        // Only channel 1 can be CO2. It is stored with slope 1 and offset 0, the other kinds with
        // 100 and -100; WriteThcMerged repeats this choice from the attribute, as its records
        // carry no scale.
        if (n == 1 && co2) {
            f.SetUnitInfo(Ansi(2032).c_str(), 1, 0, 0, 0);
            f.SetPulseState(32);
            f.SetChAttr88('B');
            upper = D.U16(22), lower = D.U16(20), none = kCo2None;
        } else if (n == 1) {
            f.SetUnitInfo(Ansi(D.U8(16) == 0 ? 2003 : 2004).c_str(), 100, 0, -100, 0);
            f.SetPulseState(5);
            f.SetChAttr88(D.U8(42));
            upper = D.U16(22), lower = D.U16(20);
        } else {
            f.SetUnitInfo(Ansi(2005).c_str(), 100, 0, -100, 0);
            f.SetPulseState(6);
            f.SetChAttr88(D.U8(43));
            upper = D.U16(27), lower = D.U16(25);
        }
        f.SetFreqChannel(D.U8(61));
        if (PutStartTime(f, startTime) != 0) result = 0;
        f.SetLastDataNumber(D.U16(34));
        // Equal limits mean that none are set, so both become the channel's not-set value: 0 and 0
        // are stored as 0xEEEE twice, or as 0xF000 twice for CO2.
        if (upper == lower) upper = lower = none;
        f.SetLimitData(upper, lower);
        f.SetGroupName(static_cast<unsigned short>(n), Name8(D, 44).c_str());
        f.SetMachineName(static_cast<unsigned short>(n), Name8(D, 52).c_str());
        // Channel n takes every channels-th value from n - 1: with two channels, channel 2 gets
        // values 1, 3, 5 and so on.
        std::vector<short> v = Values(samples, count, channels, n - 1);
        return SaveValues(f, v, result);
    });
}

int WriteThcTriple(const std::wstring& path, std::span<const std::uint8_t> table192,
                   std::uint32_t startTime, std::span<const std::uint8_t> samples) {
    const Bytes T(table192);
    // One record is three values of two bytes, so 6000 bytes make 1000 values a channel; an
    // incomplete record at the end is dropped.
    const std::size_t count = T.U16(58) / 6;
    if (count * 6 > samples.size() || count > kChannelCapacity) return 0;
    return WriteChannels(path, 3, [&](CFileXM8& f, int n) {
        int result = 1;
        f.SetChannelName(static_cast<unsigned short>(n), Name8(T, 136).c_str());
        f.SetVersion(0, 1, 0, T.U16(62));
        f.SetStatusVal(T.U8(11) == 0 ? 0x80 : 0, 0, 0, T.U8(10));
        f.SetRecordInterval(T.U16(0), 0);
        std::uint16_t none = kClimateNone;
        // The order is fixed as CO2, temperature, humidity, and must match the interleaving that
        // Values undoes with width 3.
        if (n == 1) {
            f.SetUnitInfo(Ansi(2032).c_str(), 1, 0, 0, 0);
            f.SetPulseState(32);
            none = kCo2None;
        } else if (n == 2) {
            f.SetUnitInfo(Ansi(T.U8(41) == 0 ? 2003 : 2004).c_str(), 100, 0, -100, 0);
            f.SetPulseState(5);
        } else {
            f.SetUnitInfo(Ansi(2005).c_str(), 100, 0, -100, 0);
            f.SetPulseState(6);
        }
        // The attributes of channels 1 to 3 are the bytes 50, 51 and 52.
        f.SetChAttr88(T.U8(49 + static_cast<std::size_t>(n)));
        if (PutStartTime(f, startTime) != 0) result = 0;
        f.SetLastDataNumber(T.U16(56));
        // Each channel's limits take 5 bytes of the table, lower word first. For channel 2 this is
        // 23, so its lower limit is read at 23 and its upper at 25.
        const std::size_t at = 18 + 5 * static_cast<std::size_t>(n - 1);
        std::uint16_t upper = T.U16(at + 2), lower = T.U16(at);
        if (upper == lower) upper = lower = none;
        f.SetLimitData(upper, lower);
        f.SetGroupName(static_cast<unsigned short>(n), Name8(T, 128).c_str());
        f.SetMachineName(static_cast<unsigned short>(n), Name8(T, 136).c_str());
        std::vector<short> v = Values(samples, count, 3, n - 1);
        return SaveValues(f, v, result);
    });
}

namespace {

// Cuts at the first zero byte and keeps all of the given size when there is none, so a field that
// fills its width needs no terminator.
std::string Text(const char* bytes, std::size_t size) {
    std::string s(bytes, size);
    return s.substr(0, s.find('\0'));
}

// The fields both kinds of file keep, from the loaded channel; false when its samples do not
// fit the record.
bool ReadFields(CFileXM8& f, std::size_t capacity, Xm8ChannelFields& r) {
    unsigned short ch = 0;
    char name[33] = {}, group[9] = {}, machine[9] = {};
    f.GetChannelName(ch, name);
    f.GetGroupName(ch, group);
    f.GetMachineName(ch, machine);
    r.channelName = Text(name, 32);
    r.groupName = Text(group, 8);
    r.machineName = Text(machine, 8);
    unsigned short v1 = 0, v2 = 0, v3 = 0;
    unsigned long v4 = 0;
    f.GetVersion(v1, v2, v3, v4);
    r.version = static_cast<std::uint32_t>(v4);
    unsigned char s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    // Only the first and fourth status values are kept. The merge writers set the second to 0 and
    // the third to a constant for the kind of file.
    f.GetStatusVal(s1, s2, s3, s4);
    r.status1 = s1;
    r.status4 = s4;
    unsigned long interval = 0;
    unsigned char unit = 0, extra = 0;
    f.GetRecordInterval(interval, unit, extra);
    r.interval = static_cast<std::uint32_t>(interval);
    std::tm tm{};
    unsigned short ms = 0;
    f.GetRecSTime(&tm, ms);
    // The file holds local time without saying whether summer time applied. With -1, mktime works
    // that out itself, which reverses the localtime_r call in PutStartTime.
    tm.tm_isdst = -1;
    r.startTime = static_cast<std::uint32_t>(std::mktime(&tm));
    char shortUnit[9] = {};
    short a = 0, c = 0;
    unsigned char b = 0, d = 0;
    f.GetUnitInfo(shortUnit, a, b, c, d);
    r.shortUnit = Text(shortUnit, 8);
    r.pulseState = f.GetPulseState();
    r.attribute = f.GetChAttr88();
    r.freqChannel = f.GetFreqChannel();
    const std::size_t count = f.GetDataNumber();
    // Tested before the vector is sized, so an oversized count in a file cannot cause a large
    // allocation.
    if (count > capacity) return false;
    f.GetLastDataNumber(r.lastDataNumber);
    r.samples.assign(count, 0);
    // GetRawData fills existing elements, hence the assign before it. A channel without samples is
    // accepted and the read is skipped.
    if (count > 0 && f.GetRawData(r.samples.data(), r.samples.size()) == 0) return false;
    f.GetLimitData(r.limit1, r.limit2);
    return true;
}

// Record must derive from Xm8ChannelFields. The extra function reads what only one kind of file
// has, and runs after the common fields were read successfully.
template <typename Record, typename Extra>
int ReadXm8Channels(const std::wstring& path, std::span<Record> room, int& count,
                    std::size_t capacity, Extra&& extra) {
    CFileXM8 f;
    if (f.ReadOpen(SystemPath(path).c_str()) != 1) return 0;
    if (f.LoadHeader() != 1) {
        f.Close();
        return 0;
    }
    // Set only once the header is loaded; after an earlier return the caller's count is unchanged.
    count = 0;
    const int result = ReadChannelsIntoRoom(f, room, count, [&](CFileXM8& file, Record& r) {
        if (!ReadFields(file, capacity, r)) return false;
        extra(file, r);
        return true;
    });
    f.Close();
    if (result != 1) return result;
    // A file without a channel is no data set to merge.
    return count > 0 ? 1 : 0;
}

// What both merge writers set of a record; the running result of the channel so far.
int PutFields(CFileXM8& f, int n, const Xm8ChannelFields& r, unsigned char status3) {
    const unsigned short ch = static_cast<unsigned short>(n);
    int result = f.SetChannelName(ch, r.channelName.c_str());
    f.SetGroupName(ch, r.groupName.c_str());
    f.SetMachineName(ch, r.machineName.c_str());
    f.SetVersion(0, 1, 0, r.version);
    f.SetStatusVal(r.status1, 0, status3, r.status4);
    f.SetRecordInterval(r.interval, 0);
    return result;
}

// The second half of the common fields, called once the merge writer has set the unit information.
// A start time that is not accepted turns the passed result into 0.
int PutTail(CFileXM8& f, const Xm8ChannelFields& r, int result) {
    f.SetPulseState(r.pulseState);
    f.SetFreqChannel(r.freqChannel);
    if (PutStartTime(f, r.startTime) != 0) result = 0;
    f.SetTimeOffset(0, 0);
    f.SetLastDataNumber(r.lastDataNumber);
    return result;
}

int SaveRecordValues(CFileXM8& f, const Xm8ChannelFields& r, int result) {
    // The record is const, so the samples are handed over from a copy that lives until the channel
    // is saved.
    std::vector<short> values = r.samples;
    f.SetRawData(0, static_cast<unsigned long>(values.size()), values.data());
    f.SetVScrollOffset(0);
    f.SetChAttr88(r.attribute);
    f.SetLimitData(r.limit1, r.limit2);
    if (values.empty()) return result;
    return f.SaveChannel();
}

}  // namespace

int ReadXmxChannels(const std::wstring& path, std::span<XmxChannelRecord> room, int& count) {
    return ReadXm8Channels(path, room, count, kXmxRecordCapacity,
                           [](CFileXM8& f, XmxChannelRecord& r) {
                               // All five head bytes are kept in the record, but WriteXmxMerged
                               // passes on only the last four.
                               unsigned char mark = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0;
                               f.GetHeadPart36(mark, b1, b2, b3, b4);
                               r.headPart = {mark, b1, b2, b3, b4};
                               char unit[9] = {};
                               short slope = 0, offset = 0;
                               unsigned char slopeDigits = 0, offsetDigits = 0;
                               f.GetUnitInfo(unit, slope, slopeDigits, offset, offsetDigits);
                               r.unitText = Text(unit, 8);
                               r.slope = slope;
                               r.slopeDigits = slopeDigits;
                               r.offset = offset;
                               r.offsetDigits = offsetDigits;
                           });
}

int ReadThcChannels(const std::wstring& path, std::span<ThcChannelRecord> room, int& count) {
    return ReadXm8Channels(path, room, count, kThcRecordCapacity,
                           [](CFileXM8&, ThcChannelRecord&) {});
}

int WriteXmxMerged(const std::wstring& path, std::span<const XmxChannelRecord> records) {
    // Channels are renumbered from 1 in the order of the span, whatever their numbers were in the
    // source files.
    return WriteChannels(path, static_cast<int>(records.size()), [&](CFileXM8& f, int n) {
        const XmxChannelRecord& r = records[static_cast<std::size_t>(n - 1)];
        int result = PutFields(f, n, r, 1);
        f.SetUnitInfo(r.unitText.c_str(), r.slope, r.slopeDigits, r.offset, r.offsetDigits);
        result = PutTail(f, r, result);
        // Only these two attributes carry the head bytes, the same pair that marks a counter in
        // WriteXmxDataSet.
        if (r.attribute == 'M' || r.attribute == 'N')
            f.SetHeadPart36(r.headPart[1], r.headPart[2], r.headPart[3], r.headPart[4]);
        return SaveRecordValues(f, r, result);
    });
}

int WriteThcMerged(const std::wstring& path, std::span<const ThcChannelRecord> records) {
    return WriteChannels(path, static_cast<int>(records.size()), [&](CFileXM8& f, int n) {
        const ThcChannelRecord& r = records[static_cast<std::size_t>(n - 1)];
        int result = PutFields(f, n, r, 0);
        // The scale is rebuilt from the attribute: 'B' is the CO2 channel with slope 1 and offset
        // 0.
        if (r.attribute == 'B')
            f.SetUnitInfo(r.shortUnit.c_str(), 1, 0, 0, 0);
        else
            f.SetUnitInfo(r.shortUnit.c_str(), 100, 0, -100, 0);
        result = PutTail(f, r, result);
        return SaveRecordValues(f, r, result);
    });
}
