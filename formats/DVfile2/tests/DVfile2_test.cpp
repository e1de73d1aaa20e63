/*
 * Checks the conversions, the group and data file formats and the text output against bytes and
 * values written out by hand. The image helpers build the expected file bytes from literal
 * offsets, not from the layout tables, so a wrong table row shows up as a difference. samplesOf
 * and listOf translate between vectors and the linked sample lists, and the DataFile and Group
 * fixtures give list memory back even when an ASSERT leaves a test early.
 */
#include "DVfile2/DVfile2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "nq/bytes.h"
#include "nqfmt/testing.h"

using nqfmt::testing::Bytes;
using nqfmt::testing::readBytes;
using nqfmt::testing::TempDir;
using nqfmt::testing::writeBytes;

namespace {

using nq::le::put16;

// The file image of a freshly initialised child, from the record's table of initial values.
Bytes initialChildImage() {
    // Starts from zeros, so the lines below name just the fields with another initial value.
    // Offsets are those of the file, which from the first name onwards lie lower than the ones in
    // memory.
    Bytes b(512, 0);
    put16(b, 6, 8305);
    put16(b, 192, 1);
    put16(b, 194, 1);
    // The two coefficient fields start at 206 and 222 and hold eight 16-bit values each; elements
    // 2, 3 and 4 are set, the same in both.
    for (std::size_t block : {206u, 222u}) {
        put16(b, block + 4, 0x3E00);
        put16(b, block + 6, 0x8040);
        put16(b, block + 8, 0x3E40);
    }
    b[238] = 'V';
    b[246] = 'V';
    b[302] = 1;
    put16(b, 320, 720);
    put16(b, 354, 2);
    put16(b, 356, 600);
    put16(b, 358, 2880);
    b[364] = b[365] = b[366] = 1;
    put16(b, 390, 0xFFFF);
    b[511] = 0x0A;
    return b;
}

// children goes into the count field only; the caller appends that many 512-byte child images
// itself.
Bytes initialGroupImage(std::uint16_t children) {
    Bytes b(256, 0);
    nqfmt::testing::putText(b, 0, "DVGP");
    put16(b, 42, children);
    put16(b, 47, 35);
    b[255] = 0x0A;
    return b;
}

// Follows the 32-bit next fields until DVPtr gives null, so the result shows the real length of
// the list, whatever count the record claims.
std::vector<std::int16_t> samplesOf(std::uint32_t list) {
    std::vector<std::int16_t> v;
    for (auto* n = DVPtr<DVChannelData>(list); n != nullptr; n = DVPtr<DVChannelData>(n->next))
        v.push_back(n->sample);
    return v;
}

// Allocates the whole list at once, then fills it in order through the next fields. An empty
// vector gives a loop that never touches head. The check is an EXPECT because ASSERT macros cannot
// be used in a function that returns a value.
DVChannelData* listOf(const std::vector<std::int16_t>& samples) {
    short made = 0;
    DVChannelData* head = DVAllocateChannelData(static_cast<std::uint16_t>(samples.size()), &made);
    EXPECT_EQ(made, static_cast<short>(samples.size()));
    DVChannelData* n = head;
    for (std::int16_t s : samples) {
        n->sample = s;
        n = DVPtr<DVChannelData>(n->next);
    }
    return head;
}

// Starts as all zeros, so both list fields are 0 until a test or a read sets them. The destructor
// releases whatever lists they hold at the end, which means a list stored here must not be
// released by the test as well.
struct DataFile {
    DVDataFile df{};
    ~DataFile() {
        DVReleaseChannelDataMemory(DVPtr<DVChannelData>(df.list[0]));
        DVReleaseChannelDataMemory(DVPtr<DVChannelData>(df.list[1]));
    }
};

// A group with its initial values. The destructor releases the children reachable from firstChild,
// so tests can allocate or read children without cleaning up.
struct Group {
    DVGroupData g{};
    Group() { DVInitGroupDataStructure(&g); }
    ~Group() { DVReleaseChildMemory(&g); }
};

}  // namespace

