/*
 * Checks CFileZd3 against a 512-byte header followed by one 256-byte record header, sample block
 * and status block for each stored channel. fixture() builds such a file by hand, so writing and
 * reading are each held against fixed bytes and not just against each other. On the write side the
 * tests open the file, start the header, register channels, compose each record between
 * StartSetRecord and EndSetRecord, then save and close. On the read side they open, load and
 * close, and then pick a record with StartLoadRecord before using the getters. Further tests cover
 * limits, damaged files, clips, deletion and exclusive opening, with the time zone fixed to Tokyo
 * because the record holds its start time as local date and time digits.
 */
#include "CFileZd3/CFileZd3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "nqfmt/bytes.h"
#include "nqfmt/testing.h"

using nqfmt::testing::Bytes;
using nqfmt::testing::putText;
using nqfmt::testing::readBytes;
using nqfmt::testing::ScopedTz;
using nqfmt::testing::TempDir;
using nqfmt::testing::writeBytes;

namespace {

// Dates the events and supplies the recording start. The fixture's texts 20100509 and 080706123
// match it only under the Tokyo zone that the test class sets.
constexpr std::uint32_t kStart = 1273360026;  // 2010-05-09 08:07:06 in Tokyo
// Exactly 32 characters, the width of the name field, so the stored name has no terminating zero
// and a reader has to add one.
const std::string k32 = "0123456789abcdefghijklmnopqrstuv";

// Uses the zone in force at the time of the call, so it must run while the fixture's ScopedTz is
// alive.
std::tm localTm(long t) {
    std::time_t tt = t;
    std::tm tm{};
    localtime_r(&tt, &tm);
    return tm;
}

// Channel 1 with every field and three samples; channel 3, an event channel with a name that
// fills its field and two events. 0xAB in the first reserved byte.
Bytes fixture() {
    // The offsets used below add up to 1088 bytes: 512 for the header, then 256 + 16 + 16 for each
    // of the two records. The second record therefore starts at 800.
    Bytes f(512, 0);
    putText(f, 0, "ZDZ39");
    // Bit ch - 1 stands for channel ch: 0x05 sets bits 0 and 2. The event bitmap at offset 16
    // counts the same way, so 0x04 is channel 3.
    f[8] = 0x05;              // channels 1 and 3
    f[16] = 0x04;             // channel 3 holds events
    // The length table starts at offset 24 with four bytes per channel, so channel ch has its
    // entry at 24 + 4 * (ch - 1). It gives the padded length: 6 bytes of samples are entered as
    // 16.
    nqfmt::put32(f, 24, 16);  // channel 1: 3 x 2 bytes in one block of 16
    nqfmt::put32(f, 32, 16);  // channel 3: 2 x 4 bytes
    f[280] = 0xAB;

    Bytes r(256, 0);
    r[0] = 1;
    // Little-endian form of the word 0x11223344 that the writing test passes to SetVersion.
    putText(r, 2, "\x44\x33\x22\x11");
    // The explicit length is needed because the text contains zero bytes; a plain literal would
    // end at the first one.
    putText(r, 6, std::string("\x01\x00\x02\x00\x03\x00", 6));
    // The literal is split because a hex escape takes in each hex digit that follows: joined up,
    // the C of CH1 would become part of \x5C. The byte 0x5C is also the ASCII backslash, which has
    // to pass through as ordinary name data.
    putText(r, 12,
            "\x83\x5C"
            "CH1");
    r[64] = 0x80;
    // The arguments of SetRecordInterval(600, 5, 6) are not stored in order: the 6 lies here at
    // 65, 600 (0x0258) at 66 and the 5 at 68.
    r[65] = 6;
    putText(r, 66, "\x58\x02");
    r[68] = 5;
    putText(r, 69, "20100509");
    putText(r, 79, "080706123");
    // Two little-endian offsets back to back: -2 in four bytes, then -3 in two.
    putText(r, 89, "\xFE\xFF\xFF\xFF\xFD\xFF");
    r[128] = 7;
    // Low byte of the four-byte sample count. It sits at the odd offset 129, so it has to be
    // handled bytewise or through an unaligned field.
    r[129] = 3;
    putText(r, 133, "degC");
    // 100 in two bytes, 2 in one, -100 (0xFF9C) in two and 3 in one: the four numbers that go with
    // the unit text.
    putText(r, 160, std::string("\x64\x00\x02\x9C\xFF\x03", 6));
    putText(r, 166, "\xFB\xFF\xFF\xFF");
    // IEEE double 1.5, low byte first. The two limits further down, 10.0 and -10.0, differ only in
    // the sign bit of their last byte.
    putText(r, 170, std::string("\x00\x00\x00\x00\x00\x00\xF8\x3F", 8));
    r[178] = 2;
    putText(r, 179, std::string("\x00\x00\x00\x00\x00\x00\x24\x40", 8));
    putText(r, 187, std::string("\x00\x00\x00\x00\x00\x00\x24\xC0", 8));
    f.insert(f.end(), r.begin(), r.end());
    Bytes samples = {0x01, 0x00, 0xFF, 0xFF, 0xFF, 0x7F};
    // Fills the block up to 16 bytes with 0xFF, so the unused tail reads as 0xFF and not as zero
    // samples.
    samples.resize(16, 0xFF);
    f.insert(f.end(), samples.begin(), samples.end());
    f.insert(f.end(), 16, 0xFF);  // the status block of a plain channel

    Bytes e(256, 0);
    e[0] = 3;
    // Written at the name offset of the second record, where it runs from 12 to 43 with no room
    // left for a terminator.
    putText(e, 12, k32);
    e[129] = 2;
    f.insert(f.end(), e.begin(), e.end());
    // Event records hold four-byte times in the sample block, and their status block carries real
    // values at the front instead of being 0xFF throughout.
    Bytes times(16, 0xFF);
    nqfmt::put32(times, 0, kStart);
    nqfmt::put32(times, 4, kStart + 60);
    f.insert(f.end(), times.begin(), times.end());
    Bytes statuses(16, 0xFF);
    statuses[0] = 1;
    statuses[1] = 4;
    f.insert(f.end(), statuses.begin(), statuses.end());
    return f;
}

// Gives each test its own directory and the Tokyo zone, plus helpers to produce a file of plain
// channels and to load a file.
class Zd3 : public ::testing::Test {
  protected:
    TempDir dir;
    ScopedTz tokyo{"Asia/Tokyo"};

