// The graph command's merge: two downloaded files per file kind written by the download's
// writers, merged into one and read back; a merge refused for capacity; a KVX-848 channel
// without limits that stays without; the failures the command reports.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "CFileLkx/CFileLkx.h"
#include "graph/MergeDataSets.h"
#include "nq/codepage.h"
#include "nq/testing.h"
#include "output/LkxFiles.h"
#include "output/XmxFiles.h"
#include "tests/TestBlock.h"

namespace {

namespace fs = std::filesystem;

// Turns 16-bit values into the byte form the writers take, low byte first: 400 is 0x0190 and
// becomes 0x90, 0x01.
std::vector<std::uint8_t> SampleBytes(std::initializer_list<std::uint16_t> values) {
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t v : values) {
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return bytes;
}

constexpr std::uint32_t kStart = 1700000000;

class MergeTest : public ::testing::Test {
  protected:
    nq::testing::ScopedEnv tz_{"TZ", "Asia/Tokyo"};
    nq::testing::ScopedTempDir dir_{"merge"};
    // The member tz_ has set TZ by the time SetUp runs; tzset makes the C library take it over.
    void SetUp() override { tzset(); }
    void TearDown() override { tzset(); }
    std::wstring Path(const std::string& name) { return nq::codepage::utf8ToWide(dir_.file(name)); }

