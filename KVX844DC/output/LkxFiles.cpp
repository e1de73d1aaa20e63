/*
 * Writes channel files through CFileLkx, reads them back and merges records into one file. Three
 * sources feed the writers: a finished channel record, a raw header block decoded through an
 * offset table, or records that a reader filled earlier. The writers all end in WriteChannels,
 * which stages the file, registers the channel numbers, saves the header and then calls a
 * per-channel function that must set the fields and save the samples. The readers share
 * ReadChannels in the same way. Reader and merge writer are a matched pair: the no-limit values,
 * the status value 2 and the limit offset of 1000 that one produces are what the other expects.
 */
#include "output/LkxFiles.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "CFileLkx/CFileLkx.h"
#include "helpers/ByteFields.h"
#include "nq/bytes.h"
#include "output/OutputFiles.h"

namespace {

// The collector's two no-limit marks differ from each other, so a missing pair does not show up as
// equal limits and needs its own test in RuleT.
constexpr std::uint16_t kTempUpperNone = 11000;
constexpr std::uint16_t kTempLowerNone = 61536;
// Seen as a signed 16-bit value this is -32768, which is how it passes through SetLimit and
// GetLimit.
constexpr std::uint16_t kFileNone = 0x8000;
constexpr std::uint16_t kDeviceLightNone = 0xEEEE;
constexpr std::uint16_t kFileLightNone = 0xFFFE;
constexpr std::uint32_t kIntervalClamp = 3600;
constexpr std::uint8_t kSerialKind = 241;
constexpr std::uint8_t kKindI = 'I', kKindU = 'U', kCelsius = 13;

// Turns a raw limit pair into the stored form. Raw 1300 and 1200 become 300 and 200; a raw value
// under 1000 wraps in 16 bits and turns negative again in PutLimit, so 900 is stored as -100.
// Equal limits count as no limit. With just one side missing, the pair keeps its letter and that
// side becomes 0x8000.
FileLimit RuleT(std::uint16_t upper, std::uint16_t lower, std::uint8_t letter) {
    if (upper == lower) return {};
    const bool upperNone = upper == kTempUpperNone;
    const bool lowerNone = lower == kTempLowerNone;
    if (upperNone && lowerNone) return {};
    return {upperNone ? kFileNone : static_cast<std::uint16_t>(upper - 1000),
            lowerNone ? kFileNone : static_cast<std::uint16_t>(lower - 1000), letter};
}

// Illuminance and UV channels keep their raw values.
FileLimit RuleLight(std::uint16_t upper, std::uint16_t lower, std::uint8_t letter) {
    // The default FileLimit holds 0x8000 on both sides, the temperature mark, so the light
    // channels need their own empty value.
    const FileLimit none{kFileLightNone, kFileLightNone, 0};
    if (upper == lower) return none;
    // The device mark is translated before the test for two missing sides, so that test has a
    // single mark to look for and also catches a pair that mixes both marks.
    if (upper == kDeviceLightNone) upper = kFileLightNone;
    if (lower == kDeviceLightNone) lower = kFileLightNone;
    if (upper == kFileLightNone && lower == kFileLightNone) return none;
    return {upper, lower, letter};
}

// The casts keep the bit pattern: 0xFF9C goes in as -100, and 0x8000 as -32768.
void PutLimit(CFileLkx& f, const FileLimit& l) {
    f.SetLimit(static_cast<short>(l.upper), static_cast<short>(l.lower), l.letter);
}

// Stores the serial low byte first and leaves the last four bytes zero: 0x12345678 becomes 78 56
// 34 12 00 00 00 00. ReadLkxChannels takes it back with a little-endian read of the first four
// bytes.
void PutSerial(CFileLkx& f, std::uint32_t serial) {
    std::uint8_t bytes[8] = {};
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(serial >> (8 * i));
    f.SetUniqueSerial(kSerialKind, bytes);
}

// Units 208 and 209 also need the sub-unit set, so the writers go through here instead of calling
// SetUnit directly.
void PutUnit(CFileLkx& f, std::uint8_t unit) {
    f.SetUnit(unit);
    if (unit == 208 || unit == 209) f.SetUnitSub(1);
}

// A status of 2 means none: the on flag and the stored value both become 0, while b and the fourth
// byte are still written. ReadStatus undoes this by turning a cleared flag back into 2.
void PutStatus(CFileLkx& f, std::uint8_t a, std::uint8_t b, std::uint8_t fourth) {
    f.SetStatusVal(a != 2 ? 1 : 0, b, a != 2 ? a : 0, fourth);
}

// The common frame: the file is made under a temporary name, its header written, then each
// channel in turn until one fails; only a file whose every channel was saved takes the path.
template <typename Channel>
int WriteChannels(const std::wstring& path, int channels, Channel&& channel) {
    // The channel function gets the open file and a channel number counted from 1, and must return
    // 1 for success. It has to save the channel itself, since the loop below only prepares the
    // parameters and checks the result.
    StagedFile staged(SystemPath(path));
    if (!staged.ok()) return 0;
    CFileLkx f;
    if (f.WriteOpen(staged.temp()) != 1) return 0;
    f.StartSetHeader();
    // The channel numbers are registered before SaveHeader, so the number of channels must be
    // known before the first one is written.
    for (int n = 1; n <= channels; ++n) f.RegistChannelNo(static_cast<short>(n));
    if (f.SaveHeader() != 1) {
        f.Close();
        return 0;
    }
    // Starting at 0 means that a call with no channels fails and commits nothing, as happens when
    // a merge is given an empty list of records.
    int result = 0;
    for (int n = 1; n <= channels; ++n) {
        f.StartSetParameter();
        result = channel(f, n);
        if (result != 1) break;
    }
    // The file is closed before the commit, and a failed close counts as a failed write, so a file
    // that was not finished properly does not take the path.
    if (f.Close() != 1) result = 0;
    return result == 1 && staged.Commit() ? 1 : 0;
}

// Channel k of records of `width` values.
std::vector<std::uint16_t> Channel(const std::vector<std::uint16_t>& values, int width, int k) {
    // Picks value k, counted from 0, out of each whole record; an incomplete last record is
    // dropped for every k, so the channels come out equally long. With five values and a width of
    // 2, k = 1 takes indexes 1 and 3, and k = 0 takes 0 and 2 but not 4.
    std::vector<std::uint16_t> out;
    out.reserve(values.size() / static_cast<std::size_t>(width));
    for (std::size_t i = static_cast<std::size_t>(k);
         i + static_cast<std::size_t>(width - k) <= values.size();
         i += static_cast<std::size_t>(width))
        out.push_back(values[i]);
    return out;
}

// The vector must stay alive and unchanged until SaveChannel returns. It is taken as non-const
// because SetRawData gets a pointer to writable values, so callers hand over a vector of their
// own.
int SaveValues(CFileLkx& f, std::vector<std::uint16_t>& values) {
    f.SetRawData(static_cast<unsigned long>(values.size()), values.data());
    return f.SaveChannel();
}

// Where a family writer finds each value in its header block.
struct FamilyLayout {
    // These are byte offsets from the start of the block. Entries that a family does not use are
    // filled with zeros, which is harmless only while WriteFamily does not read them.
    std::size_t interval, start, statusA, statusB, fourth, byteCount, lastNumber, serial;
    std::size_t kinds;
    bool machineByte;  // the machine code is one byte (else 16 bits)
    std::size_t machine;
    // WriteFamily gives the other channels 0xFF. With fourthNeedsCelsius the byte is used only if
    // the first channel's kind is 13.
    int fourthChannel;  // the channel that gets the fourth status byte
    bool fourthNeedsCelsius;
    std::size_t limits[4][2];  // (upper, lower) per channel
    // Without an offset, no integrated value is set for channels of that kind.
    std::optional<std::size_t> integI, integU;
    std::size_t calib12, calib34;
    std::size_t points[4][2];
    const char* file;
};

// The start offset of 0 is a filler, because WriteIurPair passes the start time itself. The zero
// pairs belong to channels 3 and 4, which a pair never reaches.
constexpr FamilyLayout kIurPair{0,
                                0,
                                10,
                                11,
                                16,
                                30,
                                34,
                                36,
                                42,
                                true,
                                62,
                                1,
                                true,
                                {{22, 20}, {27, 25}, {0, 0}, {0, 0}},
                                117,
                                119,
                                101,
                                101,
                                {{105, 107}, {109, 111}, {0, 0}, {0, 0}},
                                "iur"};
// As with the pair, the start time comes from the caller and the start offset is not read.
constexpr FamilyLayout kIurQuad{0,
                                0,
                                10,
                                11,
                                41,
                                58,
                                56,
                                45,
                                50,
                                false,
                                62,
                                3,
                                false,
                                {{20, 18}, {25, 23}, {30, 28}, {35, 33}},
                                54,
                                166,
                                168,
                                180,
                                {{172, 174}, {176, 178}, {184, 186}, {188, 190}},
                                "iur"};
// This is the one layout whose start time is read from the block, at offset 2, because
// WriteLkxQuad passes none.
constexpr FamilyLayout kLkxQuad{0,
                                2,
                                10,
                                11,
                                44,
                                62,
                                60,
                                48,
                                53,
                                false,
                                66,
                                3,
                                false,
                                {{20, 18}, {26, 24}, {32, 30}, {38, 36}},
                                std::nullopt,
                                std::nullopt,
                                172,
                                184,
                                {{176, 178}, {180, 182}, {188, 190}, {192, 194}},
                                "lkx"};

// Decodes a block by its layout and writes one file from it. A start time given by the caller wins
// over the one in the block. `name` is called once per channel with the block and the channel
// number.
int WriteFamily(const std::wstring& path, const FamilyLayout& L,
                std::span<const std::uint8_t> block, std::optional<std::uint32_t> startTime,
                int channels, std::span<const std::uint8_t> samples,
                const std::function<std::string(const Bytes&, int)>& name) {
    const Bytes b(block);
    const std::size_t byteCount = b.U16(L.byteCount);
    // The block's count must lie within the bytes that arrived and fit the file's channels.
    if (byteCount > samples.size()) return 0;
    // A record holds one 16-bit value per channel, so 80 bytes make 10 records of four channels.
    // The capacity test below matters for pairs: a 16-bit byte count can reach 65535, which is
    // 16383 records of two, above the limit of 16000. Four channels stop at 8191.
    const std::size_t count = byteCount / (2 * static_cast<std::size_t>(channels));
    if (count > kLkxChannelCapacity) return 0;
    // Only whole records are taken, so stray bytes after the last one are ignored.
    const std::vector<std::uint16_t> values =
        Samples16(samples.first(count * 2 * static_cast<std::size_t>(channels)));
    const long start = static_cast<long>(startTime ? *startTime : b.U32(L.start));
    // The first channel's kind decides for both channels of a pair whether the light rule or the
    // temperature rule applies.
    const bool lightPair = b.U8(L.kinds) == kKindI;
    return WriteChannels(path, channels, [&](CFileLkx& f, int n) {
        const std::uint8_t kind = b.U8(L.kinds + static_cast<std::size_t>(n - 1));
        f.SetChannel(static_cast<short>(n), name(b, n).c_str());
        f.SetRecordInterval(b.U16(L.interval));
        f.SetDate(&start);
        PutUnit(f, kind);
        f.SetMachineCode(L.machineByte ? b.U8(L.machine) : b.U16(L.machine));
        std::uint8_t fourth = 0xFF;
        if (n == L.fourthChannel && (!L.fourthNeedsCelsius || b.U8(L.kinds) == kCelsius))
            fourth = b.U8(L.fourth);
        PutStatus(f, b.U8(L.statusA), b.U8(L.statusB), fourth);
        f.SetSampleNum(static_cast<unsigned long>(count));
        PutSerial(f, b.U32(L.serial));
        f.SetLastDataNumber(1, b.U16(L.lastNumber));
        const std::uint16_t upper = b.U16(L.limits[n - 1][0]);
        const std::uint16_t lower = b.U16(L.limits[n - 1][1]);
        // In a four-channel file channels 1 and 2 follow the light rule and channels 3 and 4 the
        // temperature rule, whatever their kinds say. The first channel of each two gets 'I' or
        // 'C', the second 'U' or 'H'.
        const bool light = channels == 2 ? lightPair : n <= 2;
        const bool first = channels == 2 ? n == 1 : n == 1 || n == 3;
        PutLimit(f, light ? RuleLight(upper, lower, first ? 'I' : 'U')
                          : RuleT(upper, lower, first ? 'C' : 'H'));
        if (kind == kKindI && L.integI) f.SetIntegVal(b.U16(*L.integI));
        if (kind == kKindU && L.integU) f.SetIntegVal(b.U16(*L.integU));
        const short a = b.S16(L.points[n - 1][0]);
        const short c = b.S16(L.points[n - 1][1]);
        // The point pair 1000 and 0 means that no calibration is written for this channel.
        // Otherwise channels 1 and 2 share one calibration value and channels 3 and 4 the other,
        // and the last two points are fixed at 3, as in WriteIurMerged.
        if (!(a == 1000 && c == 0)) {
            short points[4] = {a, c, 3, 3};
            f.SetCalibrateInfo(2, b.S32(n <= 2 ? L.calib12 : L.calib34), points);
        }
        std::vector<std::uint16_t> ch = Channel(values, channels, n - 1);
        return SaveValues(f, ch);
    });
}

}  // namespace