    // Channels with `count` samples each (2-byte samples k * channel).
    std::string writeChannels(const std::vector<std::pair<int, unsigned long>>& channels) {
        std::string path = dir.file("ch.zd3");
        CFileZd3 w;
        EXPECT_NE(w.WriteOpen(path.c_str()), 0);
        w.StartSetHeader();
        // All channels are registered before the first record is composed, which keeps the header
        // complete by the time SaveFile runs.
        for (auto [ch, count] : channels) w.RegistChannelNo(static_cast<short>(ch), 0);
        for (auto [ch, count] : channels) {
            // One element more than needed, so that data() points to real storage even for a count
            // of 0.
            std::vector<short> s(count + 1);
            // Products beyond the range of short wrap: 16000 * 5 = 80000 is stored as 14464. Tests
            // that compare values apply the same cast.
            for (size_t k = 0; k < s.size(); ++k) s[k] = static_cast<short>(k * ch);
            EXPECT_TRUE(w.StartSetRecord(static_cast<unsigned short>(ch)));
            w.SetChannelName(("ch" + std::to_string(ch)).c_str());
            if (count > 0) {
                EXPECT_TRUE(w.SetRawData(0, 0, count, s.data(), nullptr));
            }
            w.EndSetRecord();
        }
        EXPECT_TRUE(w.SaveFile());
        EXPECT_EQ(w.Close(), 1);
        return path;
    }