    // Writes a one-record lkx file through the download's writer and returns its path. The limits
    // of the first channel come from the caller, those of the second are fixed. For a two-channel
    // machine code the samples alternate between the channels. The check is an EXPECT, since an
    // ASSERT cannot stand in a function that returns a value.
    std::wstring Lkx(const std::string& name, std::uint16_t machine, std::uint16_t upper,
                     std::uint16_t lower, std::vector<std::uint16_t> samples) {
        LkxChannelRecord r;
        r.interval = 600;
        r.unit = 13;
        r.machineCode = machine;
        r.startTime = kStart;
        r.name = name;
        r.ch1Upper = upper;
        r.ch1Lower = lower;
        r.ch2Upper = 1900;
        r.ch2Lower = 1100;
        r.uniqueSerial = 0x01020304;
        r.samples = std::move(samples);
        const std::wstring path = Path(name + ".lkx");
        EXPECT_EQ(WriteLkxDataSet(path, r), 1);
        return path;
    }
};

TEST_F(MergeTest, LkxFilesMergedAndReadBack) {
    // A two-channel logger with an upper limit only, and a KVX-848 without limits.
    const std::wstring a = Lkx("A", 94, 1250, 61536, {1200, 1500, 1210, 1510, 1220, 1520});
    // 0xEEEE stands for a limit that is not set, and has to come back as 0xEEEE after the merge.
    const std::wstring b = Lkx("B", 161, 0xEEEE, 0xEEEE, {1300, 1301});
    const std::wstring out = Path("merged.lkx");
    // The first argument picks the file kind: 0 for lkx here, 7 for iur, 8 for xmx and 9 for thc
    // in the tests below. The later checks need the file, hence the ASSERT.
    ASSERT_EQ(MergeDataSetFiles(0, {a, b}, out).result, MergeOutcome::Done);

    std::array<LkxChannelRecord, 8> records;
    int count = 0;
    ASSERT_EQ(ReadLkxChannels(out, records, count), 1);
    // Two channels from the first file and one from the second, in the order of the inputs.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(records[0].name, "A");
    // The alternating samples of A are taken apart: positions 0, 2 and 4 go to the first channel,
    // 1, 3 and 5 to the second.
    EXPECT_EQ(records[0].samples, (std::vector<std::uint16_t>{1200, 1210, 1220}));
    EXPECT_EQ(records[1].samples, (std::vector<std::uint16_t>{1500, 1510, 1520}));
    // The record was written with unit 13 alone; the second channel of the pair reads back as 208.
    EXPECT_EQ(records[1].unit, 208);
    EXPECT_EQ(records[2].samples, (std::vector<std::uint16_t>{1300, 1301}));
    EXPECT_EQ(records[2].machineCode, 161);
    EXPECT_EQ(records[0].startTime, kStart);
    EXPECT_EQ(records[0].interval, 600);
    EXPECT_EQ(records[0].uniqueSerial, 0x01020304u);
    EXPECT_EQ(records[0].ch1Upper, 1250);

    // The limits as the merged file holds them: 'C', the humidity channel 'H', and none for the
    // KVX-848 channel (not 10000 and 60536).
    CFileLkx f;
    // A second look with the file class itself, because ReadLkxChannels turns the limits back into
    // their raw form. The order is open, header, then one LoadChannel before the limits and values
    // of each channel.
    ASSERT_EQ(f.ReadOpen(dir_.file("merged.lkx").c_str()), 1);
    f.LoadHeader();
    std::vector<std::tuple<short, short, unsigned char>> limits;
    while (f.LoadChannel() > 0) {
        short upper = 0, lower = 0;
        unsigned char letter = 0;
        f.GetLimit(upper, lower, letter);
        limits.emplace_back(upper, lower, letter);
        // The values are read and dropped. A channel of this file has three at most, so 64 places
        // are plenty.
        std::vector<unsigned short> skip(64);
        f.GetRawData(skip.data(), skip.size());
    }
    f.Close();
    ASSERT_EQ(limits.size(), 3u);
    // The raw upper limit 1250 is stored as 1250 - 1000 = 250, tenths of a degree. The lower limit
    // that is not set becomes 0x8000.
    EXPECT_EQ(limits[0],
              std::make_tuple(short{250}, short(0x8000), static_cast<unsigned char>('C')));
    EXPECT_EQ(std::get<2>(limits[1]), 'H');
    EXPECT_EQ(std::get<2>(limits[2]), 0);
    EXPECT_EQ(records[2].ch1Upper, 0xEEEE);
    EXPECT_EQ(records[2].ch1Lower, 0xEEEE);
}

TEST_F(MergeTest, MoreChannelsThanFitAndFailures) {
    std::vector<std::wstring> inputs;
    // Each file brings two channels, so five files ask for ten where a merged file holds eight.
    for (int i = 0; i < 5; ++i)
        inputs.push_back(Lkx("T" + std::to_string(i), 94, 1250, 1250, {1200, 1500}));
    const std::wstring out = Path("m.lkx");
    const MergeOutcome full = MergeDataSetFiles(0, inputs, out);
    EXPECT_EQ(full.result, MergeOutcome::TooManyChannels);
    // The first four inputs fill the eight places, so the fifth is the one named.
    EXPECT_EQ(full.failedPath, inputs[4]);
    EXPECT_FALSE(fs::exists(dir_.file("m.lkx")));
    // Four files make exactly eight channels, the largest merge that fits.
    inputs.pop_back();
    EXPECT_EQ(MergeDataSetFiles(0, inputs, out).result, MergeOutcome::Done);

    // The good input comes first, so the path reported has to be that of the file that failed and
    // not simply the first one.
    const MergeOutcome missing = MergeDataSetFiles(0, {inputs[0], Path("gone.lkx")}, Path("x.lkx"));
    EXPECT_EQ(missing.result, MergeOutcome::OpenFailed);
    EXPECT_EQ(missing.failedPath, Path("gone.lkx"));
    // The input can be read but the target's folder does not exist: a failure of the output is
    // told apart from one of an input.
    EXPECT_EQ(MergeDataSetFiles(0, {inputs[0]}, Path("no/such/folder/x.lkx")).result,
              MergeOutcome::WriteFailed);
    // Nine records are refused by the writer itself.
    std::vector<LkxChannelRecord> nine(9);
    // Called directly, without MergeDataSetFiles and its own check of the channel count before it.
    EXPECT_EQ(WriteLkxMerged(Path("nine.lkx"), nine), 0);
    EXPECT_FALSE(fs::exists(dir_.file("nine.lkx")));
}

TEST_F(MergeTest, IurFilesMergedAndReadBack) {
    std::vector<std::wstring> inputs;
    for (const char* name : {"LUX1", "LUX2"}) {
        Block<128> d;
        // The header the writer reads, by byte offset: the interval at 0, the byte count of the
        // samples at 30, the last data number at 34, the serial at 36, the two channel letters at
        // 42 and 43, the name at 52 and the model at 62. The first channel's limits are at 22 and
        // 20, the second's at 27 and 25. The checks after the merge look for these same values.
        d.U16(0, 60)
            .U8(10, 2)
            .U16(30, 8)
            .U16(34, 7)
            .U32(36, 0xA0B0C0D0)
            .U8(42, 'I')
            .U8(43, 'U')
            .Text(52, name)
            .U8(62, 87)
            .U16(22, 5000)
            .U16(20, 0xEEEE)
            .U16(27, 40)
            .U16(25, 40)
            .U16(117, 123)
            .U32(101, 5)
            .U16(105, 1000)
            .U16(107, 0);
        const std::wstring path = Path(std::string(name) + ".iur");
        // Four values of two bytes make the 8 bytes announced at offset 30. They alternate between
        // the channels: 100 and 200 for the first, 1 and 2 for the second.
        ASSERT_EQ(WriteIurPair(path, d.b, kStart, SampleBytes({100, 1, 200, 2})), 1);
        inputs.push_back(path);
    }
    const std::wstring out = Path("m.iur");
    ASSERT_EQ(MergeDataSetFiles(7, inputs, out).result, MergeOutcome::Done);
    std::array<IurChannelRecord, 8> r;
    int count = 0;
    ASSERT_EQ(ReadIurChannels(out, r, count), 1);
    // Two files of two channels: records 0 and 1 are from LUX1, 2 and 3 from LUX2.
    ASSERT_EQ(count, 4);
    EXPECT_EQ(r[0].name, "LUX1");
    EXPECT_EQ(r[2].name, "LUX2");
    EXPECT_EQ(r[0].unit, 'I');
    EXPECT_EQ(r[1].unit, 'U');
    EXPECT_EQ(r[0].samples, (std::vector<std::uint16_t>{100, 200}));
    EXPECT_EQ(r[1].samples, (std::vector<std::uint16_t>{1, 2}));
    EXPECT_EQ(r[0].upper, 5000);
    // A limit that is not set went in as 0xEEEE and comes back as 0xFFFE, this file kind's own
    // mark.
    EXPECT_EQ(r[0].lower, static_cast<std::int16_t>(0xFFFE));
    EXPECT_EQ(r[0].limitLetter, 'I');
    EXPECT_EQ(r[1].upper, static_cast<std::int16_t>(0xFFFE));  // equal values: none
    EXPECT_EQ(r[0].integratedValue, 123);
    EXPECT_EQ(r[0].machineCode, 87u);
    EXPECT_EQ(r[0].lastDataNumber, 7);
    // The serial 0xA0B0C0D0 is kept low byte first, so its first byte is 0xD0.
    EXPECT_EQ(r[0].uniqueSerial[0], 0xD0);
    EXPECT_EQ(r[0].interval, 60);
    EXPECT_EQ(r[0].startTime, kStart);
}

TEST_F(MergeTest, XmxFilesMergedAndReadBack) {
    std::vector<std::wstring> inputs;
    for (const char* name : {"P1", "P2"}) {
        Block<64> p;
        // An xmx file is written from two blocks: this one carries the model, the group and unit
        // names and the start time, the next one the fields of the channel.
        p.U16(0, 165).U32(24, kStart).Text(4, "GRP").Text(13, "UNIT");
        Block<64> h;
        h.U16(0, 30)
            .U8(10, 3)
            .U8(11, 0)
            .U16(30, 6)
            .U16(34, 9)
            .U8(42, 'N')
            .Text(52, name)
            .U8(61, 1)
            .U8(62, 165)
            .U16(22, 500)
            .U8(29, 2)
            .U8(25, 1)
            .U8(26, 2)
            .U8(27, 3)
            .U8(28, 4);
        XmxChannelScale scale;
        // The unit and slope are handed over beside the blocks and have to reach the merged file
        // from there.
        std::strcpy(scale.unit1, "pulse");
        scale.slope1 = 25;
        scale.slope1Digits = 1;
        const std::wstring path = Path(std::string(name) + ".xmx");
        // Three values of two bytes, the 6 bytes announced at offset 30 of the channel block.
        ASSERT_EQ(WriteXmxDataSet(path, p.b, h.b, scale, 1, SampleBytes({10, 20, 30})), 1);
        inputs.push_back(path);
    }
    const std::wstring out = Path("m.xmx");
    ASSERT_EQ(MergeDataSetFiles(8, inputs, out).result, MergeOutcome::Done);
    std::array<XmxChannelRecord, 8> r;
    int count = 0;
    ASSERT_EQ(ReadXmxChannels(out, r, count), 1);
    // These files hold one channel each, so the record index is also the index of the input.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(r[0].channelName, "P1");
    EXPECT_EQ(r[1].channelName, "P2");
    EXPECT_EQ(r[0].groupName, "GRP");
    EXPECT_EQ(r[0].machineName, "UNIT");
    EXPECT_EQ(r[0].samples, (std::vector<short>{10, 20, 30}));
    EXPECT_EQ(r[0].pulseState, 12);
    EXPECT_EQ(r[0].attribute, 'N');
    EXPECT_EQ(r[0].unitText, "pulse");
    // Slope and digits stay two separate numbers: 25 with one digit is not turned into 2.5.
    EXPECT_EQ(r[0].slope, 25);
    EXPECT_EQ(r[0].slopeDigits, 1);
    EXPECT_EQ(r[0].freqChannel, 1);
    EXPECT_EQ(r[0].lastDataNumber, 9);
    EXPECT_EQ(r[0].version, 165u);
    EXPECT_EQ(r[0].startTime, kStart);
    EXPECT_EQ(r[0].interval, 30u);
    // Bytes 25 to 28 of the channel block come back in places 1 to 4 of headPart.
    EXPECT_EQ((std::array<std::uint8_t, 4>{r[0].headPart[1], r[0].headPart[2], r[0].headPart[3],
                                           r[0].headPart[4]}),
              (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(r[0].limit1, 500);
    EXPECT_EQ(r[0].limit2, 0);  // a counter's lower limit that is not set
}

TEST_F(MergeTest, ThcFilesMergedAndReadBack) {
    Block<128> co2;
    // A single channel: 4 bytes are two values, and 0x42 is the letter 'B' that is read back as
    // its attribute. Both limits are 1000, which counts as no limits.
    co2.U16(0, 120).U16(30, 4).U8(42, 0x42).Text(52, "CO2").U16(22, 1000).U16(20, 1000);
    Block<128> th;
    // Two channels, 13 and 208, in one block: 8 bytes are two values for each.
    th.U16(0, 120).U16(30, 8).U8(42, 13).U8(43, 208).Text(52, "TH").U16(22, 1300).U16(20, 1100);
    const std::wstring a = Path("a.thc"), b = Path("b.thc");
    // The argument before the samples is the number of channels they alternate between, 1 here and
    // 2 in the next call.
    ASSERT_EQ(WriteThcPair(a, co2.b, kStart, 1, SampleBytes({400, 410})), 1);
    ASSERT_EQ(WriteThcPair(b, th.b, kStart, 2, SampleBytes({1250, 1600, 1251, 1601})), 1);
    const std::wstring out = Path("m.thc");
    ASSERT_EQ(MergeDataSetFiles(9, {a, b}, out).result, MergeOutcome::Done);
    std::array<ThcChannelRecord, 8> r;
    int count = 0;
    ASSERT_EQ(ReadThcChannels(out, r, count), 1);
    // One channel from the first file and two from the second, so records 1 and 2 are the pair.
    ASSERT_EQ(count, 3);
    EXPECT_EQ(r[0].samples, (std::vector<short>{400, 410}));
    EXPECT_EQ(r[0].attribute, 'B');
    EXPECT_EQ(r[0].shortUnit, "ppm");
    EXPECT_EQ(r[0].limit1, 0xF000);  // equal CO2 limits: none
    EXPECT_EQ(r[1].samples, (std::vector<short>{1250, 1251}));
    EXPECT_EQ(r[2].samples, (std::vector<short>{1600, 1601}));
    EXPECT_EQ(r[1].limit1, 1300);
    EXPECT_EQ(r[2].pulseState, 6);
    // No file, or a file with a header and no channel that can be read: nothing to merge.
    int none = 0;
    EXPECT_EQ(ReadThcChannels(Path("gone.thc"), r, none), 0);
    // The stream is a temporary: it is closed at the end of this statement, so its text is in the
    // file before the read below.
    std::ofstream(dir_.file("short.xmx")) << std::string(128, 'x') << "not a channel";
    std::array<XmxChannelRecord, 8> x;
    EXPECT_EQ(ReadXmxChannels(Path("short.xmx"), x, none), 0);
    EXPECT_EQ(none, 0);
    // An input without a readable channel is reported like one that cannot be opened, even when it
    // is the only input.
    EXPECT_EQ(MergeDataSetFiles(8, {Path("short.xmx")}, Path("m.xmx")).result,
              MergeOutcome::OpenFailed);
}

// An iur or thc channel holds at most 8000 values; a file with a longer one is no file to merge
// from: the merge refuses it by name and writes nothing, rather than a file without its channels.
TEST_F(MergeTest, AChannelLongerThanItsRecordRefusesTheMerge) {
    // Writes a two-channel file with the given number of values per channel. The values run from
    // 100 to 149 and start over, small enough for a high byte of 0. The download's writers accept
    // the long channels as well, so the refusal tested below comes from the merge.
    const auto write = [&](int kind, const std::string& name, std::size_t values) {
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < 2 * values; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(100 + i % 50));
            bytes.push_back(0);
        }
        const std::wstring path = Path(name + (kind == 7 ? ".iur" : ".thc"));
        Block<128> d;
        if (kind == 7) {
            d.U16(0, 60)
                .U8(10, 2)
                .U16(30, static_cast<std::uint16_t>(4 * values))
                .U8(42, 'I')
                .U8(43, 'U')
                .Text(52, name.c_str())
                .U8(62, 87)
                .U16(22, 5000)
                .U16(20, 0xEEEE);
            EXPECT_EQ(WriteIurPair(path, d.b, kStart, bytes), 1);
        } else {
            d.U16(0, 120)
                .U16(30, static_cast<std::uint16_t>(4 * values))
                .U8(42, 13)
                .U8(43, 208)
                .Text(52, name.c_str())
                .U16(22, 1300)
                .U16(20, 1100);
            EXPECT_EQ(WriteThcPair(path, d.b, kStart, 2, bytes), 1);
        }
        return path;
    };
    struct Case {
        int kind;
        std::size_t first, second;  // values per channel of the two inputs
        int failed;                 // the input refused; -1: merged
    };
    // 8000 is the longest channel that merges and 8001 the first that does not. The long file
    // comes once as the second and once as the first input, so the path reported is checked for
    // both places.
    const Case cases[] = {
        {7, 8000, 2, -1}, {7, 2, 8001, 1}, {7, 8001, 2, 0},
        {9, 8000, 2, -1}, {9, 2, 8001, 1}, {9, 8001, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.first << " " << c.second);
        const std::vector<std::wstring> inputs = {write(c.kind, "A", c.first),
                                                  write(c.kind, "B", c.second)};
        const std::wstring out = Path(c.kind == 7 ? "m.iur" : "m.thc");
        // The cases of one kind share the output name. Without this the file merged by the first
        // case would still be there when a later one checks that nothing was written.
        fs::remove(out);
        const MergeOutcome outcome = MergeDataSetFiles(c.kind, inputs, out);
        if (c.failed < 0) {
            ASSERT_EQ(outcome.result, MergeOutcome::Done);
            int count = 0;
            if (c.kind == 7) {
                std::array<IurChannelRecord, 8> r;
                ASSERT_EQ(ReadIurChannels(out, r, count), 1);
                // The longest channel allowed comes back whole, not cut.
                EXPECT_EQ(r[0].samples.size(), c.first);
            } else {
                std::array<ThcChannelRecord, 8> r;
                ASSERT_EQ(ReadThcChannels(out, r, count), 1);
                EXPECT_EQ(r[0].samples.size(), c.first);
            }
            EXPECT_EQ(count, 4);
        } else {
            // A channel that is too long has no result of its own: it counts as an input that
            // cannot be opened, and failedPath says which one.
            EXPECT_EQ(outcome.result, MergeOutcome::OpenFailed);
            EXPECT_EQ(outcome.failedPath, inputs[static_cast<std::size_t>(c.failed)]);
            EXPECT_FALSE(fs::exists(out));
        }
    }
}

}  // namespace