// Raw temperature and humidity values are tenths with 1000 added: 1253 gives (1253 - 1000) / 10 =
// 25.3, and 25.3 * 1.8 + 32 = 77.54 in Fahrenheit. Voltage is centred on 32768, so 33768 gives
// 1000 / 1000 = 1.0.
TEST(DVConvert, ValuesAtTheirEdges) {
    EXPECT_NEAR(DVDataConvertC(1253), 25.3, 1e-9);
    EXPECT_NEAR(DVGetHumidityFromBinary(1253), 25.3, 1e-9);
    EXPECT_NEAR(DVDataConvertF(1253), 77.54, 1e-9);
    EXPECT_NEAR(DVDataConvertV(33768), 1.0, 1e-9);
    EXPECT_NEAR(DVDataConvertC(0), -100.0, 1e-9);
    // Results are held between 1 and 99, and mode 1 also rounds to whole percent: 1456 is 45.6 and
    // becomes 46, 1454 is 45.4 and becomes 45, while 1005 is 0.5 and is raised to 1.
    struct {
        std::uint16_t raw;
        int mode;
        double want;
    } rh[] = {{1995, 1, 99},   {1456, 1, 46}, {1005, 0, 1}, {1454, 1, 45},
              {1456, 0, 45.6}, {2000, 0, 99}, {0, 1, 1}};
    for (const auto& c : rh) {
        SCOPED_TRACE(c.raw);
        EXPECT_NEAR(DVDataConvertRH(c.raw, c.mode), c.want, 1e-9);
    }
    // The way back cuts off further decimals instead of rounding: 45.67 becomes 456 + 1000, not
    // 457 + 1000.
    EXPECT_EQ(DVGetBinaryFromHumidity(45.67), 1456);
    EXPECT_EQ(DVDat2Binary(25.39, 0, 0), 1253);
    EXPECT_EQ(DVDat2Binary(-100.05, 0, 0), -0);  // -0.5 truncates toward zero
    // Far too large an input stops at the largest 32-bit int.
    EXPECT_EQ(DVDat2Binary(1e300, 0, 0), 2147483647);
}

// Each limit is tested with the last value accepted and the first one refused. For kind 2 the two
// top bits do not count, so 0xC000 + 15070 passes where 15071 fails. Kind 3 refuses just 0xFFFF,
// the mark for no sample, and the unknown kind 4 is refused.
TEST(DVConvert, RangeChecks) {
    struct {
        std::uint16_t raw;
        int kind;
        int want;
    } raw[] = {{280, 0, 1},    {279, 0, 0},    {2670, 0, 1}, {2671, 0, 0},           {1010, 1, 1},
               {1009, 1, 0},   {1990, 1, 1},   {1991, 1, 0}, {0xC000 + 15070, 2, 1}, {15071, 2, 0},
               {0xFFFE, 3, 1}, {0xFFFF, 3, 0}, {1000, 4, 0}};
    for (const auto& c : raw) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(DVCheckRawDataRange(c.raw, c.kind), c.want);
    }
    EXPECT_EQ(DVCheckInputDataRange(-60.0, 0, 0), 1);
    EXPECT_EQ(DVCheckInputDataRange(155.01, 0, 0), 0);
    EXPECT_EQ(DVCheckInputDataRange(99, 1, 0), 1);
    EXPECT_EQ(DVCheckInputDataRange(0.99, 1, 0), 0);
    EXPECT_EQ(DVCheckInputDataRange(5, 2, 0), 0);
    // 25.07 is 1 * 15.07 + 10, a value that passes only when the last argument is 1. Below, -5 is
    // -1 * 15 + 10 and passes with 0.
    EXPECT_EQ(DVCheckInputDataRangePqw(1, 10, 25.07, 1), 1);
    EXPECT_EQ(DVCheckInputDataRangePqw(1, 10, 25.07, 0), 0);
    EXPECT_EQ(DVCheckInputDataRangePqw(-1, 10, -5, 0), 1);  // bounds in either order
    // The far bound is the factor times 65534, the highest raw value that is a sample, plus the
    // offset: 0.1 * 65534 - 5 = 6548.4. The near bound is the offset itself, so -5.1 falls
    // outside.
    EXPECT_EQ(DVCheckInputDataRangeZdz(0.1, -5, 6548.4), 1);
    EXPECT_EQ(DVCheckInputDataRangeZdz(-0.1, 5, -6548.4), 1);
    EXPECT_EQ(DVCheckInputDataRangeZdz(0.1, -5, -5.1), 0);
}