// The merge writer passes channel 1 for every record and corrects the letter afterwards, so a
// change to the letters here reaches it too.
FileLimit LimitRuleT(int channel, std::uint16_t upper, std::uint16_t lower) {
    if (channel != 1 && channel != 2) return {};
    return RuleT(upper, lower, channel == 1 ? 'C' : 'H');
}

// Unlike RuleT, both sides use the same missing mark, and the letter is 'C' in every stored pair.
// Raw 1250 with a lower limit of 0xEEEE gives 250 and 0x8000.
FileLimit LimitRuleE(int channel, std::uint16_t upper, std::uint16_t lower) {
    if (channel != 1 || upper == lower) return {};
    const bool upperNone = upper == kDeviceLightNone;
    const bool lowerNone = lower == kDeviceLightNone;
    if (upperNone && lowerNone) return {};
    return {upperNone ? kFileNone : static_cast<std::uint16_t>(upper - 1000),
            lowerNone ? kFileNone : static_cast<std::uint16_t>(lower - 1000), 'C'};
}

int WriteLkxDataSet(const std::wstring& path, const LkxChannelRecord& r) {
    const std::uint16_t m = r.machineCode;
    // These three machine codes deliver two interleaved values per record. The others are taken as
    // one channel, so a code missing here would have its two channels written as a single series.
    const int channels = m == 94 || m == 88 || m == 85 ? 2 : 1;
    const std::size_t count = r.samples.size() / static_cast<std::size_t>(channels);
    if (count > kLkxChannelCapacity) return 0;
    std::vector<std::uint16_t> ch1 = Channel(r.samples, channels, 0);
    std::vector<std::uint16_t> ch2 =
        channels == 2 ? Channel(r.samples, 2, 1) : std::vector<std::uint16_t>{};
    // The collector's channel-1 values of these loggers carry error marks in two ranges that the
    // files show as the one error value.
    for (std::uint16_t& v : ch1) {
        // The shift must come before the range test. 65535 becomes 32766 and 64536 becomes 31767,
        // both inside the range that is kept, while 63806 becomes 31037 and so turns into 0xEEEE
        // on the next line. Tested first, all of them would be lost. Channel 2 is not touched.
        if (v >= 0xF93E) v = static_cast<std::uint16_t>((v + 0x7FFF) % 0x10000);
        if (v > 31000 && !(v >= 31767 && v <= 32766)) v = 0xEEEE;
    }
    // This list also governs the serial and the last data number, not just the limits. UsesLimits
    // repeats it for merged files, and the two must agree or a merge would drop what the data set
    // file had.
    const bool withLimits = m == 92 || m == 93 || m == 94 || m == 161 || m == 162 || m == 21761 ||
                            m == 21762 || m == 85;
    const bool ruleT = m == 85 || m == 92 || m == 93 || m == 94;
    const long start = static_cast<long>(r.startTime);
    return WriteChannels(path, channels, [&](CFileLkx& f, int n) {
        f.SetChannel(static_cast<short>(n), r.name.c_str());
        f.SetRecordInterval(std::min<std::uint32_t>(r.interval, kIntervalClamp));
        f.SetDate(&start);
        // The record carries the unit of channel 1 only; that of channel 2 follows from the
        // machine code.
        PutUnit(f, n == 1 ? r.unit : (m == 85 ? 209 : 208));
        f.SetMachineCode(m);
        PutStatus(f, r.statusA, r.statusB, r.statusC);
        f.SetSampleNum(static_cast<unsigned long>(count));
        if (withLimits) {
            PutSerial(f, r.uniqueSerial);
            f.SetLastDataNumber(1, r.lastDataNumber);
            const std::uint16_t upper = n == 1 ? r.ch1Upper : r.ch2Upper;
            const std::uint16_t lower = n == 1 ? r.ch1Lower : r.ch2Lower;
            PutLimit(f, ruleT ? LimitRuleT(n, upper, lower) : LimitRuleE(n, upper, lower));
        }
        return SaveValues(f, n == 1 ? ch1 : ch2);
    });
}

