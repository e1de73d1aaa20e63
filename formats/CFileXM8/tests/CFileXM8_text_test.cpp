// The text export of the per-channel copies: whole texts compared byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "CFileXM8/CFileXM8.h"
#include "nqfmt/testing.h"

using nqfmt::testing::readBytes;
using nqfmt::testing::ScopedTz;
using nqfmt::testing::TempDir;

namespace {

// Month, day, hour, minute and second are all different numbers, so an expected text also catches
// two swapped fields.
constexpr long kStart = 1273360026;  // 2010-05-09 08:07:06 in Tokyo

// Takes the bytes over as they are, so a comparison still tells the CR LF line ends from the plain
// LF ones.
std::string readText(const std::string& path) {
    auto b = readBytes(path);
    return std::string(b.begin(), b.end());
}

// Holds the zone for the whole test, because the expected texts are local times. The object under
// test is declared last and so destroyed first, while the directory and the zone still exist.
class Xm8Text : public ::testing::Test {
  protected:
    TempDir dir;
    ScopedTz tokyo{"Asia/Tokyo"};
    CFileXM8 x{0};

    // Composes one record in the order the object needs: StartSetRecord picks the channel, then
    // come the setters and last the values. Unit 0 counts the interval in seconds, unit 1 in
    // milliseconds. A failing ASSERT here leaves only this helper, and the calling test goes on.
    void addChannel(int n, unsigned long interval, unsigned char unit, long start,
                    unsigned short ms, const char* unitText, std::vector<double> values) {
        x.StartSetRecord(n);
        x.SetRecordInterval(interval, unit);
        // localtime_r splits the time in the zone the fixture holds, so the stored start is a
        // Tokyo wall clock time.
        std::time_t t = start;
        std::tm tm{};
        localtime_r(&t, &tm);
        ASSERT_EQ(x.SetRecSTime(&tm, ms), 0);
        x.SetUnitInfo(unitText, 0, 0, 0, 0);
        ASSERT_EQ(x.SetBaseData(0, values.size(), values.data()), 1);
    }