// For model 16497 the kind depends on the flag word as well as the channel, and without a flag
// word it falls back to 13, as the plain model 8305 does.
TEST(DVConvert, DataKinds) {
    std::uint32_t f20 = 0x20, f40 = 0x40;
    EXPECT_EQ(DVGetDataKind(8306, 1, nullptr), 208);
    EXPECT_EQ(DVGetDataKind(8306, 0, nullptr), 13);
    EXPECT_EQ(DVGetDataKind(12401, 0, nullptr), 224);
    EXPECT_EQ(DVGetDataKind(16497, 1, &f20), 226);
    EXPECT_EQ(DVGetDataKind(16497, 0, &f20), 225);
    EXPECT_EQ(DVGetDataKind(16497, 0, &f40), 226);
    EXPECT_EQ(DVGetDataKind(16497, 1, nullptr), 13);
    EXPECT_EQ(DVGetDataKind(8305, 1, nullptr), 13);
}

// The code packs the date from the top down: six bits of year, four of month, five of day. Month
// counts from 0 and year from 1900 as in struct tm, so 2024 is stored as 124 & 0x3F = 60. UTC is
// set so that gmtime_r gives the same date as local time.
TEST(DVConvert, GroupCodeOfTheClock) {
    nqfmt::testing::ScopedTz tz("UTC");
    time_t before = time(nullptr);
    std::uint32_t code = DVMakeGroupCode();
    struct tm tm {};
    gmtime_r(&before, &tm);
    EXPECT_EQ((code >> 22) & 0xF, static_cast<unsigned>(tm.tm_mon));
    EXPECT_EQ(code >> 26, static_cast<unsigned>(tm.tm_year) & 0x3F);
    EXPECT_EQ((code >> 17) & 0x1F, static_cast<unsigned>(tm.tm_mday));
}

TEST(DVGroupFile, InitialImagesAreTheTables) {
    Group group;
    // The 0xAA filling makes a byte that the call leaves unwritten stand out in the comparison.
    Bytes image(DV_GROUP_IMAGE_SIZE, 0xAA);
    DVSetGroupDataToBuffer(image.data(), &group.g);
    Bytes want = initialGroupImage(0);
    // The buffer is one byte longer than the file record and ends in a zero.
    want.push_back(0);
    EXPECT_EQ(image, want);

    DVChildData child;
    // Filled with junk first, so the initialiser has to set each stored field and next by itself.
    std::memset(&child, 0x55, sizeof child);
    DVInitChildDataStructure(&child);
    // The unary plus makes a copy: the records are packed, and gtest takes its arguments by
    // reference, which cannot bind to a packed field.
    EXPECT_EQ(+child.next, 0u);
    Bytes c(DV_CHILD_IMAGE_SIZE, 0xAA);
    DVSetChildDataToBuffer(c.data(), &child);
    Bytes wantChild = initialChildImage();
    wantChild.push_back(0);
    EXPECT_EQ(c, wantChild);
}

TEST(DVGroupFile, ChildImageKeepsMemoryOnlyBytes) {
    Bytes image = initialChildImage();
    nqfmt::testing::putText(image, 106, std::string(32, 'A'));  // name fills its field
    put16(image, 356, 60);
    DVChildData child;
    std::memset(&child, 0, sizeof child);
    // Not a real address. It only has to survive the copy, because the file image has no place for
    // next, and nothing here follows it.
    child.next = 0x1234;
    DVSetBufferToChildData(&child, image.data());
    EXPECT_EQ(+child.interval, 60);
    EXPECT_EQ(+child.next, 0x1234u);
    // The file holds 32 bytes of name and no terminator; this 33rd byte exists in memory alone and
    // keeps the zero from the memset.
    EXPECT_EQ(child.ch1Name[32], '\0');
    EXPECT_EQ(std::string(child.ch1Name), std::string(32, 'A'));
}