int WriteLkxQuad(const std::wstring& path, std::span<const std::uint8_t> block196,
                 std::span<const std::uint8_t> samples) {
    return WriteFamily(path, kLkxQuad, block196, std::nullopt, 4, samples,
                       [](const Bytes& b, int n) {
                           // The names lie in consecutive 16-byte fields, so channel 3 starts at
                           // 68 + 32 = 100.
                           return b.Narrow(68 + 16 * static_cast<std::size_t>(n - 1), 16);
                       });
}

int WriteIurPair(const std::wstring& path, std::span<const std::uint8_t> block128,
                 std::uint32_t startTime, std::span<const std::uint8_t> samples) {
    // Both channels get the same name, since the block is read at one fixed place whatever the
    // channel.
    return WriteFamily(path, kIurPair, block128, startTime, 2, samples,
                       [](const Bytes& b, int) { return b.Narrow(52, 8); });
}

int WriteIurQuad(const std::wstring& path, std::span<const std::uint8_t> table192,
                 std::uint32_t startTime, std::span<const std::uint8_t> samples) {
    return WriteFamily(path, kIurQuad, table192, startTime, 4, samples, [](const Bytes& b, int) {
        // The kind of the first channel, at offset 50, selects which of two name fields is used,
        // and all four channels then share that name.
        return b.Narrow(b.U8(50) == kKindI ? 136 : 154, 8);
    });
}