    // Returns void because ASSERT_NE can only be used in a void function. Close is expected to
    // give 1 even when LoadFile reports an error, and the loaded records are used after the file
    // has been closed.
    void load(CFileZd3& r, const std::string& path, int want = 1) {
        ASSERT_NE(r.ReadOpen(path.c_str()), 0);
        EXPECT_EQ(r.LoadFile(), want);
        EXPECT_EQ(r.Close(), 1);
    }
};

TEST_F(Zd3, WritesTheLayoutByteForByte) {
    std::string path = dir.file("a.zd3");
    CFileZd3 w;
    ASSERT_NE(w.WriteOpen(path.c_str()), 0);
    EXPECT_EQ(w.GetFileName(), path);
    w.StartSetHeader();
    EXPECT_EQ(w.RegistChannelNo(1, 0), 1);
    EXPECT_EQ(w.RegistChannelNo(3, 1), 1);
    // Writes straight into the header held by the object; SaveFile is expected to carry this byte
    // to offset 280.
    w.GetFileBuffer()->reserved[0] = 0xAB;

    ASSERT_TRUE(w.StartSetRecord(1));
    ASSERT_EQ(w.SetChannelName("\x83\x5C"
                               "CH1"),
              1);
    w.SetVersion(1, 2, 3, 0x11223344);
    w.SetStatusVal(0x80, 7);
    w.SetRecordInterval(600, 5, 6);
    std::tm tm = localTm(kStart);
    ASSERT_EQ(w.SetRecSTime(&tm, 123), 0);
    w.SetTimeOffset(-2, -3);
    w.SetVScrollOffset(-5);
    w.SetVScrollOffsetData(1.5);
    w.SetUnitInfo("degC", 100, 2, -100, 3);
    w.SetVScaleState(2);
    w.SetGraphlimit(10.0, -10.0);
    // The 99 is a decoy: with start index 1 and count 3 the stored samples are 1, -1 and 0x7FFF,
    // and a 99 in the file would mean the index was ignored.
    short samples[4] = {99, 1, -1, 0x7FFF};
    ASSERT_TRUE(w.SetRawData(0, 1, 3, samples, nullptr));  // from the second value on
    w.EndSetRecord();

    ASSERT_TRUE(w.StartSetRecord(3));
    ASSERT_EQ(w.SetChannelName(k32.c_str()), 1);
    std::uint32_t times[2] = {kStart, kStart + 60};
    unsigned char statuses[2] = {1, 4};
    // The first argument selects the element size: 1 takes four-byte event times, 0 takes two-byte
    // samples.
    ASSERT_TRUE(w.SetRawData(1, 0, 2, times, statuses));
    w.EndSetRecord();
    ASSERT_TRUE(w.SaveFile());
    ASSERT_EQ(w.Close(), 1);

    Bytes want = fixture();
    Bytes got = readBytes(path);
    // The sizes must agree before the loop, which indexes both buffers by the length of the
    // expected one.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "offset " << i;
}

TEST_F(Zd3, ReadsTheLayoutFieldByField) {
    std::string path = dir.file("fixture.zd3");
    writeBytes(path, fixture());
    CFileZd3 r;
    load(r, path);
    EXPECT_EQ(r.GetFileBuffer()->reserved[0], 0xAB);
    // Room for four channels where the file has two, to show what happens to spare entries:
    // channel numbers are filled with 0 and flags with 0xFF.
    unsigned short channels[4];
    unsigned char flags[4];
    ASSERT_EQ(r.GetChannelNum(4, channels, flags), 2);
    EXPECT_EQ(std::vector<unsigned short>(channels, channels + 4),
              (std::vector<unsigned short>{1, 3, 0, 0}));
    EXPECT_EQ(std::vector<unsigned char>(flags, flags + 4),
              (std::vector<unsigned char>{0, 1, 0xFF, 0xFF}));
    // Starts at a value that is neither flag nor filler, so both calls must really write it.
    // Positions count from 0 in channel order, and an unlisted channel gives -1 with the flag set
    // to 0xFF.
    unsigned char event = 9;
    EXPECT_EQ(r.GetChanArrayPos(3, event), 1);
    EXPECT_EQ(event, 1);
    EXPECT_EQ(r.GetChanArrayPos(2, event), -1);
    EXPECT_EQ(event, 0xFF);

    ASSERT_TRUE(r.StartLoadRecord(1));
    // 32 name bytes plus the terminator that GetChannelName adds. Channel 3 uses all 33.
    char name[33];
    r.GetChannelName(name);
    EXPECT_STREQ(name,
                 "\x83\x5C"
                 "CH1");
    unsigned short v1, v2, v3;
    unsigned long word;
    r.GetVersion(v1, v2, v3, word);
    EXPECT_EQ(v1, 1);
    EXPECT_EQ(v2, 2);
    EXPECT_EQ(v3, 3);
    EXPECT_EQ(word, 0x11223344u);
    unsigned char s1, s2;
    r.GetStatusVal(s1, s2);
    EXPECT_EQ(s1, 0x80);
    EXPECT_EQ(s2, 7);
    unsigned short interval;
    unsigned char i1, i2;
    r.GetRecordInterval(interval, i1, i2);
    EXPECT_EQ(interval, 600);
    EXPECT_EQ(i1, 5);
    EXPECT_EQ(i2, 6);
    long offset;
    short offset2;
    r.GetTimeOffset(offset, offset2);
    EXPECT_EQ(offset, -2);
    EXPECT_EQ(offset2, -3);
    int scroll;
    r.GetVScrollOffset(scroll);
    EXPECT_EQ(scroll, -5);
    double d1, d2;
    r.GetVScrollOffsetData(d1);
    EXPECT_EQ(d1, 1.5);
    r.GetGraphlimit(d1, d2);
    EXPECT_EQ(d1, 10.0);
    EXPECT_EQ(d2, -10.0);
    unsigned char scale;
    r.GetVScaleState(scale);
    EXPECT_EQ(scale, 2);
    char unit[9];
    short u1, u3;
    unsigned char u2, u4;
    r.GetUnitInfo(unit, u1, u2, u3, u4);
    EXPECT_STREQ(unit, "degC");
    EXPECT_EQ(u1, 100);
    EXPECT_EQ(u2, 2);
    EXPECT_EQ(u3, -100);
    EXPECT_EQ(u4, 3);
    std::tm tm{};
    unsigned short ms = 0;
    // The fields follow the std::tm conventions: years since 1900 and months from 0, so 2010-05
    // comes back as 110 and 4.
    EXPECT_EQ(r.GetRecSTime(&tm, ms), 0);
    EXPECT_EQ(tm.tm_year, 110);
    EXPECT_EQ(tm.tm_mon, 4);
    EXPECT_EQ(tm.tm_mday, 9);
    EXPECT_EQ(tm.tm_hour, 8);
    EXPECT_EQ(tm.tm_min, 7);
    EXPECT_EQ(tm.tm_sec, 6);
    EXPECT_EQ(ms, 123);
    EXPECT_EQ(r.GetDataNumber(event), 3u);
    EXPECT_EQ(event, 0);
    // The pattern 0x5555 marks elements the call must not touch. The stored block is 16 bytes
    // long, but only the 3 counted samples may reach the caller's buffer, or callers that size it
    // by GetDataNumber would be overrun.
    short out[4] = {0x5555, 0x5555, 0x5555, 0x5555};
    unsigned char status[4] = {0x55, 0x55, 0x55, 0x55};
    r.GetRawData(out, status);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], -1);
    EXPECT_EQ(out[2], 0x7FFF);
    EXPECT_EQ(out[3], 0x5555);  // count x 2 bytes only
    EXPECT_EQ(status[0], 0xFF);
    EXPECT_EQ(status[3], 0x55);

    ASSERT_TRUE(r.StartLoadRecord(3));
    r.GetChannelName(name);
    EXPECT_EQ(std::string(name), k32);
    ASSERT_EQ(r.GetDataNumber(event), 2u);
    EXPECT_EQ(event, 1);
    // The third element is a guard: two events must leave the 7 in place.
    std::uint32_t times[3] = {0, 0, 7};
    r.GetRawData(times, status);
    EXPECT_EQ(times[0], kStart);
    EXPECT_EQ(times[1], kStart + 60);
    EXPECT_EQ(times[2], 7u);
    EXPECT_EQ(status[0], 1);
    EXPECT_EQ(status[1], 4);
    EXPECT_FALSE(r.StartLoadRecord(2));
}