    // Header, unit line and the rows of [from, to]; the file's text.
    std::string exportText(int separator, const char* title, long from, unsigned short fromMs,
                           long to, unsigned short toMs, int want = 1) {
        // EXPECT is used throughout because ASSERT needs a function that returns void. The file is
        // closed before it is read back.
        std::string path = dir.file("out.txt");
        EXPECT_EQ(x.WriteOpen(path.c_str()), 1);
        EXPECT_EQ(x.SaveTextHeader(separator, title), 1);
        EXPECT_EQ(x.SaveTextUnitLine(), 1);
        EXPECT_EQ(x.SaveTextData(from, fromMs, to, toMs), want);
        EXPECT_EQ(x.Close(), 1);
        return readText(path);
    }
};

// Channel 1 has values at 0, 10, 20 and 30 s, channel 3 at 0, 15 and 30 s. The grid step is the
// greatest common divisor of 10 and 15 s, not the smaller interval.
TEST_F(Xm8Text, TwoIntervalsShareTheirCommonGrid) {
    addChannel(1, 10, 0, kStart, 0, "V", {1.5, 2.25, -3, 10});
    addChannel(3, 15, 0, kStart, 0, "mA", {100, 200.5, 300});
    EXPECT_EQ(x.GetMinimumInterval(), 5000u);
    EXPECT_EQ(x.IsRecIntvlMsec(), 0);
    long s, e;
    unsigned short ms, ems;
    unsigned long step;
    EXPECT_EQ(x.GetItemNumberByInterval(s, ms, e, ems, step), 8u);  // 30 s / 5 s + 2
    EXPECT_EQ(s, kStart);
    EXPECT_EQ(e, kStart + 30);
    EXPECT_EQ(step, 5000u);

    // The range runs far beyond the last value at 30 s, yet no row may follow it. The grid points
    // at 5 and 25 s get no row either, since neither channel has a value there.
    std::string text = exportText(0, nullptr, kStart, 0, kStart + 3600, 0);
    // The two title lines end in CR LF, the others in LF. Value rows carry a separator after their
    // last column, the heading and unit lines do not.
    const std::string want =
        "\"< Voltage Recorder Data Text Output >\"\r\n"
        "\"\"\r\n"
        "\"Date/Time\",\"Passed Time\",\"Ch.1\",\"Ch.2\",\"Ch.3\",\"Ch.4\",\"Ch.5\",\"Ch.6\","
        "\"Ch.7\",\"Ch.8\"\n"
        "\"\",\"\",\"V\",\"\",\"mA\",\"\",\"\",\"\",\"\",\"\"\n"
        "\"2010/05/09 08:07'06\",\"    0day 00:00'00\",\" 1.5000\",\"\",\" 100.0000\","
        "\"\",\"\",\"\",\"\",\"\",\n"
        "\"2010/05/09 08:07'16\",\"    0day 00:00'10\",\" 2.2500\",\"\",\"\","
        "\"\",\"\",\"\",\"\",\"\",\n"
        "\"2010/05/09 08:07'21\",\"    0day 00:00'15\",\"\",\"\",\" 200.5000\","
        "\"\",\"\",\"\",\"\",\"\",\n"
        "\"2010/05/09 08:07'26\",\"    0day 00:00'20\",\"-3.0000\",\"\",\"\","
        "\"\",\"\",\"\",\"\",\"\",\n"
        "\"2010/05/09 08:07'36\",\"    0day 00:00'30\",\" 10.0000\",\"\",\" 300.0000\","
        "\"\",\"\",\"\",\"\",\"\",\n";
    EXPECT_EQ(text, want);
}

// Intervals of 500 ms and 1 s share a 500 ms grid, and one channel in milliseconds is enough to
// give every row's times a millisecond part. At 0.5 s only channel 1 has a value.
TEST_F(Xm8Text, MillisecondGridCarriesMillisecondsInEveryTime) {
    addChannel(1, 500, 1, kStart, 0, "V", {0.5, -0.25, 12.125});
    // The second byte equals the ASCII backslash, so a writer that escaped or dropped backslashes
    // would show here.
    addChannel(2, 1, 0, kStart, 0, "\x83\x5C", {1, 2});  // CP932 bytes pass unchanged
    EXPECT_EQ(x.GetMinimumInterval(), 500u);
    EXPECT_EQ(x.IsRecIntvlMsec(), 1);
    long e;
    unsigned short ems;
    // Index 0 is channel 1: 3 values x 500 ms = 1500 ms, so 1 s and 500 ms after the start. This
    // is one interval later than the last value, which lies at 1 s.
    EXPECT_EQ(x.TxtGetRecETime(0, e, ems), 0);  // count x interval after the start
    EXPECT_EQ(e, kStart + 1);
    EXPECT_EQ(ems, 500);

    std::string text = exportText(1, "\x8E\x8E\x8C\xB1", kStart, 0, kStart + 10, 0);
    // A hex escape swallows every hex digit that follows it. Text added straight after one of
    // these bytes needs a literal of its own.
    const std::string want =
        "\"\x8E\x8E\x8C\xB1\"\r\n"
        "\"\"\r\n"
        "\"Date/Time\"\t\"Passed Time\"\t\"Ch.1\"\t\"Ch.2\"\t\"Ch.3\"\t\"Ch.4\"\t\"Ch.5\"\t"
        "\"Ch.6\"\t\"Ch.7\"\t\"Ch.8\"\n"
        "\"\"\t\"\"\t\"V\"\t\"\x83\x5C\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\n"
        "\"2010/05/09 08:07'06.000\"\t\"    0day 00:00'00.000\"\t\"  0.5000\"\t\" 1.0000\"\t"
        "\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\n"
        "\"2010/05/09 08:07'06.500\"\t\"    0day 00:00'00.500\"\t\" -0.2500\"\t\"\"\t"
        "\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\n"
        "\"2010/05/09 08:07'07.000\"\t\"    0day 00:00'01.000\"\t\" 12.1250\"\t\" 2.0000\"\t"
        "\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\"\"\t\n";
    EXPECT_EQ(text, want);
}

// Kinds 0 to 3 choose comma, tab, blank and semicolon; 7 and -1 stand for unknown kinds, which
// fall back to the comma. An empty title stays empty, whereas the null title of the first test
// gives the default one.
TEST_F(Xm8Text, SeparatorKindsAndTheEmptyTitle) {
    struct Case {
        int kind;
        char sep;
    };
    for (const Case& c :
         {Case{0, ','}, Case{1, '\t'}, Case{2, ' '}, Case{3, ';'}, Case{7, ','}, Case{-1, ','}}) {
        SCOPED_TRACE(c.kind);
        std::string path = dir.file("head.txt");
        ASSERT_EQ(x.WriteOpen(path.c_str()), 1);
        ASSERT_EQ(x.SaveTextHeader(c.kind, ""), 1);
        ASSERT_EQ(x.Close(), 1);
        std::string line = "\"\"\r\n\"\"\r\n\"Date/Time\"";
        line += c.sep;
        line += "\"Passed Time\"";
        // Only the start of the file is compared, up to the second heading, which is enough to see
        // the separator.
        EXPECT_EQ(readText(path).substr(0, line.size()), line);
    }
}

// Value i lies 10 x i seconds after the start, so the range from 3600 to 3610 s holds the values
// 360 and 361, both ends included. The elapsed time starts at 0 in the first exported row, not at
// one hour.
TEST_F(Xm8Text, ElapsedTimeCountsFromTheFirstRowInRange) {
    std::vector<double> values(400);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i);
    addChannel(1, 10, 0, kStart, 0, "V", values);
    std::string text = exportText(2, "t", kStart + 3600, 0, kStart + 3610, 0);
    // Finds the unit line by its two empty time columns and the unit, then skips past its line
    // end, which leaves just the value rows.
    std::string rows = text.substr(text.find("\"\" \"\" \"V\""));
    rows = rows.substr(rows.find('\n') + 1);
    EXPECT_EQ(rows,
              "\"2010/05/09 09:07'06\" \"    0day 00:00'00\" \" 360.0000\" \"\" \"\" \"\" \"\" "
              "\"\" \"\" \"\" \n"
              "\"2010/05/09 09:07'16\" \"    0day 00:00'10\" \" 361.0000\" \"\" \"\" \"\" \"\" "
              "\"\" \"\" \"\" \n");
}