namespace {

constexpr std::uint16_t kFamilyENone = 0xEEEE;

bool UsesLimits(std::uint16_t m) {
    return m == 92 || m == 93 || m == 94 || m == 161 || m == 162 || m == 21761 || m == 21762 ||
           m == 85;
}

bool IsFamilyE(std::uint32_t m) {
    return m == 161 || m == 162 || m == 21761 || m == 21762;
}

// One byte more than the 32 a name may have, and zeroed first, so that a full-length name is still
// terminated.
std::string ChannelName(const CFileLkx& f) {
    char name[33] = {};
    f.GetChannel(name);
    return std::string(name);
}

// The status as the writers take it: A 2 when the file's status is off.
void ReadStatus(const CFileLkx& f, std::uint8_t& a, std::uint8_t& b, std::uint8_t& c) {
    unsigned char a0 = 0, sb = 0, sa = 0, sc = 0;
    f.GetStatusVal(&a0, &sb, &sa, &sc);
    a = a0 == 0 ? 2 : sa;
    b = sb;
    c = sc;
}

// Reads every channel of the file into `room`, one record a channel, by `fill`.
template <typename Record, typename Fill>
int ReadChannels(const std::wstring& path, std::span<Record> room, int& count, Fill&& fill) {
    // The file is closed whether or not the channels could be read, and a failure to read outranks
    // the result of the close, so kReadNoRoom reaches the caller unchanged. Use `count` only after
    // a 1: a failed open leaves it as it was, and a failed channel leaves it 0.
    CFileLkx f;
    if (f.ReadOpen(SystemPath(path).c_str()) != 1) return 0;
    f.LoadHeader();
    const int result = ReadChannelsIntoRoom(f, room, count, fill);
    const int closed = f.Close();
    return result == 1 ? closed : result;
}

// The loaded channel's samples, when they fit `capacity`.
bool ReadSamples(CFileLkx& f, std::size_t capacity, std::vector<std::uint16_t>& out) {
    // The length is checked before anything is allocated, and `out` is filled only on success. The
    // buffer is the byte length rounded up to 16, plus another 16 bytes: 5 samples are 10 bytes,
    // giving room for 8 + 8 = 16 values, and resize then cuts it back to 5.
    const std::size_t n = f.GetSampleNum();
    if (n > capacity) return false;
    // The class fills the padded length before it copies the samples.
    std::vector<std::uint16_t> buffer((2 * n + 15) / 16 * 8 + 8);
    if (n > 0 && static_cast<std::size_t>(f.GetRawData(buffer.data(), buffer.size())) != n)
        return false;
    buffer.resize(n);
    out = std::move(buffer);
    return true;
}

}  // namespace

