// The event text export and the text helpers: whole texts compared byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CFileZd3/CFileZd3.h"
#include "nqfmt/testing.h"

using nqfmt::testing::readBytes;
using nqfmt::testing::ScopedTz;
using nqfmt::testing::TempDir;

namespace {

// The expected texts below spell this moment as 2010/05/09 08:07'06, so they hold only in the
// Tokyo zone.
constexpr std::uint32_t kStart = 1273360026;  // 2010-05-09 08:07:06 in Tokyo

// Writable arrays instead of literals, because a string literal does not convert to the plain char
// pointer that save() takes for its separator.
char kOn[] = "ON", kOff[] = "OFF", kT3[] = "T3", kT4[] = "T4", kT5[] = "T5";
char kComma[] = ",", kTab[] = "\t";

// Holds one object with a plain channel and two event channels, composed in memory and never saved
// as a data file. The text export works directly on these records.
class Zd3Text : public ::testing::Test {
  protected:
    TempDir dir;
    ScopedTz tokyo{"Asia/Tokyo"};
    CFileZd3 z;

    void SetUp() override {
        z.StartSetHeader();
        // Channel 1 is there to be left out: it has samples but no event flag, so it must not get
        // columns in the text.
        short plain[2] = {1, 2};
        z.RegistChannelNo(1, 0);
        ASSERT_TRUE(z.StartSetRecord(1));
        ASSERT_TRUE(z.SetRawData(0, 0, 2, plain, nullptr));
        z.EndSetRecord();
        // Together the two channels use statuses 0 to 4, plus 7, which has no text. Their lengths
        // of 3 and 5 events differ so that the shorter column has to be filled up.
        addEvents(2, "Door", {{kStart, 1}, {kStart + 60, 0}, {kStart + 3600, 2}});
        addEvents(5, "\x83\x5C",
                  {{kStart + 10, 3},
                   {kStart + 20, 4},
                   {kStart + 30, 7},
                   {kStart + 40, 0},
                   {kStart + 50, 1}});
    }

    // Registers the channel as an event channel before composing its record, then splits the pairs
    // into the separate time and status arrays that SetRawData takes.
    void addEvents(unsigned short ch, const char* name,
                   std::vector<std::pair<std::uint32_t, unsigned char>> events) {
        z.RegistChannelNo(static_cast<short>(ch), 1);
        ASSERT_TRUE(z.StartSetRecord(ch));
        z.SetChannelName(name);
        std::vector<std::uint32_t> times;
        std::vector<unsigned char> statuses;
        for (auto [t, s] : events) {
            times.push_back(t);
            statuses.push_back(s);
        }
        ASSERT_TRUE(z.SetRawData(1, 0, times.size(), times.data(), statuses.data()));
        z.EndSetRecord();
    }

    std::string text(const std::string& path) {
        auto b = readBytes(path);
        return std::string(b.begin(), b.end());
    }

