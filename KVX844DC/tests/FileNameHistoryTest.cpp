// The file-name history file: its record layout, whole records only, ageing, the stamps a
// listed remote unit renews, and a file that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "list/DataSetRow.h"
#include "list/FileNameHistory.h"
#include "nq/testing.h"
#include "tests/TestFiles.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Exercises the history file's fixed-size records at three levels: the raw bytes of one record, a
// list of records in memory, and the whole file on disk. The tests build records with one helper,
// hand them to the load, save, ageing or lookup functions, and read the results back through the
// record's accessors. A model number and a unit name together form the key of a record, and the
// stamp decides how long it lives. Saving both renews stamps and writes the file, so those tests
// look at the list in memory as well as at the disk.
HistoryRecord Record(std::int64_t stamp, std::uint16_t model, const std::wstring& unit,
                     std::uint8_t rule = 1, const std::wstring& path = L"/data/a.lkx") {
    // The fixed 2, 1, 1 are the text delimiter, the date format and the LKZ output flag, in the
    // order Make takes them. No test that uses this helper depends on them.
    return HistoryRecord::Make({stamp, model, unit, rule, 2, 1, 1, path});
}

class FileNameHistoryFile : public ::testing::Test {
  protected:
    // Must stay declared before path_: members are initialised in declaration order, and path_ is
    // built from this folder.
    nq::testing::ScopedTempDir dir_{"kvxhist"};
    std::string path_ = dir_.file("Data_FnameHist.dat");
};

TEST(FileNameHistoryRecord, FieldsLieWhereTheFileKeepsThem) {
    // A record as another version of the program wrote it.
    HistoryRecord::Bytes b{};
    // Least significant byte first, so the eight bytes read as 0x76543210 with an upper half of
    // zero.
    const std::uint8_t stamp[8] = {0x10, 0x32, 0x54, 0x76, 0, 0, 0, 0};
    std::copy(std::begin(stamp), std::end(stamp), b.begin());
    b[8] = 0xA1;  // model 161
    b[9] = 0x00;
    // The name is stored as UTF-16, low byte first, from offset 12. The A is unit 2, so it lands
    // in bytes 16 and 17 as 0x41, 0x00. The loop copies no terminator; the zero-initialised array
    // supplies it.
    const char16_t unit[] = u"倉庫A";
    for (std::size_t i = 0; unit[i]; ++i) {
        b[12 + 2 * i] = static_cast<std::uint8_t>(unit[i] & 0xFF);
        b[13 + 2 * i] = static_cast<std::uint8_t>(unit[i] >> 8);
    }
    b[80] = 3;
    b[81] = 2;
    b[82] = 1;
    b[83] = 1;
    const char16_t path[] = u"C:\\d\\x.lkx";
    // The path is plain ASCII, so only the low bytes are written and the high bytes stay zero.
    for (std::size_t i = 0; path[i]; ++i) b[84 + 2 * i] = static_cast<std::uint8_t>(path[i]);
    const HistoryRecord r(b);
    EXPECT_EQ(r.Stamp(), 0x76543210);
    EXPECT_EQ(r.Model(), 161);
    EXPECT_EQ(r.UnitName(), L"倉庫A");
    EXPECT_EQ(r.NamingRule(), 3);
    EXPECT_EQ(r.TextDelimiter(), 2);
    EXPECT_EQ(r.DateFormat(), 1);
    EXPECT_EQ(r.LkzOutput(), 1);
    EXPECT_EQ(r.SavePath(), L"C:\\d\\x.lkx");
    // Made from its fields, the record is the same bytes.
    EXPECT_EQ(HistoryRecord::Make({0x76543210, 161, L"倉庫A", 3, 2, 1, 1, L"C:\\d\\x.lkx"}).bytes(),
              b);
}

TEST(FileNameHistoryRecord, TextsTooLongForTheirFieldsKeepATerminator) {
    // 33 units fit before the terminator; a pair that would be split is left out whole.
    const std::wstring name = std::wstring(32, L'n') + L"\U0001F600";
    // The name is 32 units plus a surrogate pair, 34 in all. Only the first half of the pair would
    // fit as unit 33, so the name ends after the 32 letters.
    const HistoryRecord r = Record(0, 161, name, 1, std::wstring(300, L'p'));
    EXPECT_EQ(r.UnitName(), std::wstring(32, L'n'));
    // Offset 78 is the last of the name field's 34 units (bytes 12 to 79), the place reserved for
    // the terminator.
    EXPECT_EQ(r.bytes()[12 + 2 * 33], 0);
    // A record is 608 bytes and the path starts at 84, which leaves 524 bytes or 262 units: 261 of
    // text and a terminator.
    EXPECT_EQ(r.SavePath(), std::wstring(261, L'p'));
    // A field without any terminator is read to its end, never beyond.
    HistoryRecord::Bytes full = r.bytes();
    // Fills all 34 units, the terminator's place included. Reading must stop at byte 80, where the
    // naming rule begins.
    for (std::size_t i = 12; i < 80; i += 2) full[i] = 'x', full[i + 1] = 0;
    EXPECT_EQ(HistoryRecord(full).UnitName(), std::wstring(34, L'x'));
}