TEST(DVGroupFile, SavesCountedChildrenAndReadsThemBack) {
    TempDir dir;
    Group group;
    group.g.groupValue = 0x01020304;
    ASSERT_NE(DVAllocateNewChild(2, &group.g), nullptr);
    // The count is set by hand here to match the two children just allocated.
    group.g.childCount = 2;
    auto* second = DVPtr<DVChildData>(DVPtr<DVChildData>(group.g.firstChild)->next);
    std::strcpy(second->ch2Name, "\x89\xB7\x93\x78");  // CP932 bytes as they stand
    std::string path = dir.file("g.grp");
    ASSERT_EQ(DVSaveGroupFile(path.c_str(), &group.g), DV_OK);

    Bytes want = initialGroupImage(2);
    // groupValue is stored low byte first, so 0x01020304 appears as 4, 3, 2, 1.
    want[4] = 4, want[5] = 3, want[6] = 2, want[7] = 1;
    Bytes child = initialChildImage();
    want.insert(want.end(), child.begin(), child.end());
    // The first child is already in want, so changing the name now affects the second one only.
    nqfmt::testing::putText(child, 138, "\x89\xB7\x93\x78");
    want.insert(want.end(), child.begin(), child.end());
    EXPECT_EQ(readBytes(path), want);

    Group back;
    ASSERT_EQ(DVReadGroupFile(path.c_str(), &back.g), DV_OK);
    EXPECT_EQ(+back.g.childCount, 2);
    EXPECT_EQ(+back.g.groupValue, 0x01020304u);
    auto* c2 = DVPtr<DVChildData>(DVPtr<DVChildData>(back.g.firstChild)->next);
    ASSERT_NE(c2, nullptr);
    EXPECT_STREQ(c2->ch2Name, "\x89\xB7\x93\x78");
    EXPECT_EQ(+c2->next, 0u);
}

// One child follows the group record, giving 256 + 512 bytes, yet the count in the file stays 3 as
// the caller set it.
TEST(DVGroupFile, CountLargerThanTheListWritesOnlyTheChildren) {
    TempDir dir;
    Group group;
    DVAllocateNewChild(1, &group.g);
    group.g.childCount = 3;
    std::string path = dir.file("g.grp");
    ASSERT_EQ(DVSaveGroupFile(path.c_str(), &group.g), DV_OK);
    Bytes bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 256u + 512u);
    EXPECT_EQ(bytes[42], 3);
}