    std::string save(short elapsed, short reverse, char* sep = kComma) {
        std::string path = dir.file("events.txt");
        EXPECT_EQ(z.SaveTextFile(path.c_str(), elapsed, reverse, sep, kOn, kOff, kT3, kT4, kT5), 1);
        return text(path);
    }
};

// Three heading rows: channel numbers, names and a row of empty cells. Each event channel takes
// two columns, time and status text, so the second heading cell of each pair stays empty.
const std::string kHead =
    "\"No.\",\"CH.2\",\"\",\"CH.5\",\"\"\n"
    "\"\",\"Door\",\"\",\"\x83\x5C\",\"\"\n"
    "\"\",\"\",\"\",\"\",\"\"\n";

// Status 1 is written as the ON text, 0 as OFF and 2, 3, 4 as the T3, T4, T5 texts; 7 gives an
// empty cell but keeps its time. There are as many rows as the longest channel has events, and
// Door is filled up with empty cells from row 4.
TEST_F(Zd3Text, OneColumnPairPerEventChannel) {
    EXPECT_EQ(save(0, 0),
              kHead +
                  "\"1\",\"2010/05/09 08:07'06\",\"ON\",\"2010/05/09 08:07'16\",\"T4\"\n"
                  "\"2\",\"2010/05/09 08:08'06\",\"OFF\",\"2010/05/09 08:07'26\",\"T5\"\n"
                  "\"3\",\"2010/05/09 09:07'06\",\"T3\",\"2010/05/09 08:07'36\",\"\"\n"
                  "\"4\",\"\",\"\",\"2010/05/09 08:07'46\",\"OFF\"\n"
                  "\"5\",\"\",\"\",\"2010/05/09 08:07'56\",\"ON\"\n");
}

// The row numbers count down too, and each channel starts with its own last event. Door's third
// event therefore stands in row 5, beside the fifth event of channel 5.
TEST_F(Zd3Text, ReverseListsTheLastEventsFirst) {
    EXPECT_EQ(save(0, 1),
              kHead +
                  "\"5\",\"2010/05/09 09:07'06\",\"T3\",\"2010/05/09 08:07'56\",\"ON\"\n"
                  "\"4\",\"2010/05/09 08:08'06\",\"OFF\",\"2010/05/09 08:07'46\",\"OFF\"\n"
                  "\"3\",\"2010/05/09 08:07'06\",\"ON\",\"2010/05/09 08:07'36\",\"\"\n"
                  "\"2\",\"\",\"\",\"2010/05/09 08:07'26\",\"T5\"\n"
                  "\"1\",\"\",\"\",\"2010/05/09 08:07'16\",\"T4\"\n");
}

// The first row of each channel shows zero, the others the distance to the row above. Door's
// events at 0, 60 and 3600 seconds give 00:00'00, 00:01'00 and 00:59'00.
TEST_F(Zd3Text, ElapsedTimesSinceTheEventListedBefore) {
    const std::string z10 = "\"    0day 00:00'10\"";
    EXPECT_EQ(save(1, 0, kTab),
              "\"No.\"\t\"CH.2\"\t\"\"\t\"CH.5\"\t\"\"\n"
              "\"\"\t\"Door\"\t\"\"\t\"\x83\x5C\"\t\"\"\n"
              "\"\"\t\"\"\t\"\"\t\"\"\t\"\"\n"
              "\"1\"\t\"    0day 00:00'00\"\t\"ON\"\t\"    0day 00:00'00\"\t\"T4\"\n"
              "\"2\"\t\"    0day 00:01'00\"\t\"OFF\"\t" +
                  z10 +
                  "\t\"T5\"\n"
                  "\"3\"\t\"    0day 00:59'00\"\t\"T3\"\t" +
                  z10 +
                  "\t\"\"\n"
                  "\"4\"\t\"\"\t\"\"\t" +
                  z10 +
                  "\t\"OFF\"\n"
                  "\"5\"\t\"\"\t\"\"\t" +
                  z10 + "\t\"ON\"\n");
    std::string reversed = save(1, 1);
    // In reverse the difference is still positive: the event at 60 seconds follows the one at
    // 3600, and 3540 seconds are written as 00:59'00.
    EXPECT_NE(reversed.find("\"5\",\"    0day 00:00'00\",\"T3\",\"    0day 00:00'00\",\"ON\"\n"
                            "\"4\",\"    0day 00:59'00\",\"OFF\","),
              std::string::npos);
}

// Filter 1 drops status 0 and filter 2 drops status 1; both keep 2, 3 and 4 and drop 7. Each
// channel closes up on its own, and the rows are numbered anew from 1.
TEST_F(Zd3Text, FiltersKeepTheirGroupOfStatuses) {
    std::string path = dir.file("filtered.txt");
    ASSERT_EQ(z.SaveTextFile2(path.c_str(), 0, 0, 1, kComma, kOn, kOff, kT3, kT4, kT5), 1);
    EXPECT_EQ(text(path),
              kHead +
                  "\"1\",\"2010/05/09 08:07'06\",\"ON\",\"2010/05/09 08:07'16\",\"T4\"\n"
                  "\"2\",\"2010/05/09 09:07'06\",\"T3\",\"2010/05/09 08:07'26\",\"T5\"\n"
                  "\"3\",\"\",\"\",\"2010/05/09 08:07'56\",\"ON\"\n");
    ASSERT_EQ(z.SaveTextFile2(path.c_str(), 0, 0, 2, kComma, kOn, kOff, kT3, kT4, kT5), 1);
    EXPECT_EQ(text(path),
              kHead +
                  "\"1\",\"2010/05/09 08:08'06\",\"OFF\",\"2010/05/09 08:07'16\",\"T4\"\n"
                  "\"2\",\"2010/05/09 09:07'06\",\"T3\",\"2010/05/09 08:07'26\",\"T5\"\n"
                  "\"3\",\"\",\"\",\"2010/05/09 08:07'46\",\"OFF\"\n");
}

// A null separator still gives commas, while null status texts give empty quoted cells.
TEST_F(Zd3Text, NullTextsAreEmpty) {
    std::string path = dir.file("null.txt");
    ASSERT_EQ(
        z.SaveTextFile(path.c_str(), 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
        1);
    std::string t = text(path);
    EXPECT_NE(t.find("\"1\",\"2010/05/09 08:07'06\",\"\",\"2010/05/09 08:07'16\",\"\"\n"),
              std::string::npos);
}

TEST_F(Zd3Text, NothingToListCreatesNoFile) {
    CFileZd3 empty;
    std::string path = dir.file("none.txt");
    EXPECT_EQ(empty.SaveTextFile(path.c_str(), 0, 0, kComma, kOn, kOff, kT3, kT4, kT5), -1);
    // Channels without the event bit never count.
    empty.StartSetHeader();
    empty.RegistChannelNo(1, 0);
    // The values are stored as event times, yet the channel was registered with flag 0. The
    // header's flag decides, not the kind of data.
    std::uint32_t s[1] = {kStart};
    ASSERT_TRUE(empty.StartSetRecord(1));
    ASSERT_TRUE(empty.SetRawData(1, 0, 1, s, nullptr));
    empty.EndSetRecord();
    EXPECT_EQ(empty.SaveTextFile(path.c_str(), 0, 0, kComma, kOn, kOff, kT3, kT4, kT5), -1);
    // A filter that keeps nothing.
    CFileZd3 odd;
    odd.StartSetHeader();
    odd.RegistChannelNo(1, 1);
    ASSERT_TRUE(odd.StartSetRecord(1));
    std::uint32_t t[1] = {kStart};
    // Status 7 belongs to no filter group, so filters 1 and 0 leave nothing to list and return -1.
    // The unfiltered export at the end does list the event and returns 1.
    unsigned char st[1] = {7};
    ASSERT_TRUE(odd.SetRawData(1, 0, 1, t, st));
    odd.EndSetRecord();
    EXPECT_EQ(odd.SaveTextFile2(path.c_str(), 0, 0, 1, kComma, kOn, kOff, kT3, kT4, kT5), -1);
    EXPECT_EQ(odd.SaveTextFile2(path.c_str(), 0, 0, 0, kComma, kOn, kOff, kT3, kT4, kT5), -1);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(odd.SaveTextFile(path.c_str(), 0, 0, kComma, kOn, kOff, kT3, kT4, kT5), 1);
}

TEST_F(Zd3Text, AFailedWriteKeepsTheFileThatWasThere) {
    EXPECT_EQ(
        z.SaveTextFile(dir.file("no/such/dir.txt").c_str(), 0, 0, kComma, kOn, kOff, kT3, kT4, kT5),
        -2);
    EXPECT_EQ(z.SaveTextFile(nullptr, 0, 0, kComma, kOn, kOff, kT3, kT4, kT5), -2);
    std::string path = dir.file("kept.txt");
    nqfmt::testing::writeBytes(path, {'o', 'l', 'd'});
    // Without write permission on the directory no file can be created or renamed in it, though
    // the old file itself could still be opened for writing. The expected failure shows that the
    // export needs to create something beside the target before replacing it.
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    int result = z.SaveTextFile(path.c_str(), 0, 0, kComma, kOn, kOff, kT3, kT4, kT5);
    // Restored before any check, so that the temporary directory can be cleaned up whatever the
    // result was.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    if (geteuid() != 0) {  // root writes anywhere
        EXPECT_EQ(result, -2);
        EXPECT_EQ(text(path), "old");
    }
}

TEST(Zd3TextPieces, ElapsedAndDateTexts) {
    ScopedTz tokyo("Asia/Tokyo");
    // The longest text here, a date with milliseconds, has 23 characters and fills the buffer with
    // its terminator.
    char out[24];
    // 90061.5 is 86400 + 3600 + 60 + 1.5 seconds: one day, one hour, one minute and 1.5 seconds.
    // The last argument adds the milliseconds; without them the half second is cut, not rounded
    // up.
    CFileZd3::PastTimeToStrings(90061.5, out, 1);
    EXPECT_STREQ(out, "    1day 01:01'01.500");
    CFileZd3::PastTimeToStrings(90061.5, out, 0);
    EXPECT_STREQ(out, "    1day 01:01'01");
    // A negative time, like NaN below, yields an empty text and not a wrong duration.
    CFileZd3::PastTimeToStrings(-1, out, 1);
    EXPECT_STREQ(out, "");
    CFileZd3::PastTimeToStrings(std::nan(""), out, 1);
    EXPECT_STREQ(out, "");
    // The largest day count that fits the five places reserved for it.
    CFileZd3::PastTimeToStrings(99999.0 * 86400, out, 0);
    EXPECT_STREQ(out, "99999day 00:00'00");
    // Milliseconds are padded to three digits, so 45 becomes .045 and not .45.
    CFileZd3::DateTimeToStrings(kStart, 45, 1, out);
    EXPECT_STREQ(out, "2010/05/09 08:07'06.045");
    CFileZd3::DateTimeToStrings(kStart, 45, 0, out);
    EXPECT_STREQ(out, "2010/05/09 08:07'06");
}

TEST(Zd3TextPieces, ValueTextsAndWidths) {
    char out[16];
    // Six characters come out for four digits: the sign and the point have places of their own,
    // and the unused digit becomes a leading blank.
    EXPECT_EQ(CFileZd3::MakeDataStrings(-12.5, 4, 1, out, sizeof out), 0);
    EXPECT_STREQ(out, " -12.5");
    EXPECT_EQ(CFileZd3::MakeDataStrings(0.25, 2, 2, out, sizeof out), 0);
    EXPECT_STREQ(out, " 0.25");
    // 1234.5 shows five digits where three are allowed, hence -2. A buffer that is too small gives
    // -1, and that result wins when both apply, as in the next call.
    EXPECT_EQ(CFileZd3::MakeDataStrings(1234.5, 3, 1, out, sizeof out), -2);
    EXPECT_EQ(CFileZd3::MakeDataStrings(1234.5, 3, 1, out, 6), -1);  // five digits need 7 bytes
    EXPECT_EQ(CFileZd3::MakeDataStrings(1234.5, 30, 1, out, sizeof out), -1);
    double values[2] = {5, -250};
    // The widest value counts, with one place added to its digits: -250 needs 3 + 1 = 4. The 310
    // for an empty list is 309 + 1 in the same way, and the array is not consulted.
    EXPECT_EQ(CFileZd3::GetNecessaryKeta(2, values), 4);
    EXPECT_EQ(CFileZd3::GetNecessaryKeta(0, values), 310);  // DBL_MAX alone: 309 digits
}

}  // namespace
