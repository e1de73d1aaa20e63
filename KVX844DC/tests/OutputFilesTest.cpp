// The files of a downloaded data set without a collector: the text exports against short
// hand-written texts (time zone pinned), their conversions, and the choice of writers by model
// code, with the branches the simulated collector's families do not reach.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CFileLkx/CFileLkx.h"
#include "CFileXM8/CFileXM8.h"
#include "CXmlLogFile/CXmlLogFile.h"
#include "collector/RecvRecord.h"
#include "download/DataSetOutput.h"
#include "nq/codepage.h"
#include "nq/testing.h"
#include "output/OutputFiles.h"
#include "output/TextExport.h"

namespace fs = std::filesystem;

namespace {

// 2024-01-01 12:00:00 in Japan.
constexpr std::int64_t kNoonJst = 1704078000;

// Binary mode keeps the line ends as they are in the file, which the texts compared here spell out
// as \r\n. A file that cannot be opened gives an empty string, so the comparison fails instead of
// the read.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class OutputFiles : public ::testing::Test {
  protected:
    void SetUp() override { tzset(); }
    void TearDown() override { tzset(); }
    // Widens the path byte by byte, which is right as long as it is plain ASCII.
    std::wstring W(const std::string& name) const {
        const std::string p = dir_.file(name);
        return std::wstring(p.begin(), p.end());
    }
    nq::testing::ScopedEnv tz_{"TZ", "Asia/Tokyo"};
    nq::testing::ScopedTempDir dir_;
};

TEST_F(OutputFiles, TheConversionsOfTheTextExports) {
    // The day number counts local time from the end of 1899: 45292 is the first of January 2024
    // and noon adds one half.
    EXPECT_EQ(FormatSerialDate(kNoonJst), "45292.5000000000");
    EXPECT_EQ(FormatElapsed(86400 + 2 * 3600 + 3 * 60 + 4), "    1day 02:03'04");
    // A negative time span gives an empty text, as an unknown kind of date format does two lines
    // below.
    EXPECT_EQ(FormatElapsed(-1), "");
    EXPECT_EQ(FormatRecordDate(kNoonJst, 1), L"01/01/2024 12:00'00");
    EXPECT_EQ(FormatRecordDate(kNoonJst, 3), L"");
    // The top four bits are an exponent and the lower twelve the value: 0x1FFF is 4095 doubled,
    // 8190, shown in hundredths.
    EXPECT_EQ(LuxText(0x1FFF), "81.90");
    // Four digits are kept and the rest is cut, not rounded: rounding would give 12350 here and
    // 123.5 in the next line.
    EXPECT_EQ(FourDigitText(12345.6, 2), "12340");
    EXPECT_EQ(FourDigitText(123.456, 2), "123.4");
    // 1999 is 99.9 percent and is cut to 99. The 0.1 percent of 1001 would be cut to 0 but gives
    // 1.
    EXPECT_EQ(HumidityPercent(1999, 0), 99);
    EXPECT_EQ(HumidityPercent(1001, 0), 1);
    // A top digit of F marks an error and gives -1. Otherwise the exponent applies as for the lux
    // values: 0x1010 is 16 doubled, 32.
    EXPECT_EQ(DecodeCO2(0xF005), -1);
    EXPECT_EQ(DecodeCO2(0x1010), 32);
    // 1250 is 25.0 degrees Celsius, and 25 * 1.8 + 32 = 77.
    EXPECT_DOUBLE_EQ(FahrenheitFromRaw(1250), 77.0);
    // The slash is there to part two names; with an empty first part it is left out.
    EXPECT_EQ(JoinNameParts(L"G", L"U"), L"G/U");
    EXPECT_EQ(JoinNameParts(L"", L"U"), L"U");
}