int ReadLkxChannels(const std::wstring& path, std::span<LkxChannelRecord> room, int& count) {
    return ReadChannels(path, room, count, [](CFileLkx& f, LkxChannelRecord& r) {
        r.unit = f.GetUnit();
        r.name = ChannelName(f);
        long start = 0;
        f.GetDate(&start);
        r.startTime = static_cast<std::uint32_t>(start);
        r.interval = static_cast<std::uint16_t>(f.GetRecordInterval());
        r.machineCode = static_cast<std::uint16_t>(f.GetMachineCode());
        ReadStatus(f, r.statusA, r.statusB, r.statusC);
        unsigned char kind = 0, serial[8] = {};
        f.GetUniqueSerial(kind, serial);
        r.uniqueSerial = nq::le::get32(serial, 0);
        f.GetLastDataNumber(r.lastDataNumber);
        short upper = 0, lower = 0;
        unsigned char letter = 0;
        f.GetLimit(upper, lower, letter);
        // Adding 1000 undoes the subtraction of the limit rules, so a stored 300 becomes 1300 and
        // is written as 300 again. A single missing side survives as well: -32768 becomes 33768,
        // and 33768 - 1000 is 0x8000 once more. Only the channel 1 fields are filled, whichever
        // channel was read.
        if (letter != 0 && upper != lower) {
            r.ch1Upper = static_cast<std::uint16_t>(upper + 1000);
            r.ch1Lower = static_cast<std::uint16_t>(lower + 1000);
        } else if (IsFamilyE(r.machineCode)) {
            // Equal values make LimitRuleE write no limit. The marks in the other branch do the
            // same through LimitRuleT.
            r.ch1Upper = r.ch1Lower = kFamilyENone;
        } else {
            r.ch1Upper = kTempUpperNone;
            r.ch1Lower = kTempLowerNone;
        }
        return ReadSamples(f, kLkxChannelCapacity, r.samples);
    });
}