TEST_F(Zd3, NamesUnitsAndTimeTexts) {
    CFileZd3 w;
    // Channel numbers run from 1 to 64, matching the 64 bits and 64 table entries of the header;
    // both neighbours of that range are refused.
    ASSERT_TRUE(w.StartSetRecord(64));
    EXPECT_FALSE(w.StartSetRecord(65));
    EXPECT_FALSE(w.StartSetRecord(0));
    ASSERT_TRUE(w.StartSetRecord(2));
    // A name of 33 characters is refused outright, unlike an overlong unit text, which is cut to
    // its first 8 characters.
    EXPECT_EQ(w.SetChannelName((k32 + "w").c_str()), 0);
    EXPECT_EQ(w.SetChannelName(nullptr), 0);
    EXPECT_EQ(w.SetChannelName(k32.c_str()), 1);
    EXPECT_EQ(w.SetChannelName("short"), 1);  // the rest of the field is cleared
    w.SetUnitInfo("123456789", 0, 0, 0, 0);
    char name[33], unit[9];
    short s;
    unsigned char b;
    w.GetChannelName(name);
    EXPECT_STREQ(name, "short");
    w.GetUnitInfo(unit, s, b, s, b);
    EXPECT_STREQ(unit, "12345678");

    std::tm tm = localTm(kStart);
    ASSERT_EQ(w.SetRecSTime(&tm, 1234), 0);  // a fourth millisecond digit is cut
    unsigned short ms;
    std::tm back{};
    EXPECT_EQ(w.GetRecSTime(&back, ms), 0);
    EXPECT_EQ(ms, 123);

    struct Case {
        int year, mon, mday, hour, min, sec;
        int want;
    };
    // The result tells which field was refused: 1 year, 2 month, 3 day, 4 hour, 5 minute, 6
    // second. The accepted years lie somewhere within 1970 to 9999. 2100 is divisible by 100 but
    // not by 400, so it has no 29 February, while 2000 has one.
    const Case cases[] = {
        {2100, 2, 29, 0, 0, 0, 3},  {2000, 2, 29, 0, 0, 0, 0}, {2011, 2, 29, 0, 0, 0, 3},
        {1969, 12, 31, 0, 0, 0, 1}, {2010, 13, 1, 0, 0, 0, 2}, {2010, 4, 31, 0, 0, 0, 3},
        {2010, 4, 1, 24, 0, 0, 4},  {2010, 4, 1, 0, 60, 0, 5}, {2010, 4, 1, 0, 0, 60, 6},
        {10000, 1, 1, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        std::tm t{};
        t.tm_year = c.year - 1900;
        t.tm_mon = c.mon - 1;
        t.tm_mday = c.mday;
        t.tm_hour = c.hour;
        t.tm_min = c.min;
        t.tm_sec = c.sec;
        // Stores a valid 2010 time before each case, so that a refused time can be recognised by
        // the year 110 still being there. It also undoes the accepted case of the year 2000.
        ASSERT_EQ(w.SetRecSTime(&tm, 0), 0);
        EXPECT_EQ(w.SetRecSTime(&t, 0), c.want);
        if (c.want != 0) {
            EXPECT_EQ(w.GetRecSTime(&back, ms), 0);  // the texts stay as they were
            EXPECT_EQ(back.tm_year, 110);
        }
    }
    // A null pointer gives the same code as a bad year.
    EXPECT_EQ(CFileZd3::CheckTmStruct(nullptr), 1);
}

TEST_F(Zd3, ChannelListsAndTheirLimits) {
    CFileZd3 z;
    z.StartSetHeader();
    EXPECT_EQ(z.RegistChannelNo(0, 0), 0);
    EXPECT_EQ(z.RegistChannelNo(65, 0), 0);
    // Registered out of order on purpose: the list comes back sorted as 2, 9, 30, 64, which puts
    // channel 64 at position 3.
    for (short ch : {64, 9, 2, 30}) EXPECT_EQ(z.RegistChannelNo(ch, ch == 9 ? 1 : 0), 1);
    // Registering channel 30 a second time succeeds but adds no entry, so the total below stays 4.
    EXPECT_EQ(z.RegistChannelNo(30, 7), 1);  // only eventFlag 1 marks an event channel
    unsigned short channels[2];
    unsigned char flags[2];
    // The result is the total number of channels, not the number copied: two entries fit, yet 4 is
    // returned.
    EXPECT_EQ(z.GetChannelNum(2, channels, flags), 4);
    EXPECT_EQ(channels[0], 2);
    EXPECT_EQ(channels[1], 9);
    EXPECT_EQ(flags[1], 1);
    unsigned char event;
    EXPECT_EQ(z.GetChanArrayPos(64, event), 3);
    EXPECT_EQ(event, 0);
    // With size 0 the arrays may be null, which lets a caller ask for the count first.
    EXPECT_EQ(z.GetChannelNum(0, nullptr, nullptr), 4);
}

TEST_F(Zd3, RecordsWithoutSamplesAreLeftOutOfTheFile) {
    // Channel 2 registered with a record of no samples, channel 5 registered without a record,
    // channel 7 with a record but not registered: the file lists just what it holds.
    std::string path = dir.file("gaps.zd3");
    {
        CFileZd3 w;
        ASSERT_NE(w.WriteOpen(path.c_str()), 0);
        w.StartSetHeader();
        for (short ch : {1, 2, 5}) w.RegistChannelNo(ch, 0);
        short s[3] = {1, 2, 3};
        for (unsigned short ch : {1, 2, 7}) {
            ASSERT_TRUE(w.StartSetRecord(ch));
            if (ch != 2) {
                ASSERT_TRUE(w.SetRawData(0, 0, 3, s, nullptr));
            } else {
                // Zero samples are refused, but the record is still ended, leaving channel 2 with
                // a record that has no blocks.
                EXPECT_FALSE(w.SetRawData(0, 0, 0, s, nullptr));
            }
            w.EndSetRecord();
        }
        ASSERT_TRUE(w.SaveFile());
        ASSERT_EQ(w.Close(), 1);
        unsigned short channels[4];
        // Saving leaves the registrations in memory alone: the object still lists 1, 2 and 5 while
        // the file lists channel 1 only.
        EXPECT_EQ(w.GetChannelNum(4, channels, nullptr), 3);  // the object's header as given
    }
    Bytes f = readBytes(path);
    // The header and a single record: 3 samples are 6 bytes padded to 16, and 3 statuses are
    // padded to 16 as well.
    ASSERT_EQ(f.size(), 512u + 256u + 16u + 16u);
    EXPECT_EQ(f[8], 0x01);
    EXPECT_EQ(nqfmt::get32(f, 28), 0u);  // channel 2's block length
    CFileZd3 r;
    load(r, path);
    EXPECT_EQ(r.GetChannelNum(0, nullptr, nullptr), 1);
    ASSERT_TRUE(r.StartLoadRecord(1));
    EXPECT_EQ(r.GetDataNumber(), 3u);
}

TEST_F(Zd3, SamplesArePaddedToSixteenBytes) {
    // Counts on both sides of a 16-byte boundary, for small and large blocks.
    std::string path = writeChannels({{1, 1}, {2, 8}, {3, 9}, {4, 16000}, {5, 16001}});
    Bytes f = readBytes(path);
    struct Case {
        unsigned long count;
        size_t block, status;
    };
    // Both blocks are rounded up to a multiple of 16 from their own size. For 9 samples that is 18
    // bytes to 32 and 9 statuses to 16; for 16001 it is 32002 to 32016 and 16001 to 16016.
    const Case cases[] = {
        {1, 16, 16}, {8, 16, 16}, {9, 32, 16}, {16000, 32000, 16000}, {16001, 32016, 16016}};
    size_t at = 512;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.count);
        // Index i works as the table slot only because the channels are 1 to 5 without gaps.
        EXPECT_EQ(nqfmt::get32(f, 24 + 4 * i), c.block);
        ASSERT_LE(at + 256 + c.block + c.status, f.size());
        EXPECT_EQ(nqfmt::get32(f, at + 129), c.count);
        // Everything from the last sample to the end of the block must be 0xFF. With 9 samples
        // these are bytes 18 to 31.
        for (size_t k = 2 * c.count; k < c.block; ++k) ASSERT_EQ(f[at + 256 + k], 0xFF);
        // The table holds no status length, so the next record is found from the block length and
        // the rounded count together.
        at += 256 + c.block + c.status;
    }
    // Nothing may follow the last status block.
    EXPECT_EQ(at, f.size());

    CFileZd3 r;
    load(r, path);
    std::vector<short> out(16001);
    for (int ch = 1; ch <= 5; ++ch) {
        ASSERT_TRUE(r.StartLoadRecord(static_cast<unsigned short>(ch)));
        size_t count = r.GetDataNumber();
        r.GetRawData(out.data(), nullptr);
        EXPECT_EQ(out[count - 1], static_cast<short>((count - 1) * ch));
    }
}