// The group image announces two children, so a complete file needs 256 + 2 * 512 = 1280 bytes and
// even the longest case, 1279, is short. The group must come through unchanged, so a reader may
// not store anything in it before the whole file has proved good.
TEST(DVGroupFile, ShortOrMissingFilesAreRefusedAndTheGroupKept) {
    TempDir dir;
    Bytes full = initialGroupImage(2);
    Bytes child = initialChildImage();
    full.insert(full.end(), child.begin(), child.end());
    full.insert(full.end(), child.begin(), child.end() - 1);  // one byte short
    struct {
        std::size_t size;
    } cases[] = {{0}, {100}, {255}, {256}, {256 + 512}, {full.size()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::string path = dir.file("short.grp");
        writeBytes(path, Bytes(full.begin(), full.begin() + static_cast<long>(c.size)));
        Group group;
        group.g.groupValue = 77;
        EXPECT_EQ(DVReadGroupFile(path.c_str(), &group.g), DV_ERR_IO);
        EXPECT_EQ(+group.g.groupValue, 77u);
        EXPECT_EQ(+group.g.firstChild, 0u);
    }
    Group group;
    EXPECT_EQ(DVReadGroupFile(dir.file("none").c_str(), &group.g), DV_ERR_OPEN);
    // The null check comes before the file is opened: the path is missing too, but the answer is
    // DV_ERR_NULL.
    EXPECT_EQ(DVReadGroupFile(dir.file("none").c_str(), nullptr), DV_ERR_NULL);
    EXPECT_EQ(DVSaveGroupFile(dir.file("x").c_str(), nullptr), DV_ERR_NULL);
    EXPECT_EQ(DVSaveGroupFile(dir.file("no/such/folder").c_str(), &group.g), DV_ERR_OPEN);
}

// A second allocation is linked behind the existing children, and the pointer returned is the
// first of the new ones, not the head of the list.
TEST(DVGroupFile, AllocationAppendsAndRefusesBadArguments) {
    Group group;
    EXPECT_EQ(DVAllocateNewChild(0, &group.g), nullptr);
    EXPECT_EQ(DVAllocateNewChild(-1, &group.g), nullptr);
    EXPECT_EQ(DVAllocateNewChild(1, nullptr), nullptr);
    DVChildData* first = DVAllocateNewChild(1, &group.g);
    DVChildData* more = DVAllocateNewChild(2, &group.g);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(DVPtr<DVChildData>(first->next), more);
    EXPECT_EQ(+more->modelCode, 8305);
    DVReleaseChildMemory(&group.g);
    // With firstChild back at 0, the fixture's own release finds an empty list.
    EXPECT_EQ(+group.g.firstChild, 0u);
}

// A data file: header fields from the table, then two-sample records.
Bytes dataImage(std::uint16_t n1, std::uint16_t n2) {
    // n1 and n2 only fill the count fields; the caller appends the sample records, and can thereby
    // make the file disagree with its header.
    Bytes b(416, 0);
    b[0] = 0x11;
    b[4] = 0x22;
    b[8] = 0x33;
    put16(b, 12, 8306);
    nqfmt::testing::putText(b, 14, "text");
    b[281] = 0x00, b[282] = 0x10, b[283] = 0x5E, b[284] = 0x5A;  // 0x5A5E1000
    put16(b, 285, 600);
    put16(b, 319, n1);
    put16(b, 321, n2);
    put16(b, 331, 13);
    put16(b, 333, 208);
    nqfmt::testing::putText(b, 343, "Temp");
    nqfmt::testing::putText(b, 375, "Hum");
    b[415] = 0x0A;
    return b;
}

TEST(DVDataFile, ReadsTheTableAndTheRecords) {
    TempDir dir;
    Bytes b = dataImage(3, 2);
    // Three records of channel 1 and channel 2 in turn. Channel 2 has two samples, so its third
    // slot holds 0xFFFF, which must not turn up in its list.
    for (std::uint16_t v : {1253, 1456, 1254, 1457, 1255, 0xFFFF}) nq::le::append16(b, v);
    std::string path = dir.file("d.kv3");
    writeBytes(path, b);
    DataFile d;
    ASSERT_EQ(DVReadDataFile(path.c_str(), &d.df), DV_OK);
    EXPECT_EQ(+d.df.value0, 0x11u);
    EXPECT_EQ(+d.df.value4, 0x22u);
    EXPECT_EQ(+d.df.childValue, 0x33u);
    EXPECT_EQ(+d.df.modelCode, 8306);
    EXPECT_STREQ(d.df.text14, "text");
    EXPECT_EQ(+d.df.lastTime, 0x5A5E1000);
    EXPECT_EQ(+d.df.interval, 600);
    EXPECT_EQ(+d.df.kind[1], 208);
    EXPECT_STREQ(d.df.ch1Name, "Temp");
    EXPECT_STREQ(d.df.ch2Name, "Hum");
    EXPECT_EQ(samplesOf(d.df.list[0]), (std::vector<std::int16_t>{1253, 1254, 1255}));
    EXPECT_EQ(samplesOf(d.df.list[1]), (std::vector<std::int16_t>{1456, 1457}));

    // Saved again, the same bytes.
    std::string again = dir.file("again.kv3");
    ASSERT_EQ(DVSaveDataFile(again.c_str(), &d.df), DV_OK);
    EXPECT_EQ(readBytes(again), b);
}

// The number of records follows the longer channel: 5 records of 4 bytes after the 416-byte
// header. From the fourth record on, channel 2 is written as 0xFF 0xFF.
TEST(DVDataFile, ShorterChannelIsPaddedWithNoSample) {
    TempDir dir;
    DataFile d;
    d.df.count[0] = 5;
    d.df.count[1] = 3;
    // The list fields have 32 bits. The cast loses nothing because the nodes come from low memory.
    d.df.list[0] =
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(listOf({1, 2, 3, 4, 5})));
    d.df.list[1] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(listOf({6, 7, 8})));
    std::string path = dir.file("d.kv3");
    ASSERT_EQ(DVSaveDataFile(path.c_str(), &d.df), DV_OK);
    Bytes got = readBytes(path);
    ASSERT_EQ(got.size(), 416u + 5 * 4);
    EXPECT_EQ(got[415], 0x0A);
    Bytes tail(got.begin() + 416, got.end());
    EXPECT_EQ(tail,
              (Bytes{1, 0, 6, 0, 2, 0, 7, 0, 3, 0, 8, 0, 4, 0, 0xFF, 0xFF, 5, 0, 0xFF, 0xFF}));
}