int WriteLkxMerged(const std::wstring& path, std::span<const LkxChannelRecord> records) {
    // The sizes are checked before WriteChannels opens anything, so a refused merge does not even
    // create a temporary file.
    if (records.size() > kMaxMergedRecords) return 0;
    for (const LkxChannelRecord& r : records)
        if (r.samples.size() > kLkxChannelCapacity) return 0;
    return WriteChannels(path, static_cast<int>(records.size()), [&](CFileLkx& f, int n) {
        const LkxChannelRecord& r = records[static_cast<std::size_t>(n - 1)];
        const std::uint16_t m = r.machineCode;
        const long start = static_cast<long>(r.startTime);
        f.SetChannel(static_cast<short>(n), r.name.c_str());
        f.SetRecordInterval(std::min<std::uint32_t>(r.interval, kIntervalClamp));
        f.SetDate(&start);
        PutUnit(f, r.unit);
        f.SetMachineCode(m);
        PutStatus(f, r.statusA, r.statusB, r.statusC);
        f.SetSampleNum(static_cast<unsigned long>(r.samples.size()));
        if (UsesLimits(m)) {
            PutSerial(f, r.uniqueSerial);
            f.SetLastDataNumber(1, r.lastDataNumber);
            // Each record was read as a channel of its own, with its limits in the channel 1
            // fields. That is why channel 1 is passed below even for a record that becomes channel
            // 5 of the merged file.
            const bool ruleT = m == 85 || m == 92 || m == 93 || m == 94;
            FileLimit limit = ruleT ? LimitRuleT(1, r.ch1Upper, r.ch1Lower)
                                    : LimitRuleE(1, r.ch1Upper, r.ch1Lower);
            // A humidity channel of a two-channel logger keeps its own letter.
            if (ruleT && limit.letter != 0 && (m == 94 || m == 88 || m == 85) &&
                (r.unit == 208 || r.unit == 209))
                limit.letter = 'H';
            PutLimit(f, limit);
        }
        std::vector<std::uint16_t> values = r.samples;
        return SaveValues(f, values);
    });
}