TEST_F(Zd3, BadAndTruncatedFiles) {
    Bytes good = fixture();
    auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + static_cast<long>(n)); };
    // Returns a copy of the good file with one four-byte value replaced at the given offset.
    auto with = [&](size_t at, std::uint32_t v) {
        Bytes f = good;
        nqfmt::put32(f, at, v);
        return f;
    };
    Bytes badMagic = good;
    badMagic[4] = '8';
    Bytes wrongChannel = good;
    wrongChannel[512] = 2;  // the bitmap lists channel 1 there
    // The expected result of LoadFile is -1 for an incomplete header, -2 for a wrong magic, -5 for
    // a record whose channel differs from the bitmap, and 1 otherwise. A file that breaks off
    // inside the records still gives 1.
    struct Case {
        const char* name;
        Bytes bytes;
        int result;
        std::vector<int> loaded;  // channels whose records are held
    };
    // Loading stops at the first record that does not fit, and complete records before it are
    // kept. The cut at 512 + 288 + 100 leaves 100 of the 256 header bytes of channel 3, so just
    // channel 1 is held; an impossible count or length in channel 1 also loses channel 3 behind
    // it.
    const Case cases[] = {
        {"empty", {}, -1, {}},
        {"header cut", cut(511), -1, {}},
        {"wrong magic", badMagic, -2, {}},
        {"header only", cut(512), 1, {}},
        {"second record cut in its status block", cut(good.size() - 1), 1, {1}},
        {"second record cut in its header", cut(512 + 288 + 100), 1, {1}},
        {"count far beyond the file", with(512 + 129, 0xFFFFFFF0), 1, {}},
        {"block length far beyond the file", with(24, 0x7FFFFFF0), 1, {}},
        {"record of another channel", wrongChannel, -5, {}},
    };
    std::string path = dir.file("bad.zd3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, c.bytes);
        CFileZd3 r;
        load(r, path, c.result);
        for (int ch : {1, 3}) {
            bool held = std::find(c.loaded.begin(), c.loaded.end(), ch) != c.loaded.end();
            EXPECT_EQ(r.StartLoadRecord(static_cast<unsigned short>(ch)), held) << ch;
        }
    }
}