TEST_F(OutputFiles, ATemperatureHumidityText) {
    // Two records of model 85: the second one's values are both out of range.
    const std::uint16_t values[] = {1250, 1555, 0xEEEE, 2000};
    // The four values are two records of two channels: 1250 gives 25.0 and 1555 gives 55.5. The
    // second record is 60 seconds later, which is 60 / 86400 = 0.0006944444 of a day in the serial
    // date.
    ASSERT_EQ(WriteTextTemperatureHumidity(W("a.txt"), 2, 0, 85, 13, kNoonJst, 60, values), 1);
    // The export is written in the ANSI code page, so the degree sign has to be converted before
    // it can be compared byte by byte.
    const std::string celsius = nq::codepage::wideToAnsi(L"℃");
    EXPECT_EQ(Read(dir_.file("a.txt")),
              "\"< Measurement Data Text Output >\"\r\n\"\"\r\n"
              "\"Date/Time\"\t\"@date()\"\t\"Ch.1\"\t\"Ch.2\"\r\n"
              "\"\"\t\"\"\t\"" +
                  celsius +
                  "\"\t\"%RH\"\r\n"
                  "\"2024/01/01 12:00'00\"\t\"45292.5000000000\"\t\" 25.0\"\t\" 55.5\"\r\n"
                  "\"2024/01/01 12:01'00\"\t\"45292.5006944444\"\t\"\"\t\"\"\r\n");
    // Fahrenheit, one channel, separator kind 7 (a comma).
    const std::uint16_t one[] = {1250};
    ASSERT_EQ(WriteTextTemperatureHumidity(W("b.txt"), 7, 2, 161, 14, kNoonJst, 60, one), 1);
    // The last line is enough here: the American date order, the comma, two decimals for this
    // model and an empty second column.
    EXPECT_TRUE(Read(dir_.file("b.txt"))
                    .ends_with("\"01/01/2024 12:00'00\",\"45292.5000000000\",\"77.00\",\"\"\r\n"));
}

TEST_F(OutputFiles, AnXmxTextScalesAndLeavesErrorMarksEmpty) {
    XmxChannelScale scale;
    std::strcpy(scale.unit1, "A");
    // A slope of 0.25, written as 25 with two digits, and an offset of -1.
    scale.slope1 = 25, scale.slope1Digits = 2, scale.offset1 = -1;
    // 0x1064 is 100 doubled, 200, which counts as 2.00 for this model: 2.00 * 0.25 - 1 = -0.5, the
    // value in the text. 0xF000 is an error mark and leaves its column empty, but its line with
    // the times is still written.
    const std::uint16_t values[] = {0x1064, 0xF000};
    ASSERT_EQ(WriteTextXmx(W("x.txt"), 4, 0, 163, kNoonJst, 3600, scale, values), 1);
    EXPECT_EQ(
        Read(dir_.file("x.txt")),
        "\"< Measurement Data Text Output >\"\r\n\"\"\r\n"
        "\"Date/Time\";\"Elapsed Time\";\"@date()\";\"Ch.1\";\"Ch.2\"\r\n"
        "\"\";\"\";\"\";\"A\";\"\"\r\n"
        "\"2024/01/01 12:00'00\";\"    0day 00:00'00\";\"45292.5000000000\";\"-0.5000\";\"\"\r\n"
        "\"2024/01/01 13:00'00\";\"    0day 01:00'00\";\"45292.5416666667\";\"\";\"\"\r\n");
    // A CO2 text of another kind writes nothing.
    EXPECT_EQ(WriteTextCO2(W("c.txt"), 1, 0, 66, 0, kNoonJst, 60, 3, values), 0);
    EXPECT_FALSE(fs::exists(dir_.file("c.txt")));
}