// A result of 0 for want of data is not a file error: the file stays open, and the unit line
// written next still reaches it.
TEST_F(Xm8Text, NothingToExport) {
    std::string path = dir.file("none.txt");
    CFileXM8 plain;
    ASSERT_EQ(plain.WriteOpen(path.c_str()), 1);
    EXPECT_EQ(plain.SaveTextData(0, 0, kStart, 0), 0);
    EXPECT_EQ(plain.SaveTextUnitLine(), 1);  // eight empty channel columns
    EXPECT_EQ(plain.Close(), 1);
    EXPECT_EQ(readText(path), "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\n");

    // Opens the path that already holds the line written above. The empty text at the end
    // therefore also shows that opening for writing drops the old content.
    ASSERT_EQ(x.WriteOpen(path.c_str()), 1);
    EXPECT_EQ(x.SaveTextData(0, 0, kStart, 0), 0);
    long s = 5;
    unsigned short ms = 5;
    unsigned long step = 5;
    // The same variables serve as start and end, since a result of 0 must leave the outputs alone.
    EXPECT_EQ(x.GetItemNumberByInterval(s, ms, s, ms, step), 0u);
    EXPECT_EQ(s, 5);  // untouched
    EXPECT_EQ(x.GetMinimumInterval(), 0u);
    addChannel(1, 0, 0, kStart, 0, "V", {1});  // used, but without an interval
    EXPECT_EQ(x.SaveTextData(0, 0, kStart + 10, 0), 0);
    EXPECT_EQ(x.Close(), 1);
    EXPECT_EQ(readText(path), "");
}