TEST_F(Zd3, ShortTableLengthNeverShortensTheCopies) {
    // The table says 0 bytes for channel 1 while its count says 3: the record reads, and the
    // copies hand out 0xFF where the file holds nothing.
    Bytes f = fixture();
    nqfmt::put32(f, 24, 0);
    // Takes the sample block out as well, so the status block directly follows the record header
    // and the file agrees with its table.
    f.erase(f.begin() + 512 + 256, f.begin() + 512 + 256 + 16);
    std::string path = dir.file("short.zd3");
    writeBytes(path, f);
    CFileZd3 r;
    load(r, path);
    ASSERT_TRUE(r.StartLoadRecord(1));
    short out[3] = {0, 0, 0};
    r.GetRawData(out, nullptr);
    EXPECT_EQ(out[0], -1);
    ZDZ_file_data clip{};
    // Set to 9 so that the expected 0 can only come from CopyRecord.
    unsigned long length = 9;
    ASSERT_TRUE(r.CopyRecord(1, &clip, length));
    EXPECT_EQ(length, 0u);
    // Byte 5 is the last byte of three two-byte samples: the clip has room for the counted samples
    // even though the reported length is 0.
    EXPECT_EQ(static_cast<unsigned char>(clip.samples[5]), 0xFF);
    r.ReleaseClip(&clip);
    // Channel 3 is found only if the loader moved on by the table's 0 bytes and not by the 6 bytes
    // that the count suggests.
    ASSERT_TRUE(r.StartLoadRecord(3));
    EXPECT_EQ(r.GetDataNumber(), 2u);
}