// Counts of 2 and 1 call for two records, 416 + 8 = 424 bytes, while the longest case has 422. The
// header alone being complete is not enough.
TEST(DVDataFile, TruncatedFilesAreRefusedAndTheStructureKept) {
    TempDir dir;
    Bytes b = dataImage(2, 1);
    b.insert(b.end(), {1, 0, 2, 0, 3, 0});  // second record cut short
    for (std::size_t size : {std::size_t{0}, std::size_t{415}, b.size()}) {
        SCOPED_TRACE(size);
        std::string path = dir.file("short.kv3");
        writeBytes(path, Bytes(b.begin(), b.begin() + static_cast<long>(size)));
        DataFile d;
        d.df.value0 = 99;
        EXPECT_EQ(DVReadDataFile(path.c_str(), &d.df), DV_ERR_IO);
        EXPECT_EQ(+d.df.value0, 99u);
        EXPECT_EQ(+d.df.list[0], 0u);
    }
    DataFile d;
    EXPECT_EQ(DVReadDataFile(dir.file("none").c_str(), &d.df), DV_ERR_OPEN);
    EXPECT_EQ(DVReadDataFile(dir.file("none").c_str(), nullptr), DV_ERR_NULL);
    EXPECT_EQ(DVSaveDataFile(dir.file("x").c_str(), nullptr), DV_ERR_NULL);
    EXPECT_EQ(DVSaveTextForm(0, dir.file("x").c_str(), nullptr), DV_ERR_NULL);
}

// Each block has 15 header bytes and then 32 records, with channel 1 at 15 + 4r and channel 2 two
// bytes later. The samples are numbered across blocks, so sample i should read 1000 + i or 2000 +
// i. Of the 40 samples, 32 come from the first block and 8 from the second, which makes s1[39] =
// 1039 record 7 of the second.
TEST(DVDataFile, MadeFromChildAndBlocks) {
    DVChildData child;
    DVInitChildDataStructure(&child);
    child.modelCode = 8306;
    child.childValue = 0xABCD;
    child.interval = 60;
    std::memset(child.ch1Name, 'N', 32);  // no terminator within the field
    // The 0xEE filling would show up among the samples if header bytes were taken for records.
    std::vector<Bytes> blocks(2, Bytes(DV_BLOCK_SIZE, 0xEE));
    for (int b = 0; b < 2; ++b)
        for (int r = 0; r < 32; ++r) {
            put16(blocks[b], 15 + 4 * r, static_cast<std::uint16_t>(1000 + 32 * b + r));
            put16(blocks[b], 17 + 4 * r, static_cast<std::uint16_t>(2000 + 32 * b + r));
        }
    std::uint8_t* ptrs[2] = {blocks[0].data(), blocks[1].data()};
    std::uint32_t v0 = 7;
    DataFile d;
    DVMakeDataFileStruct(&d.df, ptrs, &v0, 8, 40, 2, 1000000, &child);
    EXPECT_EQ(+d.df.value0, 7u);
    EXPECT_EQ(+d.df.value4, 8u);
    EXPECT_EQ(+d.df.childValue, 0xABCDu);
    EXPECT_EQ(+d.df.interval, 60);
    EXPECT_EQ(+d.df.lastTime, 1000000);
    EXPECT_EQ(+d.df.kind[0], 13);
    EXPECT_EQ(+d.df.kind[1], 208);
    EXPECT_EQ(std::string(d.df.ch1Name), std::string(32, 'N'));
    auto s1 = samplesOf(d.df.list[0]), s2 = samplesOf(d.df.list[1]);
    ASSERT_EQ(s1.size(), 40u);
    EXPECT_EQ(s1[0], 1000);
    EXPECT_EQ(s1[39], 1039);
    EXPECT_EQ(s2[33], 2033);

    DataFile tooMany;
    // 100 samples do not fit in 3 blocks of 32, and the structure must stay all zero. ptrs holds
    // only two pointers, so the refusal has to come before a third is read.
    DVMakeDataFileStruct(&tooMany.df, ptrs, &v0, 8, 100, 3, 1, &child);
    DVDataFile zero{};
    EXPECT_EQ(std::memcmp(&tooMany.df, &zero, sizeof zero), 0);
}

