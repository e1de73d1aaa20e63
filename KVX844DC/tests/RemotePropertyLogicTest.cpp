// The property dialog's logic: the state it opens in per naming rule and text option, the
// default-format names with their split suffixes, the commit rules, and the history record
// that OK leaves for the next data information.
#include <gtest/gtest.h>

#include "list/FileNameHistory.h"
#include "list/RowBuilder.h"
#include "nq/codepage.h"
#include "nq/testing.h"
#include "property/RemotePropertyLogic.h"

namespace {

// The file names expected below contain 2021-03-05-140709, which is this instant in local time, so
// they hold only while the zone is Tokyo.
constexpr std::uint32_t kCollected = 1614920829;  // 2021-03-05 14:07:09 in Tokyo

// Fixes the time zone for the tests that build names from the collection time, and supplies the
// row they start from.
class RemotePropertyTest : public ::testing::Test {
  protected:
    nq::testing::ScopedEnv tz_{"TZ", "Asia/Tokyo"};
    // tz_ is a member, so TZ is already set when SetUp runs. tzset then makes the C library read
    // it before a test formats a time.
    void SetUp() override { tzset(); }
    void TearDown() override { tzset(); }

    // Returned by value, so each test can change its own copy. The path matters to many checks: it
    // splits into the folder /data and the name old.lkx.
    static DataSetRow Kvx847() {
        DataSetRow row;
        row.number = 3;
        row.model = 92;
        row.unitName = L"A1";
        row.collectionTime = kCollected;
        row.channelTypes = {13, 255, 255, 255};
        row.channelCount = 1;
        row.savePath = L"/data/old.lkx";
        return row;
    }
};

TEST_F(RemotePropertyTest, OpeningStatesPerNamingRule) {
    struct Case {
        std::uint8_t rule;
        bool freeName;
        std::optional<int> order;
        std::uint8_t committed;
    };
    // Rules 1 to 6 map to a zero-based order, so rule 4 opens as order 3 and commits as 4 again.
    // Rule 0 opens like rule 1 and is committed as 1. Rules 9 and 21 match no order: nothing is
    // selected and 0 is committed. Rule 20 is the free name, which swaps the enabled controls and
    // keeps its number.
    const Case cases[] = {
        {0, false, 0, 1},
        {1, false, 0, 1},
        {4, false, 3, 4},
        {6, false, 5, 6},
        {9, false, std::nullopt, 0},
        {21, false, std::nullopt, 0},
        {20, true, std::nullopt, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        DataSetRow row = Kvx847();
        row.namingRule = c.rule;
        RemotePropertyLogic logic(row, true, L"日本");
        EXPECT_EQ(logic.FreeName(), c.freeName);
        EXPECT_EQ(logic.Order(), c.order);
        EXPECT_EQ(logic.OrderEnabled(), !c.freeName);
        EXPECT_EQ(logic.FileButtonEnabled(), c.freeName);
        EXPECT_EQ(logic.ShownPath(), L"/data/old.lkx");
        EXPECT_EQ(logic.Commit(), 0);
        EXPECT_EQ(logic.Row().namingRule, c.committed);
        // Opening the dialog and pressing OK must not rename the file, even for a rule that has a
        // default format: a new name is built after a click or a selection.
        EXPECT_EQ(logic.Row().savePath, L"/data/old.lkx");
    }
}

TEST_F(RemotePropertyTest, OpeningStatesPerTextOption) {
    struct Case {
        std::uint8_t delimiter, dateFormat;
        const wchar_t* region;
        bool text;
        int delimiterRadio;
        std::optional<int> dateRadio;
    };
    // With delimiter 0 there is no text file, so the row's date format is ignored and the region
    // picks the radio: a stored 2 with 日本 still opens as 0. With a delimiter the row's own values
    // count. Values that match no radio, 7 and 5, open as delimiter 0 and no date radio.
    const Case cases[] = {
        {0, 2, L"日本", false, 1, 0},
        {0, 0, L"US", false, 1, 1},
        {0, 0, L"SP-US", false, 1, 1},
        {0, 0, L"GM", false, 1, 2},
        {2, 1, L"日本", true, 2, 1},
        {4, 2, L"US", true, 4, 2},
        {7, 5, L"日本", true, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delimiter);
        DataSetRow row = Kvx847();
        row.textDelimiter = c.delimiter;
        row.dateFormat = c.dateFormat;
        RemotePropertyLogic logic(row, true, c.region);
        EXPECT_EQ(logic.TextOutput(), c.text);
        EXPECT_EQ(logic.OptionRadiosEnabled(), c.text);
        EXPECT_EQ(logic.Delimiter(), c.delimiterRadio);
        EXPECT_EQ(logic.DateFormat(), c.dateRadio);
    }
    // No text file: OK keeps delimiter 0 and leaves the date format alone.
    DataSetRow row = Kvx847();
    row.dateFormat = 2;
    RemotePropertyLogic off(row, true, L"US");
    ASSERT_EQ(off.Commit(), 0);
    EXPECT_EQ(off.Row().textDelimiter, 0);
    EXPECT_EQ(off.Row().dateFormat, 2);
    // Switched on: the radios as they stand; none checked commits 0.
    RemotePropertyLogic on(row, true, L"US");
    on.SetTextOutput(true);
    on.SetDelimiter(3);
    on.SetLkz(true);
    ASSERT_EQ(on.Commit(), 0);
    EXPECT_EQ(on.Row().textDelimiter, 3);
    EXPECT_EQ(on.Row().dateFormat, 1);
    EXPECT_EQ(on.Row().lkzOutput, 1);
}

TEST_F(RemotePropertyTest, DefaultFormatNamesInBothLanguages) {
    RemotePropertyLogic japanese(Kvx847(), true, L"日本");
    japanese.ClickDefaultFormat();
    EXPECT_EQ(japanese.FileName(), L"KVX-847_A1_2021-03-05-140709.lkx");
    EXPECT_EQ(japanese.ShownPath(), L"/data/KVX-847_A1_2021-03-05-140709.lkx");
    // The region is the same as above, so it is the second argument that selects the language, and
    // with it the month name in the date.
    RemotePropertyLogic english(Kvx847(), false, L"日本");
    english.SelectOrder(0);
    EXPECT_EQ(english.FileName(), L"KVX-847_A1_Mar-05-2021-140709.lkx");
    // The other orders; a remote-unit name enters only in its safe form.
    DataSetRow row = Kvx847();
    // Each of the two dots and the slash becomes an underscore, giving ___x. In order 5 the
    // separator comes before it, hence four underscores in a row. Without this replacement the
    // unit name could add a folder step to the path.
    row.unitName = L"../x";
    RemotePropertyLogic logic(row, true, L"日本");
    logic.SelectOrder(5);
    EXPECT_EQ(logic.FileName(), L"2021-03-05-140709____x_KVX-847.lkx");
    logic.SelectOrder(2);
    EXPECT_EQ(logic.FileName(), L"___x_KVX-847_2021-03-05-140709.lkx");
    ASSERT_EQ(logic.Commit(), 0);
    EXPECT_EQ(logic.Row().namingRule, 3);
}

TEST_F(RemotePropertyTest, SplitSuffixes) {
    struct Case {
        std::uint16_t model;
        int part;
        std::uint8_t type1;
        const wchar_t* ending;
    };
    // For 1127 the first channel type decides: 73 gives _IU and 13 gives _TH. For 1152 the part
    // matters: type 66 gives _CO2 as part 1 but _TH as part 3.
    const Case cases[] = {
        {1127, 2, 73, L"_IU.iur"}, {1127, 2, 13, L"_TH.iur"}, {1152, 1, 66, L"_CO2.thc"},
        {1152, 2, 13, L"_TH.thc"}, {1152, 3, 66, L"_TH.thc"},
    };
    for (const Case& c : cases) {
        // Joins model and part into one number for the failure message, so 1127 with part 2 reads
        // 11272.
        SCOPED_TRACE(c.model * 10 + c.part);
        DataSetRow row = Kvx847();
        row.model = c.model;
        row.channelCount = c.part;
        row.channelTypes[0] = c.type1;
        RemotePropertyLogic logic(row, true, L"日本");
        logic.ClickDefaultFormat();
        const std::wstring name = logic.FileName();
        EXPECT_TRUE(name.ends_with(c.ending)) << name;
        // The suffix brings its own extension, so the plain one must be removed first. Otherwise a
        // name would end like .iur_TH.iur.
        EXPECT_EQ(name.find(L".iur_"), std::wstring::npos);
        EXPECT_EQ(name.find(L".thc_"), std::wstring::npos);
    }
    // No order selected: the name stays, but its suffix is applied again; a short name gives
    // the suffix alone.
    DataSetRow row = Kvx847();
    row.model = 1152;
    row.channelCount = 1;
    // Rule 9 opens with no order, so the click on the default format has no pattern to build a
    // name from and works on the present name.
    row.namingRule = 9;
    row.savePath = L"/data/ab";
    RemotePropertyLogic logic(row, true, L"日本");
    logic.ClickDefaultFormat();
    EXPECT_EQ(logic.Order(), std::nullopt);
    EXPECT_EQ(logic.FileName(), L"_CO2.thc");
}

TEST_F(RemotePropertyTest, TheDefaultRadioRestoresTheRowsOrder) {
    DataSetRow row = Kvx847();
    row.namingRule = 2;
    RemotePropertyLogic logic(row, true, L"日本");
    // Order 4 is a choice that was never committed. Going to the free name and back returns to the
    // row's rule 2, which is order 1.
    logic.SelectOrder(4);
    logic.ClickFreeName();
    EXPECT_FALSE(logic.OrderEnabled());
    EXPECT_TRUE(logic.FileButtonEnabled());
    logic.ClickDefaultFormat();
    EXPECT_EQ(logic.Order(), 1);
    EXPECT_EQ(logic.FileName(), L"KVX-847_2021-03-05-140709_A1.lkx");
}

TEST_F(RemotePropertyTest, FolderAndFileChoices) {
    RemotePropertyLogic logic(Kvx847(), true, L"日本");
    // An empty folder is refused by the return value, and the old folder stays in place.
    EXPECT_FALSE(logic.ChooseFolder(L""));  // 5005
    EXPECT_EQ(logic.Folder(), L"/data");
    EXPECT_TRUE(logic.ChooseFolder(L"/home/u/logs"));
    EXPECT_EQ(logic.ShownPath(), L"/home/u/logs/old.lkx");
    // A root folder keeps its separator: two in a row.
    EXPECT_TRUE(logic.ChooseFolder(L"/"));
    // Folder and name are always joined with one separator, so the folder / gives //old.lkx.
    // Commit joins them the same way, as the lone separator at the end of this test shows.
    EXPECT_EQ(logic.ShownPath(), L"//old.lkx");
    // An empty file path changes neither part, whereas a full one replaces folder and name
    // together, split at the last separator.
    logic.ChooseFile(L"");
    EXPECT_EQ(logic.ShownPath(), L"//old.lkx");
    logic.ChooseFile(L"/srv/x/new.lkx");
    EXPECT_EQ(logic.Folder(), L"/srv/x");
    EXPECT_EQ(logic.FileName(), L"new.lkx");
    // A path without any separator opens with empty parts and commits a lone separator.
    DataSetRow bare = Kvx847();
    bare.savePath = L"a.lkx";
    RemotePropertyLogic empty(bare, true, L"日本");
    EXPECT_EQ(empty.Folder(), L"");
    EXPECT_EQ(empty.FileName(), L"");
    ASSERT_EQ(empty.Commit(), 0);
    EXPECT_EQ(empty.Row().savePath, L"/");
}

TEST_F(RemotePropertyTest, CommitRulesOfTheDownloadStatus) {
    struct Case {
        int status;
        const wchar_t* file;
        int want;
    };
    // Status 1 survives only if the path is unchanged. OLD.lkx differs from old.lkx by case alone
    // and still turns it into -2, so the comparison is case-sensitive. The other statuses are kept
    // even when the name is new.
    const Case cases[] = {
        {1, L"OLD.lkx", -2},  {1, L"old.lkx", 1},   {0, L"new.lkx", 0},
        {-1, L"new.lkx", -1}, {-2, L"new.lkx", -2},
    };
    for (const Case& c : cases) {
        DataSetRow row = Kvx847();
        row.downloadStatus = c.status;
        RemotePropertyLogic logic(row, true, L"日本");
        logic.ChooseFile(std::wstring(L"/data/") + c.file);
        ASSERT_EQ(logic.Commit(), 0);
        EXPECT_EQ(logic.Row().downloadStatus, c.want) << c.status << " " << c.file;
    }
}

TEST_F(RemotePropertyTest, APathTooLongForTheHistoryIsRefusedByItsOwnMessage) {
    // A character outside the basic plane takes two of the record's 261 units.
    struct Case {
        std::wstring path;
        int want;
    };
    // The limit counts the whole path in UTF-16 units: 1 for the slash, 254 for the folder and 6
    // for /a.lkx make 261. The emoji takes two units, so 1 + 253 + 2 + 6 is 262 and refused,
    // although a 32-bit wchar_t string reports a size of 261.
    const Case cases[] = {
        {L"/" + std::wstring(254, L'd') + L"/a.lkx", 0},               // 261
        {L"/" + std::wstring(255, L'd') + L"/a.lkx", 5034},            // 262
        {L"/" + std::wstring(253, L'd') + L"\U0001F600/a.lkx", 5034},  // 261 characters, 262 units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.size());
        DataSetRow row = Kvx847();
        row.downloadStatus = 1;
        RemotePropertyLogic logic(row, true, L"日本");
        // ChooseFile accepts the long path and returns 0: the length is checked by Commit, which
        // returns the message number.
        ASSERT_EQ(logic.ChooseFile(c.path), 0);
        EXPECT_EQ(logic.Commit(), c.want);
        if (c.want != 0) {
            // A refused commit must leave the row untouched. If the status had already gone from 1
            // to -2, the row would no longer match its saved file.
            EXPECT_EQ(logic.Row().savePath, L"/data/old.lkx");
            EXPECT_EQ(logic.Row().downloadStatus, 1);
        }
    }
    // The message says what is wrong and how long a path may be, not that the folder is.
    const std::wstring text = RemotePropertyLogic::RefusalText(5034);
    EXPECT_NE(text.find(L"長すぎ"), std::wstring::npos) << nq::codepage::wideToUtf8(text);
    EXPECT_NE(text.find(L"261"), std::wstring::npos);
    // A percent sign left in the text would mean the length was never filled into the message.
    EXPECT_EQ(text.find(L"%"), std::wstring::npos);
}

TEST_F(RemotePropertyTest, AFileNameWithABackslashIsRefusedAndChangesNothing) {
    struct Case {
        const wchar_t* path;
        int want;
        const wchar_t* folder;
        const wchar_t* name;
    };
    // The backslash is refused in the file name but allowed in a folder, and characters such as
    // colon, star and question mark pass in the name. A refusal comes from ChooseFile itself and
    // keeps the old folder too, not just the old name.
    const Case cases[] = {
        {L"/srv/out/bad:na*me?<>|\\x.lkx", 5035, L"/data", L"old.lkx"},
        {L"/srv/out/\\.lkx", 5035, L"/data", L"old.lkx"},
        {L"/srv/out/bad:na*me?<>|.lkx", 0, L"/srv/out", L"bad:na*me?<>|.lkx"},
        {L"/srv/o\\ut/plain.lkx", 0, L"/srv/o\\ut", L"plain.lkx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(nq::codepage::wideToUtf8(c.path));
        RemotePropertyLogic logic(Kvx847(), true, L"日本");
        EXPECT_EQ(logic.ChooseFile(c.path), c.want);
        EXPECT_EQ(logic.Folder(), c.folder);
        EXPECT_EQ(logic.FileName(), c.name);
        // After a refusal the dialog is still usable: OK succeeds and commits the path it had
        // before.
        ASSERT_EQ(logic.Commit(), 0);
        EXPECT_EQ(logic.Row().savePath, c.want != 0 ? L"/data/old.lkx" : c.path);
    }
    const std::wstring text = RemotePropertyLogic::RefusalText(5035);
    EXPECT_NE(text.find(L"\\"), std::wstring::npos) << nq::codepage::wideToUtf8(text);
}

TEST_F(RemotePropertyTest, OkLeavesTheHistoryRecordTheNextDataInformationReads) {
    FileNameHistory history;
    DataSetRow other = Kvx847();
    other.unitName = L"B2";
    // A record for another unit comes first, so the size checks below can tell a replaced record
    // from an added one, and A1's record is at index 1.
    PutFileNameHistory(history, HistoryRecordForRow(other, 100));

    DataSetRow row = Kvx847();
    row.namingRule = 20;
    RemotePropertyLogic logic(row, true, L"日本");
    logic.ChooseFile(L"/home/u/mine.lkx");
    // Turning text output on leaves the delimiter radio at its opening value 1, which is the
    // TextDelimiter checked in the record below.
    logic.SetTextOutput(true);
    ASSERT_EQ(logic.Commit(), 0);
    PutFileNameHistory(history, HistoryRecordForRow(logic.Row(), 200));
    ASSERT_EQ(history.size(), 2u);
    // A second OK for the same remote unit replaces its record.
    RemotePropertyLogic again(logic.Row(), true, L"日本");
    // The committed row has the free name rule 20 and so no order of its own. The click falls back
    // to order 0, committed as rule 1, while the folder /home/u chosen earlier stays.
    again.ClickDefaultFormat();
    ASSERT_EQ(again.Commit(), 0);
    PutFileNameHistory(history, HistoryRecordForRow(again.Row(), 300));
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1].Stamp(), 300);
    EXPECT_EQ(history[1].NamingRule(), 1);
    EXPECT_EQ(history[1].TextDelimiter(), 1);

    // The next read of the same data set names the file by that record.
    RowBuilder builder(true, history, L"/default");
    DataSetRow next = Kvx847();
    // The path from the record supplies the folder, so the result lies in /home/u and not in the
    // builder's /default.
    next.savePath = history[1].SavePath();
    EXPECT_EQ(builder.GetSavedFilePath(next), L"/home/u/KVX-847_A1_2021-03-05-140709.lkx");
}

}  // namespace