TEST_F(Zd3, ClipsMoveRecordsBetweenObjects) {
    std::string path = dir.file("fixture.zd3");
    writeBytes(path, fixture());
    CFileZd3 from;
    load(from, path);
    ZDZ_file_data c1{}, c3{};
    unsigned long length = 0;
    ASSERT_TRUE(from.CopyRecord(3, &c3, length));
    // The padded block length, not the 8 bytes that two events need.
    EXPECT_EQ(length, 16u);
    ASSERT_TRUE(from.CopyRecord(1, &c1, length));
    // A failed copy must leave c1 usable, as it is added to the other object further down.
    EXPECT_FALSE(from.CopyRecord(2, &c1, length));
    // The braces copy the count into a temporary, so that EXPECT_EQ, which takes its arguments by
    // reference, does not bind to the field itself.
    EXPECT_EQ(std::uint32_t{c3.count}, 2u);
    EXPECT_EQ(static_cast<unsigned char*>(c3.converted), nullptr);

    std::string out = dir.file("moved.zd3");
    CFileZd3 to;
    ASSERT_NE(to.WriteOpen(out.c_str()), 0);
    to.StartSetHeader();
    EXPECT_EQ(to.AddRecord(3, &c3, 0, 1), 1);  // inserted in channel order
    EXPECT_EQ(to.AddRecord(1, &c1, 0, 0), 1);
    // AddRecord refuses a channel that is already present, so an existing record is not replaced.
    // A channel above 64 and a null clip give the same -1.
    EXPECT_EQ(to.AddRecord(1, &c1, 0, 0), -1);
    EXPECT_EQ(to.AddRecord(65, &c1, 0, 0), -1);
    EXPECT_EQ(to.AddRecord(2, nullptr, 0, 0), -1);
    // The clips are released before SaveFile, which works because AddRecord keeps its own copy of
    // the blocks. ReleaseClip also resets the pointer and count, so the clip no longer refers to
    // freed memory.
    from.ReleaseClip(&c1);
    from.ReleaseClip(&c3);
    EXPECT_EQ(static_cast<unsigned char*>(c1.samples), nullptr);
    EXPECT_EQ(std::uint32_t{c1.count}, 0u);
    // Clips carry records, not the file header, so this byte has to be set again for the two files
    // to match.
    to.GetFileBuffer()->reserved[0] = 0xAB;
    ASSERT_TRUE(to.SaveFile());
    ASSERT_EQ(to.Close(), 1);

    // The same bytes, but for the version word that AddRecord writes.
    Bytes want = fixture();
    // The version word is at offset 2 of each record; the second record begins at 512 + 288 = 800.
    nqfmt::put32(want, 512 + 2, 16497);
    nqfmt::put32(want, 512 + 288 + 2, 16497);
    EXPECT_EQ(readBytes(out), want);
}

TEST_F(Zd3, DeletingRecords) {
    std::string path = writeChannels({{1, 3}, {2, 4}});
    CFileZd3 z;
    load(z, path);
    EXPECT_FALSE(z.DeleteRecord(3));
    EXPECT_FALSE(z.DeleteRecord(0));
    // Marks the reserved area, to tell a header that was adjusted from one that was built anew:
    // the mark survives the first deletion but not the last.
    z.GetFileBuffer()->reserved[5] = 1;
    ASSERT_TRUE(z.DeleteRecord(2));
    EXPECT_EQ(z.GetChannelNum(0, nullptr, nullptr), 1);
    EXPECT_EQ(z.GetFileBuffer()->blockLength[1], 0u);
    EXPECT_EQ(z.GetFileBuffer()->reserved[5], 1);
    ASSERT_TRUE(z.DeleteRecord(1));  // the last one: a fresh header
    // The whole 512 bytes are compared, so bitmaps, length table and reserved area must all be
    // zero again, with only the magic left.
    ZDZ_file fresh{};
    std::memcpy(fresh.magic, "ZDZ39", 6);
    EXPECT_EQ(std::memcmp(z.GetFileBuffer(), &fresh, sizeof fresh), 0);
}

TEST_F(Zd3, TheCurrentRecordNeverOutlivesTheBlocksItShows) {
    std::string path = writeChannels({{1, 3}, {2, 4}});
    CFileZd3 z;
    load(z, path);
    ASSERT_TRUE(z.StartLoadRecord(2));
    ASSERT_TRUE(z.DeleteRecord(2));
    // The 7s show whether anything is copied: once the current record is deleted, GetRawData must
    // leave the buffer alone.
    short out[4] = {7, 7, 7, 7};
    z.GetRawData(out, nullptr);  // its blocks went with the record
    EXPECT_EQ(out[0], 7);

    // A loaded record given new samples and appended again: the two records share no block.
    ASSERT_TRUE(z.StartLoadRecord(1));
    short s[2] = {5, 6};
    ASSERT_TRUE(z.SetConvData(0, 0, 2, s));
    z.EndSetRecord();
    // Two records now belong to channel 1, and StartLoadRecord finds the earlier one. Its samples
    // are 0, 1, 2; a 5 here would mean that SetConvData had written into the shared block.
    ASSERT_TRUE(z.StartLoadRecord(1));
    z.GetRawData(out, nullptr);
    EXPECT_EQ(out[0], 0);  // the first record of channel 1 kept its samples
    z.StartSetHeader();
    z.GetRawData(out, nullptr);
    EXPECT_EQ(out[0], 0);

    // A record composed twice and never ended frees what it made.
    ASSERT_TRUE(z.StartSetRecord(4));
    ASSERT_TRUE(z.SetRawData(0, 0, 2, s, nullptr));
    ASSERT_TRUE(z.SetRawData(0, 0, 2, s, nullptr));
    ASSERT_TRUE(z.StartSetRecord(5));
}