TEST_F(FileNameHistoryFile, OnlyWholeRecordsAreRead) {
    // 1300 bytes: two records and 84 bytes of a third.
    Bytes bytes;
    for (int i = 0; i < 3; ++i) {
        const auto r = Record(1000 + i, 161, L"U" + std::to_wstring(i)).bytes();
        bytes.insert(bytes.end(), r.begin(), r.end());
    }
    // Three records make 1824 bytes; cutting to 1300 leaves 2 x 608 = 1216 and a tail of 84, which
    // the loader must drop rather than pad.
    bytes.resize(1300);
    kvxtest::WriteBytes(path_, bytes);
    FileNameHistory history;
    LoadFileNameHistory(path_, history);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1].UnitName(), L"U1");

    // A missing file is an ordinary start: the history just stays empty.
    FileNameHistory none;
    LoadFileNameHistory(dir_.file("missing.dat"), none);
    EXPECT_TRUE(none.empty());
}

TEST(FileNameHistoryAgeing, RecordsUnseenForMoreThan150DaysGo) {
    const std::int64_t now = 2000000000;
    // The limit is inclusive. An age of exactly kHistoryKeepSeconds stays and one second more
    // goes. A stamp a day ahead has a negative age and counts as fresh, so a clock that was set
    // back loses nothing.
    FileNameHistory history = {Record(now - kHistoryKeepSeconds, 161, L"kept"),
                               Record(now - kHistoryKeepSeconds - 1, 161, L"gone"),
                               Record(now + 86400, 161, L"future")};
    AgeFileNameHistory(history, now);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].UnitName(), L"kept");
    EXPECT_EQ(history[1].UnitName(), L"future");
}

TEST(FileNameHistoryAgeing, StampsAtTheEndsOfTheRangeAreOldestAndNewest) {
    const std::int64_t now = 2000000000;
    // Plain arithmetic on these stamps leaves the 64-bit range: now minus the smallest stamp
    // overflows, and so does the largest stamp plus the keeping time. The age test has to compare
    // without forming either.
    FileNameHistory history = {Record(std::numeric_limits<std::int64_t>::min(), 161, L"gone"),
                               Record(std::numeric_limits<std::int64_t>::max(), 161, L"future")};
    AgeFileNameHistory(history, now);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].UnitName(), L"future");
}

TEST_F(FileNameHistoryFile, AListedRemoteUnitIsStampedWhenTheHistoryIsWritten) {
    FileNameHistory history = {Record(100, 161, L"Office"), Record(200, 165, L"Office"),
                               Record(300, 161, L"Lab")};
    DataSetRow listed;
    listed.model = 161;
    listed.unitName = L"Office";
    const std::vector<DataSetRow> rows = {listed};
    // Saving changes its argument: a record whose model and name both match a listed row takes the
    // new time, 5000 here, before the caller sees the list again.
    ASSERT_EQ(SaveFileNameHistory(path_, history, rows, 5000), 0);
    EXPECT_EQ(history[0].Stamp(), 5000);
    EXPECT_EQ(history[1].Stamp(), 200);  // another model of the same name
    EXPECT_EQ(history[2].Stamp(), 300);

    const Bytes file = kvxtest::ReadBytes(path_);
    // The complete list is written, not only the renewed record.
    ASSERT_EQ(file.size(), 3 * kHistoryRecordSize);
    FileNameHistory again;
    LoadFileNameHistory(path_, again);
    ASSERT_EQ(again.size(), 3u);
    // Comparing whole records shows that the renewed stamp reached the file too, not just the list
    // in memory.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(again[i].bytes(), history[i].bytes());
}

TEST_F(FileNameHistoryFile, AFileThatCannotBeWrittenLeavesTheHistoryAsItWas) {
    FileNameHistory history = {Record(100, 161, L"Office")};
    DataSetRow listed;
    listed.model = 161;
    listed.unitName = L"Office";
    const std::vector<DataSetRow> rows = {listed};
    // Missing parent folders are not created; the save fails with -1. The renewed stamp must not
    // stay in the list then, or memory would claim a time the file never received.
    EXPECT_EQ(SaveFileNameHistory(dir_.file("no/such/folder/h.dat"), history, rows, 5000), -1);
    EXPECT_EQ(history[0].Stamp(), 100);
    // A folder where the file should be: nothing replaces it.
    fs::create_directory(path_);
    EXPECT_EQ(SaveFileNameHistory(path_, history, rows, 5000), -1);
    EXPECT_TRUE(fs::is_directory(path_));
    EXPECT_EQ(history[0].Stamp(), 100);
}

TEST(FileNameHistoryLookup, TheFirstRecordOfAUnitIsFoundAndReplaced) {
    FileNameHistory history = {Record(1, 161, L"A", 1), Record(2, 161, L"B", 2),
                               Record(3, 161, L"A", 3)};
    ASSERT_TRUE(FindFileNameHistory(history, 161, L"A"));
    // Two records share this key; the search runs from the front, so rule 1 wins over rule 3.
    EXPECT_EQ(FindFileNameHistory(history, 161, L"A")->NamingRule(), 1);
    EXPECT_FALSE(FindFileNameHistory(history, 162, L"A"));
    EXPECT_FALSE(FindFileNameHistory(history, 161, L"a"));  // exact comparison

    // Replacing happens in place, so the record keeps its position and the size stays 3.
    PutFileNameHistory(history, Record(9, 161, L"B", 6));
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[1].NamingRule(), 6);
    // The same name under model 165 is a different key, so this record is appended at the end.
    PutFileNameHistory(history, Record(9, 165, L"B", 4));
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history[3].Model(), 165);
}

}  // namespace