TEST(DVDataFile, ChannelListsAndNodes) {
    // Starts at -5 so that the 0 checked below must come from the call.
    short made = -5;
    EXPECT_EQ(DVAllocateChannelData(0, &made), nullptr);
    EXPECT_EQ(made, 0);
    DVChannelData* head = DVAllocateChannelData(3, &made);
    EXPECT_EQ(samplesOf(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(head))),
              (std::vector<std::int16_t>{-1, -1, -1}));
    DVReleaseChannelDataMemory(head);
    // A node on the stack, outside the pool; its values differ from the initial ones so the reset
    // can be seen.
    DVChannelData own{5, 0x99};
    EXPECT_EQ(DVInitChannelDataStructure(&own), &own);
    EXPECT_EQ(+own.sample, -1);
    EXPECT_EQ(+own.next, 0u);
    DVReleaseChannelDataMemory(&own);  // not ours: passed over, not freed
}

TEST(DVTextForm, QuotedTableExactly) {
    // In this notation the sign is reversed: JST-9 is nine hours ahead of UTC.
    nqfmt::testing::ScopedTz tz("JST-9");
    TempDir dir;
    DataFile d;
    d.df.kind[0] = 13;
    d.df.kind[1] = 208;
    d.df.interval = 600;
    // lastTime belongs to the last row. With two rows 600 seconds apart, the first one is at 9:00.
    d.df.lastTime = 946684800 + 600;  // 2000-01-01 09:10 JST
    d.df.count[0] = 2;
    d.df.count[1] = 1;
    d.df.list[0] =
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(listOf({1253, 100})));
    d.df.list[1] = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(listOf({1456})));
    std::string path = dir.file("t.txt");
    ASSERT_EQ(DVSaveTextForm(3, path.c_str(), &d.df), DV_OK);
    std::string want =
        "\"< Measurement Data Text Output >\"\r\n\"\"\r\n"
        "\"Date/Time\";\"@date()\";\"Ch.1\";\"Ch.2\";\"Ch.3\";\"Ch.4\";\"Ch.5\";\"Ch.6\";\"Ch.7\";"
        "\"Ch.8\";\"Ch.9\";\"Ch.10\";\"Ch.11\";\"Ch.12\";\"Ch.13\";\"Ch.14\";\"Ch.15\";\"Ch."
        "16\"\r\n"
        "\"\";\"\";\"\xDF"
        "C\";\"%RH\"" +
        std::string(14 * 3, ' ') + "\n";
    // the 14 empty unit fields
    want.resize(want.size() - 14 * 3 - 1);
    // The resize has just cut off the 42 spaces and the newline again, so these fields follow
    // straight after the humidity unit.
    for (int i = 0; i < 14; ++i) want += ";\"\"";
    want += "\n";
    std::string empties;
    for (int i = 0; i < 14; ++i) empties += "\"\";";
    // The second column is a day number with the time as a fraction: 9:00 is 9 / 24 = 0.375, and
    // ten minutes more give 0.3819444444. In the second row, channel 1 is out of range and channel
    // 2 has no sample left; both print as empty quotes.
    want += "\"2000/01/01  9:00'00\";36526.3750000000; 25.3; 45.6;" + empties + "\n";
    want += "\"2000/01/01  9:10'00\";36526.3819444444;\"\";\"\";" + empties + "\n";
    Bytes got = readBytes(path);
    EXPECT_EQ(std::string(got.begin(), got.end()), want);
}

TEST(DVTextForm, SeparatorsAndEmptyFile) {
    TempDir dir;
    DataFile d;
    // 1 is a tab, 2 a space and 0 a comma; an unknown number such as 9 falls back to the comma.
    struct {
        int separator;
        const char* title;
    } cases[] = {{1, "\"Date/Time\"\t\"@date()\"\t"},
                 {2, "\"Date/Time\" \"@date()\" "},
                 {0, "\"Date/Time\",\"@date()\","},
                 {9, "\"Date/Time\",\"@date()\","}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.separator);
        std::string path = dir.file("e.txt");
        ASSERT_EQ(DVSaveTextForm(c.separator, path.c_str(), &d.df), DV_OK);
        Bytes got = readBytes(path);
        std::string text(got.begin(), got.end());
        EXPECT_NE(text.find(c.title), std::string::npos);
        EXPECT_EQ(text.back(), '\n');
        // Without samples, the heading, the blank line, the titles and the units remain.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    }
    EXPECT_EQ(DVSaveTextForm(0, dir.file("no/folder").c_str(), &d.df), DV_ERR_OPEN);
}