// A receive record as the collector library leaves it after a download.
struct Download {
    // Filled with zeros, so a field that a test does not set reads as 0 and a text put into the
    // record is ended by the zero behind it.
    std::vector<std::uint8_t> record = std::vector<std::uint8_t>(recv::kSize, 0);
    std::vector<std::uint8_t> samples;
    // Low byte first whatever the machine the test runs on; Put32 builds on it with the low half
    // first.
    void Put16(std::size_t at, std::uint16_t v) {
        record[at] = static_cast<std::uint8_t>(v);
        record[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    void Put32(std::size_t at, std::uint32_t v) {
        Put16(at, static_cast<std::uint16_t>(v));
        Put16(at + 2, static_cast<std::uint16_t>(v >> 16));
    }
    // Copies the characters without their terminating zero. The text has to fit its field, as
    // nothing is checked here.
    void Text(std::size_t at, const char* s) { std::memcpy(&record[at], s, std::strlen(s)); }
    // Header fields at 1420: model, interval 60, the unit's name, start, and the byte count,
    // which is also the channel block's count.
    Download(std::uint16_t model, std::size_t bytes, std::uint16_t byteCount) {
        // The two sizes are separate on purpose: bytes is what really arrives in samples,
        // byteCount what the header and the channel block claim. A case can so announce more than
        // it delivers.
        const std::size_t h = recv::kDataSetHeader;
        Put16(h, model);
        Put16(h + 2, 60);
        Text(h + 13, "Unit-1");
        Put32(h + 24, static_cast<std::uint32_t>(kNoonJst));
        Put32(h + 28, static_cast<std::uint32_t>(kNoonJst + 600));
        Put16(h + 60, byteCount);
        Put16(recv::kChannelBlock + 30, byteCount);
        // The values count up from 0x1010. Their low byte wraps to 0 after 240 values while the
        // high byte stays 0x10, so no value becomes an error mark.
        for (std::size_t i = 0; i < bytes / 2; ++i) {
            samples.push_back(static_cast<std::uint8_t>(0x10 + i));
            samples.push_back(0x10);
        }
    }
};

struct Row {
    DataSetRow row;
    Row(std::uint16_t model, std::wstring path, std::array<std::uint8_t, 4> types,
        std::uint8_t text, std::uint8_t lkz) {
        // The fields the writers take from the list row and not from the receive record: path,
        // channel types, the wish for a text or lkz file, interval, start and unit name.
        row.number = 1;
        row.model = model;
        row.savePath = std::move(path);
        row.channelTypes = types;
        row.textDelimiter = text;
        row.lkzOutput = lkz;
        row.interval = 60;
        row.startTime = static_cast<std::uint32_t>(kNoonJst);
        row.unitName = L"Unit-1";
    }
};

// Runs the whole output step for a list of one row. The model is the row's, not the one in the
// record's header. 0x12345678 and 540 are the base serial and the time zone difference, nine hours
// in minutes; both are looked up in an lkz file later.
DataSetOutcome Write(const Download& d, const DataSetRow& row) {
    const std::vector<DataSetRow> rows{row};
    return WriteDownloadedDataSet(row.number, row.model, d.record, d.samples,
                                  {rows, 0x12345678, 540});
}

TEST_F(OutputFiles, TheWritersByModelCodeAndTheirFailures) {
    struct Case {
        const char* name;
        std::uint16_t model;
        std::array<std::uint8_t, 4> types;
        std::uint8_t form;  // header byte 34
        std::size_t bytes;
        std::uint16_t byteCount;
        const char* file;
        std::uint8_t text, lkz;
        DataSetOutcome::Kind kind;
        // What became of the two files beside the data file. NotAttempted means not asked for, or
        // not reached because there is no data file.
        FileStep textStep, lkzStep;
    };
    using K = DataSetOutcome;
    using S = FileStep;
    // The data file comes first: when it fails or the model is unknown, text and lkz stay
    // NotAttempted even if the row asks for them. In the case of g.lkx the header claims 400 bytes
    // and 100 arrived. In that of h.txt the path derived for the text is the data file itself, so
    // the text fails and the data file stays.
    const Case cases[] = {
        {"the older two-channel logger",
         1077,
         {13, 208, 0, 0},
         0,
         400,
         400,
         "a.lkx",
         1,
         1,
         K::Written,
         S::Written,
         S::Written},
        {"the LK-32Ui",
         1111,
         {73, 85, 13, 208},
         0,
         800,
         800,
         "b.lkx",
         1,
         1,
         K::Written,
         S::Written,
         S::Written},
        {"a new pulse logger",
         21765,
         {77, 0, 0, 0},
         0,
         200,
         200,
         "c.xmx",
         1,
         0,
         K::Written,
         S::Written,
         S::NotAttempted},
        {"1127 of three channels",
         1127,
         {73, 85, 13, 0},
         0,
         600,
         600,
         "d.iur",
         0,
         0,
         K::DataFileFailed,
         S::NotAttempted,
         S::NotAttempted},
        {"1127 of two channels in table form",
         1127,
         {73, 85, 0, 0},
         0,
         400,
         400,
         "e.iur",
         0,
         0,
         K::DataFileFailed,
         S::NotAttempted,
         S::NotAttempted},
        {"1152 of four channels",
         1152,
         {66, 13, 208, 1},
         3,
         400,
         400,
         "f.thc",
         0,
         0,
         K::DataFileFailed,
         S::NotAttempted,
         S::NotAttempted},
        {"a count beyond what arrived",
         92,
         {13, 0, 0, 0},
         0,
         100,
         400,
         "g.lkx",
         1,
         1,
         K::DataFileFailed,
         S::NotAttempted,
         S::NotAttempted},
        {"a text path that is the data file's",
         92,
         {13, 0, 0, 0},
         0,
         100,
         100,
         "h.txt",
         1,
         0,
         K::Written,
         S::Failed,
         S::NotAttempted},
        {"a model the download does not know",
         175,
         {13, 208, 0, 0},
         0,
         100,
         100,
         "i.lkx",
         1,
         1,
         K::UnknownModel,
         S::NotAttempted,
         S::NotAttempted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Download d(c.model, c.bytes, c.byteCount);
        d.record[recv::kDataSetHeader + 34] = c.form;
        // The LK-32Ui has a header of its own with its own byte count and channel serial. They are
        // set for each case, so that the loop needs no branch.
        d.Put16(recv::kHeader1111 + 62, c.byteCount);
        d.Put32(recv::kHeader1111 + 48, 0xABCDEF);
        const Row r(c.model, W(c.file), c.types, c.text, c.lkz);
        const DataSetOutcome o = Write(d, r.row);
        EXPECT_EQ(o.kind, c.kind);
        EXPECT_EQ(o.text, c.textStep);
        EXPECT_EQ(o.lkz, c.lkzStep);
        // A data file is there exactly when the outcome says Written; a refused one leaves nothing
        // behind under its name.
        EXPECT_EQ(fs::exists(dir_.file(c.file)), c.kind == K::Written);
    }
    // The older loggers' and the LK-32Ui's lkz files come from the XML class: one record per
    // channel, the LK-32Ui's channel serial in lower case.
    CXmlLogFile xml;
    // The lkz files of the first two cases are still in the folder. Two and four records match the
    // channel types of their rows.
    ASSERT_TRUE(xml.Load(dir_.file("a.lkz").c_str(), 0));
    EXPECT_EQ(xml.GetRecordCount(), 2);
    ASSERT_TRUE(xml.Load(dir_.file("b.lkz").c_str(), 0));
    EXPECT_EQ(xml.GetRecordCount(), 4);
    char base[16] = {}, name[16] = {};
    EXPECT_TRUE(xml.GetBaseInfo(base, sizeof base, name, sizeof name));
    // The base serial is written as hexadecimal digits, without a prefix.
    EXPECT_STREQ(base, "12345678");
    long diff = 0, sb = 0, db = 0;
    char zone[8] = {};
    EXPECT_TRUE(xml.GetTimezoneInfo(0, diff, sb, db, zone, sizeof zone));
    EXPECT_EQ(diff, 540);
    char serial[16] = {};
    EXPECT_TRUE(xml.GetSerial(0, serial, sizeof serial));
    // The 0xABCDEF put into the LK-32Ui header above.
    EXPECT_STREQ(serial, "abcdef");
}

TEST_F(OutputFiles, TheVoltageFamilysUnitsAndSlopes) {
    // A millivolt range without a scale expression: the xmx file says V with slope 1.
    Download mv(164, 20, 20);
    mv.record[190] = 164;
    mv.record[144] = 1;
    Row r(164, W("v.xmx"), {86, 0, 0, 0}, 0, 0);
    ASSERT_EQ(Write(mv, r.row).kind, DataSetOutcome::Written);
    // The data file is read back with its own class in the order it needs: open, header, channel,
    // and then the fields of that channel.
    CFileXM8 f;
    ASSERT_EQ(f.ReadOpen(dir_.file("v.xmx").c_str()), 1);
    f.LoadHeader();
    ASSERT_NE(f.LoadChannel(), 0);
    // Shared by the three files read back here: each GetUnitInfo overwrites the values of the one
    // before.
    char unit[9] = {};
    short slope = 0, offset = 0;
    unsigned char sd = 0, od = 0;
    f.GetUnitInfo(unit, slope, sd, offset, od);
    EXPECT_STREQ(unit, "V");
    EXPECT_EQ(slope, 1);
    f.Close();

    // A decibel data set (166) with slope 1: 100 in its xmx file, 1 in its text.
    Download db(163, 4, 4);
    db.record[95] = 0xDB;
    db.record[recv::kDataSetHeader + 33] = 219;
    // Lines of text, the slope first and the unit last. Nine bytes leave out the terminating zero,
    // which the zero-filled record supplies.
    std::memcpy(&db.record[recv::kScaleText], "1\n0\n1\ndB\n", 9);
    // Replaces the generated samples; four bytes, as the constructor was told.
    db.samples = {0x64, 0x10, 0x64, 0x10};  // 200 each, 20.0 dB
    // The record's header says 163, but the row's 166 is what Write passes on as the model.
    Row d(166, W("d.xmx"), {219, 0, 0, 0}, 1, 0);
    d.row.sampleCount = 2;
    ASSERT_EQ(Write(db, d.row).text, FileStep::Written);
    CFileXM8 g;
    ASSERT_EQ(g.ReadOpen(dir_.file("d.xmx").c_str()), 1);
    g.LoadHeader();
    ASSERT_NE(g.LoadChannel(), 0);
    g.GetUnitInfo(unit, slope, sd, offset, od);
    // The file holds the slope per hundred, so 1 becomes 100. The text uses the slope itself, and
    // its value stays 20.0.
    EXPECT_EQ(slope, 100);
    EXPECT_EQ(g.GetPulseState(), 5);
    g.Close();
    EXPECT_NE(Read(dir_.file("d.txt")).find("\"20.0\""), std::string::npos);

    // A slope of 5.00 gives 500 with no decimals; 1000 has no 16-bit form per hundred, so
    // no data file.
    std::memcpy(&db.record[recv::kScaleText], "5.00\n0\n3\ndB\n", 13);
    // The same record is used again with a new scale text. It is longer than the first one and
    // copied with its terminating zero, so nothing of the old text is left behind it. This row
    // asks for no text file.
    Row e(166, W("e.xmx"), {219, 0, 0, 0}, 0, 0);
    ASSERT_EQ(Write(db, e.row).kind, DataSetOutcome::Written);
    CFileXM8 h;
    ASSERT_EQ(h.ReadOpen(dir_.file("e.xmx").c_str()), 1);
    h.LoadHeader();
    ASSERT_NE(h.LoadChannel(), 0);
    h.GetUnitInfo(unit, slope, sd, offset, od);
    // 5.00 * 100 = 500: the two decimals are used up by the factor, so the digit count is 0.
    EXPECT_EQ(slope, 500);
    EXPECT_EQ(sd, 0);
    h.Close();
    // 1000 * 100 = 100000 is beyond the 32767 a short can hold. The data set is refused rather
    // than written with a wrong slope.
    std::memcpy(&db.record[recv::kScaleText], "1000\n0\n4\ndB\n", 13);
    Row big(166, W("f.xmx"), {219, 0, 0, 0}, 0, 0);
    EXPECT_EQ(Write(db, big.row).kind, DataSetOutcome::DataFileFailed);
    EXPECT_FALSE(fs::exists(dir_.file("f.xmx")));
}

TEST_F(OutputFiles, ATargetThatCannotBeWrittenIsNotReplaced) {
    // A folder stands where the data file would go; the text beside it is an unwritable target
    // of the same kind.
    fs::create_directory(dir_.file("t.lkx"));
    Download d(92, 100, 100);
    const Row r(92, W("t.lkx"), {13, 0, 0, 0}, 1, 1);
    // The row also asks for a text and an lkz file; after the failure neither may appear, which
    // the count at the end shows.
    EXPECT_EQ(Write(d, r.row).kind, DataSetOutcome::DataFileFailed);
    EXPECT_TRUE(fs::is_directory(dir_.file("t.lkx")));
    fs::create_directory(dir_.file("u.txt"));
    const Row u(92, W("u.lkx"), {13, 0, 0, 0}, 1, 0);
    // The text fails on the folder of its name, while the data file u.lkx is written and kept.
    EXPECT_EQ(Write(d, u.row).text, FileStep::Failed);
    // Nothing else was left in the folder.
    std::size_t n = 0;
    // The three entries are the folders t.lkx and u.txt and the file u.lkx. A half-written or
    // temporary file left by a failed write would raise the count.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.path())) ++n;
    EXPECT_EQ(n, 3u);
}

TEST(DerivedPaths, TheExtensionOfTheFileNameIsReplaced) {
    EXPECT_EQ(DerivedPath(L"/a/b.lkx", L"txt"), L"/a/b.txt");
    // The dot in the folder's name is no extension: the file name b has none, so the new one is
    // appended.
    EXPECT_EQ(DerivedPath(L"/a.d/b", L"lkz"), L"/a.d/b.lkz");
    EXPECT_EQ(DerivedPath(L"b", L"txt"), L"b.txt");
    // An empty path stays empty and does not turn into a file named .txt.
    EXPECT_EQ(DerivedPath(L"", L"txt"), L"");
}

}  // namespace