// The two starts lie 1,966,048 s apart. The limit applies to the grid over all records, so the
// export is refused although the requested range covers only 10 s.
TEST_F(Xm8Text, GridTooLargeIsRefusedBeforeAnyAllocation) {
    addChannel(1, 1, 0, kStart, 0, "V", {1});
    addChannel(2, 1, 0, kStart + 1966048, 0, "V", {2});  // 1,966,050 rows of a second
    std::string path = dir.file("big.txt");
    ASSERT_EQ(x.WriteOpen(path.c_str()), 1);
    EXPECT_EQ(x.SaveTextData(kStart, 0, kStart + 10, 0), 0);
    EXPECT_EQ(x.Close(), 1);
    EXPECT_EQ(readText(path), "");
}

// SetRawData raises the count far above the two values given to SetBaseData, so a loop that
// trusted the count would run past the stored values.
TEST_F(Xm8Text, CountBeyondTheCopysValuesReadsOnlyItsValues) {
    addChannel(1, 1, 0, kStart, 0, "V", {1, 2});
    std::vector<short> samples(20000, 0);
    ASSERT_EQ(x.SetRawData(0, samples.size(), samples.data()), 1);  // the copy's count: 20,000
    std::string text = exportText(0, "c", kStart, 0, kStart + 30000, 0);
    EXPECT_NE(text.find("\" 1.0000\""), std::string::npos);
    EXPECT_NE(text.find("\" 2.0000\""), std::string::npos);
    // The rest of the 16,000 values are the no-value mark: only rows of values are written.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4 + 2);
}

// Covers a write with no file open and one to a file opened for reading only.
TEST_F(Xm8Text, FileErrorClosesTheFile) {
    CFileXM8 y(0);
    EXPECT_EQ(y.SaveTextHeader(0, nullptr), 0);  // no file
    std::string path = dir.file("ro.txt");
    nqfmt::testing::writeBytes(path, {});
    // y stays alive and the test never closes it, so the open by the other object can succeed only
    // if the failed write has let go of the file.
    ASSERT_EQ(y.ReadOpen(path.c_str()), 1);
    EXPECT_EQ(y.SaveTextUnitLine(), 0);
    // Closed by the failure: another opener gets the file at once.
    CFileXM8 other;
    EXPECT_EQ(other.WriteOpen(path.c_str()), 1);
}