TEST_F(Zd3, RawDataArguments) {
    CFileZd3 z;
    short s[2] = {1, 2};
    // A record must be started first, since nothing else tells SetRawData which channel the
    // samples belong to.
    EXPECT_FALSE(z.SetRawData(0, 0, 2, s, nullptr));  // no channel
    ASSERT_TRUE(z.StartSetRecord(1));
    EXPECT_FALSE(z.SetRawData(0, 0, 0, s, nullptr));
    EXPECT_FALSE(z.SetRawData(0, 0, 2, nullptr, nullptr));
    EXPECT_FALSE(z.SetConvData(0, 0, 0, s));
    // Kind 1 reads four bytes per element, so a count of 1 uses up both shorts of the array.
    EXPECT_TRUE(z.SetRawData(1, 0, 1, s, nullptr));  // statuses stay 0xFF
    // The table entry is set by SetRawData itself, before the record is ended: one four-byte value
    // padded to 16.
    EXPECT_EQ(z.GetFileBuffer()->blockLength[0], 16u);
}

TEST_F(Zd3, RoundTripOfManyChannels) {
    std::string path = dir.file("many.zd3");
    // Mixes the channel into each value, so samples that end up in another channel's record are
    // noticed.
    auto value = [](int ch, size_t k) { return static_cast<std::uint32_t>(k * 1000 + ch); };
    {
        CFileZd3 w;
        ASSERT_NE(w.WriteOpen(path.c_str()), 0);
        w.StartSetHeader();
        // Uses all 64 channels, the odd ones as event channels, so the two element sizes alternate
        // through the file.
        for (int ch = 1; ch <= 64; ++ch) w.RegistChannelNo(static_cast<short>(ch), ch % 2);
        for (int ch = 1; ch <= 64; ++ch) {
            // Counts run from 37 to 2368, which gives a different amount of padding from record to
            // record; a wrong step over one block would upset the channels after it.
            size_t count = static_cast<size_t>(ch) * 37;
            std::vector<std::uint32_t> t(count);
            std::vector<short> s(count);
            std::vector<unsigned char> st(count);
            for (size_t k = 0; k < count; ++k) {
                t[k] = value(ch, k);
                // Values wrap in a short: channel 2 at index 33 gives 33002, stored as -32534. The
                // check on reading casts in the same way.
                s[k] = static_cast<short>(value(ch, k));
                st[k] = static_cast<unsigned char>(k % 5);
            }
            ASSERT_TRUE(w.StartSetRecord(static_cast<unsigned short>(ch)));
            w.SetChannelName(("c" + std::to_string(ch)).c_str());
            w.SetRecordInterval(static_cast<unsigned short>(ch), 1, 2);
            if (ch % 2)
                ASSERT_TRUE(w.SetRawData(1, 0, count, t.data(), st.data()));
            else
                ASSERT_TRUE(w.SetRawData(0, 0, count, s.data(), nullptr));
            w.EndSetRecord();
        }
        ASSERT_TRUE(w.SaveFile());
        ASSERT_EQ(w.Close(), 1);
    }
    CFileZd3 r;
    load(r, path);
    for (int ch = 1; ch <= 64; ++ch) {
        ASSERT_TRUE(r.StartLoadRecord(static_cast<unsigned short>(ch)));
        unsigned char event;
        size_t count = r.GetDataNumber(event);
        ASSERT_EQ(count, static_cast<size_t>(ch) * 37);
        EXPECT_EQ(event, ch % 2);
        std::vector<std::uint32_t> t(count);
        std::vector<short> s(count);
        std::vector<unsigned char> st(count);
        // The flag decides which buffer is right: four bytes per element for events, two for plain
        // samples.
        if (event) {
            r.GetRawData(t.data(), st.data());
            for (size_t k = 0; k < count; ++k) {
                ASSERT_EQ(t[k], value(ch, k));
                ASSERT_EQ(st[k], k % 5);
            }
        } else {
            r.GetRawData(s.data(), st.data());
            for (size_t k = 0; k < count; ++k) ASSERT_EQ(s[k], static_cast<short>(value(ch, k)));
            EXPECT_EQ(st[0], 0xFF);
        }
    }
}

TEST_F(Zd3, FilesAreOpenedExclusively) {
    std::string path = writeChannels({{1, 1}});
    CFileZd3 a, b;
    ASSERT_NE(a.ReadOpen(path.c_str()), 0);
    // Even a second reader is refused while the first object has the file open.
    EXPECT_EQ(b.ReadOpen(path.c_str()), 0);
    EXPECT_EQ(b.WriteOpen(path.c_str()), 0);
    // The refused WriteOpen must not have emptied the file. One sample gives 16 + 16 bytes after
    // the two headers.
    EXPECT_EQ(readBytes(path).size(), 512u + 256u + 32u);
    EXPECT_EQ(a.Close(), 1);
    // Missing directories are not created; the open simply fails.
    EXPECT_EQ(b.WriteOpen(dir.file("no/such/dir.zd3").c_str()), 0);
    CFileZd3 c;
    EXPECT_FALSE(c.SaveFile());  // no file open
}

}  // namespace