int ReadIurChannels(const std::wstring& path, std::span<IurChannelRecord> room, int& count) {
    return ReadChannels(path, room, count, [](CFileLkx& f, IurChannelRecord& r) {
        r.interval = static_cast<std::uint16_t>(f.GetRecordInterval());
        long start = 0;
        f.GetDate(&start);
        r.startTime = static_cast<std::uint32_t>(start);
        ReadStatus(f, r.statusA, r.statusB, r.statusC);
        r.unit = f.GetUnit();
        r.name = ChannelName(f);
        r.machineCode = static_cast<std::uint32_t>(f.GetMachineCode());
        unsigned short last = 0;
        if (f.GetLastDataNumber(last) == 1) r.lastDataNumber = last;
        unsigned char kind = 0, serial[8] = {};
        if (f.GetUniqueSerial(kind, serial) == 1)
            std::copy(serial, serial + 8, r.uniqueSerial.begin());
        // Limits are kept here exactly as the file stores them, with no shift by 1000, because
        // WriteIurMerged passes them straight to SetLimit. Without a limit the letter stays 0 and
        // the missing mark follows the unit: 0x8000 for temperature and humidity, 0xFFFE for
        // light.
        short upper = 0, lower = 0;
        unsigned char letter = 0;
        if (f.GetLimit(upper, lower, letter) == 1) {
            r.upper = upper;
            r.lower = lower;
            r.limitLetter = letter;
        } else if (r.unit == 13 || r.unit == 14 || r.unit == 208 || r.unit == 209) {
            r.upper = r.lower = static_cast<std::int16_t>(kFileNone);
        } else if (r.unit == kKindI || r.unit == kKindU) {
            r.upper = r.lower = static_cast<std::int16_t>(kFileLightNone);
        }
        unsigned char calibration = 0;
        long value = 0;
        short points[4] = {};
        // A kind that stays 0 tells WriteIurMerged to write no calibration. Only the first two
        // points are kept; the writer puts 3 in the other two.
        f.GetCalibrateInfo(calibration, value, points);
        r.calibrationKind = calibration;
        r.calibrationValue = static_cast<std::int32_t>(value);
        r.calibrationPoint1 = points[0];
        r.calibrationPoint2 = points[1];
        unsigned short integrated = 0;
        if (f.GetIntegVal(integrated) == 1) r.integratedValue = integrated;
        return ReadSamples(f, kIurChannelCapacity, r.samples);
    });
}

// Writes back what ReadIurChannels collected. The interval is not clamped and the serial keeps all
// eight bytes, unlike in WriteLkxMerged.
int WriteIurMerged(const std::wstring& path, std::span<const IurChannelRecord> records) {
    if (records.size() > kMaxMergedRecords) return 0;
    for (const IurChannelRecord& r : records)
        if (r.samples.size() > kIurChannelCapacity) return 0;
    return WriteChannels(path, static_cast<int>(records.size()), [&](CFileLkx& f, int n) {
        const IurChannelRecord& r = records[static_cast<std::size_t>(n - 1)];
        const long start = static_cast<long>(r.startTime);
        f.SetChannel(static_cast<short>(n), r.name.c_str());
        f.SetRecordInterval(r.interval);
        f.SetDate(&start);
        PutUnit(f, r.unit);
        f.SetMachineCode(r.machineCode);
        PutStatus(f, r.statusA, r.statusB, r.statusC);
        f.SetSampleNum(static_cast<unsigned long>(r.samples.size()));
        f.SetLastDataNumber(1, r.lastDataNumber);
        f.SetLimit(r.upper, r.lower, r.limitLetter);
        if (r.unit == kKindI || r.unit == kKindU) f.SetIntegVal(r.integratedValue);
        if (r.calibrationKind != 0) {
            short points[4] = {r.calibrationPoint1, r.calibrationPoint2, 3, 3};
            f.SetCalibrateInfo(static_cast<unsigned char>(r.calibrationKind), r.calibrationValue,
                               points);
        }
        std::uint8_t serial[8];
        std::copy(r.uniqueSerial.begin(), r.uniqueSerial.end(), serial);
        f.SetUniqueSerial(kSerialKind, serial);
        // The records are const, so SetRawData gets a copy that it may write to.
        std::vector<std::uint16_t> values = r.samples;
        return SaveValues(f, values);
    });
}