TEST(Xm8TextPieces, ElapsedTimeTexts) {
    CFileXM8 x;
    struct Case {
        double seconds;
        int withMs;
        const char* want;
    };
    // 90061.5 s is 86400 + 3600 + 60 + 1.5, hence 1 day 01:01'01.500. Without milliseconds the
    // half second is cut, not rounded up. Negative and not-a-number times give an empty text.
    const Case cases[] = {
        {90061.5, 1, "    1day 01:01'01.500"},
        {90061.5, 0, "    1day 01:01'01"},
        {0, 1, "    0day 00:00'00.000"},
        {3600, 0, "    0day 01:00'00"},
        {-0.001, 1, ""},
        {std::nan(""), 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        char out[24];
        // With no zero byte left in the buffer, the terminator has to come from the call, for the
        // empty texts too.
        std::memset(out, 'x', sizeof out);
        x.PastTimeToStrings(c.seconds, out, c.withMs);
        EXPECT_STREQ(out, c.want);
    }
}

TEST(Xm8TextPieces, DateTimeTexts) {
    ScopedTz tokyo("Asia/Tokyo");
    CFileXM8 x;
    // The longest text has 23 characters, so with its terminator it fills the buffer exactly.
    char out[24];
    x.DateTimeToStrings(kStart, 123, 1, out, 0);
    EXPECT_STREQ(out, "2010/05/09 08:07'06.123");
    // Order 1 puts the month first; 0 and 2 both put the year first.
    x.DateTimeToStrings(kStart, 123, 1, out, 1);
    EXPECT_STREQ(out, "05/09/2010 08:07'06.123");
    x.DateTimeToStrings(kStart, 123, 0, out, 2);
    EXPECT_STREQ(out, "2010/05/09 08:07'06");
}

TEST(Xm8TextPieces, ValueTexts) {
    CFileXM8 x;
    struct Case {
        double value;
        int width, decimals, room;
        int want;
        const char* text;
    };
    // The width counts the positions before the point, sign included: -12.25 fills 3, while 123
    // cannot fit 2. Width 60 with 4 decimals makes 60 + 1 + 4 = 65 characters, too many for 64
    // bytes.
    const Case cases[] = {
        {0.5, 2, 4, 64, 0, " 0.5000"},
        {-12.25, 3, 4, 64, 0, "-12.2500"},
        {123.0, 2, 4, 64, -2, ""},
        {-0.5, 2, 0, 64, 0, "-0"},
        {7.0, 4, 0, 64, 0, "   7"},
        {12345.678, 10, 4, 8, -1, ""},  // the digits do not fit the buffer
        {12.0, 60, 4, 64, -1, ""},      // nor the blanks of a wide column
        {0.5, 60, 4, 64, -1, ""},
        {std::numeric_limits<double>::infinity(), 2, 4, 64, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " w" << c.width << " room " << c.room);
        // The extra bytes behind the stated room keep their 'x' unless the call writes too far.
        std::vector<char> out(static_cast<size_t>(c.room) + 8, 'x');
        EXPECT_EQ(x.MakeDataStrings(c.value, c.width, c.decimals, out.data(), c.room), c.want);
        EXPECT_STREQ(out.data(), c.text);
        EXPECT_EQ(out[static_cast<size_t>(c.room)], 'x');  // nothing beyond the buffer
    }
}

TEST(Xm8TextPieces, ColumnWidths) {
    CFileXM8 x;
    struct Case {
        std::vector<double> values;
        int want;
    };
    // The widths are not plain digit counts: 10.0 asks for 2 and 99.9 for 3, though both have two
    // digits before the point. Infinity and the no-value mark do not count towards the width.
    const Case cases[] = {
        {{5.0, -3.0}, 2},
        {{99.9}, 3},
        {{10.0}, 2},
        {{5, -250}, 4},
        {{std::numeric_limits<double>::infinity(), 5.0}, 2},
        {{CFileXM8::kNoValue, 0.25}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(x.GetNecessaryKeta(c.values.size(), const_cast<double*>(c.values.data())),
                  c.want);
    }
}

// The first pair is the reference, so 98.500 - 100.000 = -1.500 comes out as -1 and -500, both
// parts with the same sign.
TEST(Xm8TextPieces, TimeSumsAndDifferences) {
    long s;
    short ms;
    EXPECT_EQ(CFileXM8::MakeOffsetFromTwo(100, 0, 98, 500, s, ms), 1);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(ms, -500);
    // 1.999 + 0.001 carries into the seconds and leaves 0 ms.
    EXPECT_EQ(CFileXM8::MakeDispTimeFromOffset(1, 999, 0, 1, s, ms), 1);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(ms, 0);
    // The whole seconds must stay within 32 bits. 999 ms on top of the largest second still fit,
    // one more second does not, and then both outputs are set to 0.
    EXPECT_EQ(CFileXM8::MakeDispTimeFromOffset(2147483647, 0, 0, 999, s, ms), 1);
    EXPECT_EQ(s, 2147483647);
    EXPECT_EQ(CFileXM8::MakeDispTimeFromOffset(2147483647, 0, 1, 0, s, ms), 0);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(ms, 0);
    // The lower end follows the same rule: the smallest second may still carry -1 ms, but one
    // second less is refused.
    EXPECT_EQ(CFileXM8::MakeOffsetFromTwo(0, 0, -2147483648L, -1, s, ms), 1);
    EXPECT_EQ(s, -2147483648L);
    EXPECT_EQ(ms, -1);
    EXPECT_EQ(CFileXM8::MakeOffsetFromTwo(1, 0, -2147483648L, 0, s, ms), 0);
}

}  // namespace
