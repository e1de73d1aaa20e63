// The download run against the simulated collector through the real device libraries: every
// family the download handles becomes its files, read back through the format classes; a
// cancel, failures part-way and at once, an empty data set, and a file that cannot be written.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "CFileLkx/CFileLkx.h"
#include "CFileXM8/CFileXM8.h"
#include "CXmlLogFile/CXmlLogFile.h"
#include "download/DownloadRun.h"
#include "helpers/ModelTexts.h"
#include "nq/codepage.h"
#include "nqsim/CollectorDataSets.h"
#include "output/OutputFiles.h"
#include "tests/e2e/CollectorFixture.h"
#include "text/LoadText.h"

namespace fs = std::filesystem;
using H = nqsim::CollectorHeaderLayout;

namespace {

// Collects what a run reports. The keys differ: results are held by the row in the run's list,
// counted from 0, and statuses by data set number. Reading a row that never got a text yields an
// empty string.
struct RunView : DownloadRunView {
    std::map<int, std::wstring> results;
    std::vector<std::wstring> messages;
    std::vector<int> positions;
    std::vector<std::pair<int, int>> statuses;  // number, status
    bool answer = true;
    int closes = 0;
    // Called after the status has been stored, so a hook that asks LastStatus already sees the new
    // value. Tests use it to change the surroundings at an exact point of the run.
    std::function<void()> onStatus;
    void SetResultText(int row, const std::wstring& text) override { results[row] = text; }
    void SetProgressPosition(int p) override { positions.push_back(p); }
    void ShowMessage(const std::wstring& text, bool) override { messages.push_back(text); }
    bool AskYesNo(const std::wstring& text) override {
        messages.push_back(text);
        return answer;
    }
    void CloseSoon() override { ++closes; }
    void UpdateMainRow(const DataSetRow& row) override {
        statuses.emplace_back(row.number, row.downloadStatus);
        if (onStatus) onStatus();
    }
    // The latest report for the number wins. 0 is returned both for a reported 0 and for a data
    // set that was never reported.
    int LastStatus(int number) const {
        int s = 0;
        for (auto [n, st] : statuses)
            if (n == number) s = st;
        return s;
    }
};

class DownloadE2e : public CollectorFixture {
  protected:
    DownloadE2e() : CollectorFixture(nqsim::CollectorAllFamilyDataSets()) {}

    // A run of the given numbers (all supported ones when empty), selected in that order.
    std::unique_ptr<DownloadRun> MakeRun(std::vector<int> numbers = {}) {
        // An empty list means every supported data set, in list order, so a run with nothing
        // selected cannot be made through this helper.
        if (numbers.empty())
            for (const DataSetRow& r : info_.Records())
                if (IsSupportedModel(r.model)) numbers.push_back(r.number);
        auto run =
            std::make_unique<DownloadRun>(*comm_, info_.CollectorSerial(), info_.TimeZoneMinutes());
        // Numbers count from 1 and records from 0. The number must be in the list, as the index is
        // not checked.
        for (int n : numbers) run->AddDataSet(info_.Records()[static_cast<std::size_t>(n - 1)]);
        // The stamp belongs to the read the rows come from. Start compares it with the collector's
        // memo to see that the list is still the same.
        run->SetMemoStamp(info_.MemoStamp());
        run->SetSelection(numbers);
        run->FillList();
        return run;
    }
    const DataSetRow& Row(int number) const {
        return info_.Records()[static_cast<std::size_t>(number - 1)];
    }
    // The path of the data set's main file or, with ext, of the export beside it that differs in
    // its ending. It is taken from the row at the time of the call.
    std::string Path(int number, const wchar_t* ext = nullptr) const {
        const std::wstring p = Row(number).savePath;
        return SystemPath(ext ? DerivedPath(p, ext) : p);
    }
    RunView view_;
};

// The degree sign is not ASCII, so an expected unit has to pass through the same code page as the
// text in the file.
std::string Ansi(const wchar_t* s) {
    return nq::codepage::wideToAnsi(s);
}

struct LkxChannel {
    unsigned char unit = 0;
    unsigned long machine = 0, count = 0;
    std::string name;
    short upper = 0, lower = 0;
    unsigned char letter = 0;
    unsigned char status[4] = {};
    unsigned char serialKind = 0;
    std::uint32_t serial = 0;
    std::vector<unsigned short> samples;
};

// Reads a whole file through the format class, one entry per channel. A file that cannot be opened
// or has a bad header gives an empty list, which the callers' size checks then report.
std::vector<LkxChannel> ReadLkx(const std::string& path) {
    std::vector<LkxChannel> out;
    CFileLkx f;
    if (f.ReadOpen(path.c_str()) != 1 || f.LoadHeader() != 1) return out;
    while (f.LoadChannel() != 0) {
        LkxChannel c;
        c.unit = f.GetUnit();
        c.machine = f.GetMachineCode();
        c.count = f.GetSampleNum();
        // Zeroed, with room for 32 characters and the ending zero.
        char name[33] = {};
        f.GetChannel(name);
        c.name = name;
        f.GetLimit(c.upper, c.lower, c.letter);
        f.GetStatusVal(&c.status[0], &c.status[1], &c.status[2], &c.status[3]);
        unsigned char serial[8] = {};
        // The serial stays 0 when the channel has none. The bytes come lowest first; the top one
        // is made unsigned before the shift so that a value from 0x80 up does not land in a sign
        // bit.
        if (f.GetUniqueSerial(c.serialKind, serial))
            c.serial = serial[0] | (serial[1] << 8) | (serial[2] << 16) |
                       (static_cast<std::uint32_t>(serial[3]) << 24);
        // Rounds the bytes up to whole blocks of 16, eight values each, and adds one block to
        // spare: 100 values are 200 bytes, 13 blocks, 104 + 8 = 112 values of room. The surplus is
        // cut off again after the read.
        c.samples.resize((c.count * 2 + 15) / 16 * 8 + 8);
        f.GetRawData(c.samples.data(), c.samples.size());
        c.samples.resize(c.count);
        out.push_back(c);
    }
    f.Close();
    return out;
}

struct Xm8Channel {
    unsigned long count = 0;
    int pulse = 0;
    std::string unit;
    short slope = 0;
    unsigned char attr = 0;
    unsigned short limit1 = 0, limit2 = 0;
    std::vector<short> samples;
};

// The same pattern as ReadLkx, for the xmx and thc files. Here the buffer is exactly as long as
// the channel.
std::vector<Xm8Channel> ReadXm8(const std::string& path) {
    std::vector<Xm8Channel> out;
    CFileXM8 f;
    if (f.ReadOpen(path.c_str()) != 1 || f.LoadHeader() != 1) return out;
    while (f.LoadChannel() != 0) {
        Xm8Channel c;
        c.count = f.GetDataNumber();
        c.pulse = f.GetPulseState();
        char unit[9] = {};
        unsigned char d1 = 0, d2 = 0;
        short offset = 0;
        // The call hands out its five values together; just unit and slope are kept for the
        // checks.
        f.GetUnitInfo(unit, c.slope, d1, offset, d2);
        c.unit = unit;
        c.attr = f.GetChAttr88();
        f.GetLimitData(c.limit1, c.limit2);
        c.samples.resize(c.count);
        f.GetRawData(c.samples.data(), c.samples.size());
        out.push_back(c);
    }
    f.Close();
    return out;
}

// Opened in binary, so the carriage return before each line feed stays at the end of the line and
// can be checked. A missing file gives no lines.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Two bytes, lowest first: 0x14 0x05 give 0x0514, which is 1300. Both bytes must lie inside the
// vector.
std::uint16_t Word(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

TEST_F(DownloadE2e, EveryFamilyBecomesItsFilesWithEveryOutputOn) {
    ASSERT_TRUE(infoView_.messages.empty());
    // The two ones switch on the exports beside the main file, text and lkz; tests that need the
    // main file alone pass zeros.
    SaveInto(dir_.path(), 1, 1);
    auto run = MakeRun();
    ASSERT_EQ(run->List().size(), 17u);
    run->Start(view_);
    // Comparing the whole list also shows that no question and no error came up during the run.
    EXPECT_EQ(view_.messages, std::vector<std::wstring>{kvx844dc::LoadText(5019)});
    for (std::size_t i = 0; i < run->List().size(); ++i) {
        const int n = run->List()[i].number;
        SCOPED_TRACE(testing::Message() << "data set " << n << " model " << Row(n).model);
        EXPECT_EQ(view_.results[static_cast<int>(i)], L"OK");
        EXPECT_EQ(view_.LastStatus(n), 1);
        EXPECT_TRUE(fs::exists(Path(n)));
        EXPECT_TRUE(fs::exists(Path(n, L"txt")));
        EXPECT_TRUE(fs::exists(Path(n, L"lkz")));
    }
    EXPECT_EQ(run->WrittenCount(), 17);
    // Nothing but the files: no temporary file is left beside them.
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir_.path())) {
        ++files;
        EXPECT_EQ(e.path().string().find(".XXXX"), std::string::npos);
    }
    // 17 data sets with three files each.
    EXPECT_EQ(files, 51u);

    // Field by field, per family, against what the collector holds.
    const std::vector<nqsim::CollectorDataSet> sets = collector_->state().dataSets;
    for (const DownloadRun::ListRow& l : run->List()) {
        const int n = l.number;
        const DataSetRow& row = Row(n);
        const nqsim::CollectorDataSet& set = sets[static_cast<std::size_t>(n - 1)];
        SCOPED_TRACE(testing::Message() << "data set " << n << " model " << row.model);
        // The last three letters of the path tell which format class reads the file back and which
        // fields are compared.
        const std::string ext = Path(n).substr(Path(n).size() - 3);
        const std::size_t values = set.data.size() / 2;
        // Every text export: the title, an empty line, heading, units, a line per record.
        const std::vector<std::string> text = Lines(Path(n, L"txt"));
        // An assertion, because the title line is read by index next.
        ASSERT_GE(text.size(), 4u);
        EXPECT_EQ(text[0], "\"< Measurement Data Text Output >\"\r");
        // Four lines come before the records, and a record takes one value from each channel: 40
        // values of a four-channel logger make 4 + 10 = 14 lines.
        EXPECT_EQ(text.size(), 4 + values / static_cast<std::size_t>(row.channelCount));
        // Every lkz file holds the data set's values.
        CXmlLogFile xml;
        // For these two models the loop goes no further than the text export.
        if (row.model == 1111 || row.model == 1077) continue;
        ASSERT_TRUE(xml.Load(Path(n, L"lkz").c_str(), 0));
        EXPECT_GE(xml.GetRecordCount(), 1);
        long count = 0;
        short type = 0;
        ASSERT_TRUE(xml.GetDataCount(0, count, type));
        // The count is per channel, so it is multiplied by the channels before it is compared with
        // the values held by the collector.
        EXPECT_EQ(static_cast<std::size_t>(count) * row.channelCount, values);

        if (ext == "lkx") {
            const std::vector<LkxChannel> ch = ReadLkx(Path(n));
            // These two models record temperature and humidity; the other lkx models have one
            // channel.
            const bool pair = row.model == 85 || row.model == 94;
            ASSERT_EQ(ch.size(), pair ? 2u : 1u);
            EXPECT_EQ(ch[0].unit, 13);
            EXPECT_EQ(ch[0].machine, row.model);
            EXPECT_EQ(ch[0].name, nq::codepage::wideToAnsi(row.unitName));
            EXPECT_EQ(ch[0].count, values / ch.size());
            // The collector sends the channels in turn, value by value: the first channel starts
            // at byte 0 and the second at byte 2.
            EXPECT_EQ(ch[0].samples.front(), Word(set.data, 0));
            EXPECT_EQ(ch[0].letter, 'C');
            // The recording's status bytes: start method, mode and flags of the header.
            const std::uint8_t method = set.header[H::kStartMethod];
            // Start method 2 is stored as 0 and any other method as 1, while mode and flags are
            // taken over unchanged.
            EXPECT_EQ(ch[0].status[0], method != 2 ? 1 : 0);
            EXPECT_EQ(ch[0].status[1], set.header[H::kRecordMode]);
            EXPECT_EQ(ch[0].status[3], set.header[H::kFlags]);
            // The logger's serial number from its channel block.
            EXPECT_EQ(ch[0].serial, Word(set.header, 64 + 36) | (Word(set.header, 64 + 38) << 16));
            // Limits as raw minus 1000.
            EXPECT_EQ(ch[0].upper, Word(set.header, 40) - 1000);
            EXPECT_EQ(ch[0].lower, Word(set.header, 38) - 1000);
            if (pair) {
                EXPECT_EQ(ch[1].unit, row.model == 85 ? 209 : 208);
                EXPECT_EQ(ch[1].samples.front(), Word(set.data, 2));
                EXPECT_EQ(ch[1].letter, 'H');
                EXPECT_EQ(ch[1].upper, Word(set.header, 44) - 1000);
            }
        } else if (ext == "iur") {
            const std::vector<LkxChannel> ch = ReadLkx(Path(n));
            ASSERT_EQ(ch.size(), static_cast<std::size_t>(row.channelCount));
            EXPECT_EQ(ch[0].unit, 'I');
            EXPECT_EQ(ch[1].unit, 'U');
            EXPECT_EQ(ch[0].count, values / ch.size());
            EXPECT_EQ(ch[1].samples.front(), Word(set.data, 2));
            // No limit set: the illuminance files' own marker.
            EXPECT_EQ(static_cast<std::uint16_t>(ch[0].upper), 0xFFFE);
            EXPECT_EQ(ch[0].letter, 0);
        } else if (ext == "xmx") {
            const std::vector<Xm8Channel> ch = ReadXm8(Path(n));
            ASSERT_EQ(ch.size(), 1u);
            EXPECT_EQ(ch[0].count, values);
            // The last value is compared rather than the first, which shows that the data was
            // written through to its end.
            EXPECT_EQ(static_cast<std::uint16_t>(ch[0].samples.back()),
                      Word(set.data, set.data.size() - 2));
            // The attribute byte is stored as sent, and below it also decides which unit a pulse
            // logger's file must have.
            const std::uint8_t attr = set.header[64 + 42];
            EXPECT_EQ(ch[0].attr, attr);
            // Both limits set in the block; a counter without limits has 0 for none.
            const bool limits = set.header[64 + 29] == 3;
            EXPECT_EQ(ch[0].limit1, limits ? 0x0800 : 0);
            EXPECT_EQ(ch[0].limit2, limits ? 0x0100 : 0);
            struct Expect {
                int pulse;
                const char* unit;
                short slope;
            };
            // The order matters: the first three models are settled by model alone, and the
            // attribute is looked at for the rest. An 'N' counts events. An 'M' has m3 and slope 5
            // just for the unit named Meter-A; the others are plain pulses with slope 1.
            const Expect e = row.model == 166                            ? Expect{5, "dB", 100}
                             : row.model == 163                          ? Expect{10, "A", 25}
                             : row.model == 164                          ? Expect{11, "V", 1}
                             : attr == 'N'                               ? Expect{12, "count", 1}
                             : attr == 'M' && row.unitName == L"Meter-A" ? Expect{13, "m3", 5}
                                                                         : Expect{13, "pulse", 1};
            EXPECT_EQ(ch[0].pulse, e.pulse);
            EXPECT_EQ(ch[0].unit, e.unit);
            EXPECT_EQ(ch[0].slope, e.slope);
        } else {
            // The last ending left; another one would mean a family this test does not know how to
            // read.
            ASSERT_EQ(ext, "thc");
            const std::vector<Xm8Channel> ch = ReadXm8(Path(n));
            ASSERT_EQ(ch.size(), static_cast<std::size_t>(row.channelCount));
            EXPECT_EQ(ch[0].count, values / ch.size());
            // Channel type 66 in first place marks the CO2 logger, whose first channel is in ppm.
            // The other thc files begin with a temperature.
            const bool co2 = row.channelTypes[0] == 66;
            EXPECT_EQ(ch[0].pulse, co2 ? 32 : 5);
            EXPECT_EQ(ch[0].unit, co2 ? "ppm" : Ansi(L"℃"));
            // As the channels take turns, the very last value sent belongs to the last channel.
            EXPECT_EQ(static_cast<std::uint16_t>(ch.back().samples.back()),
                      Word(set.data, set.data.size() - 2));
            if (ch.size() == 3) {
                EXPECT_EQ(ch[2].unit, "%");
            }
        }
    }
}

// The commands the tests below have the collector refuse: reading a header, and reading the memo
// that is compared before a run.
constexpr std::uint8_t kHeaderCommand = 0x20, kMemoCommand = 0x6A;

TEST_F(DownloadE2e, CancelDuringTheSecondDataSetEndsTheRunWithoutAMessage) {
    SaveInto(dir_.path(), 0, 0);
    auto run = MakeRun({1, 3, 4});
    int ticks = 0;
    // Runs at the pauses of the communication. Pauses before data set 1 is done return without
    // touching ticks, and the counter then lets just the first later pause act, so the run is
    // cancelled once.
    onPause_ = [&] {
        // The first data set is done: the second is being fetched.
        if (view_.LastStatus(1) != 1 || ticks++ != 0) return;
        // The tick comes before the cancel, so the position is taken while the run is still under
        // way: 1 * 100 / 3 gives 33.
        run->TimerTick(view_);
        run->Cancel();
    };
    run->Start(view_);
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_EQ(view_.results[0], L"OK");
    EXPECT_EQ(view_.results[1], L"吸い上げ中止");
    EXPECT_EQ(view_.results[2], L"");
    EXPECT_EQ(view_.LastStatus(1), 1);
    // A cancelled data set keeps status 0, which sets it apart from a failed one with -1.
    EXPECT_EQ(view_.LastStatus(3), 0);
    EXPECT_EQ(view_.LastStatus(4), 0);
    // The tick during the second data set: one row of three done.
    EXPECT_NE(std::find(view_.positions.begin(), view_.positions.end(), 33), view_.positions.end());
    EXPECT_TRUE(fs::exists(Path(1)));
    EXPECT_FALSE(fs::exists(Path(3)));
    EXPECT_FALSE(run->Busy());
}

TEST_F(DownloadE2e, AFailedDataSetStopsTheRun) {
    SaveInto(dir_.path(), 0, 0);
    // The third of five is refused; the two before it are written.
    auto run = MakeRun({1, 3, 4, 5, 7});
    view_.onStatus = [&] {
        // Headers are refused from the moment data set 3 is reported as done. It is the second
        // row, so the next header asked for is that of number 4, the third row.
        if (view_.LastStatus(3) == 1) collector_->setRefused(kHeaderCommand);
    };
    run->Start(view_);
    EXPECT_EQ(view_.results[2], L"通信エラー");
    // The failed data set gets -1. Numbers 5 and 7 stay at 0 because the run does not go on to
    // them.
    EXPECT_EQ((std::vector<int>{view_.LastStatus(1), view_.LastStatus(3), view_.LastStatus(4),
                                view_.LastStatus(5), view_.LastStatus(7)}),
              (std::vector<int>{1, 1, -1, 0, 0}));
    // The text for a run that failed after some data sets were written. A failure at the very
    // first one shows 5027, as the next test checks.
    EXPECT_EQ(view_.messages, std::vector<std::wstring>{kvx844dc::LoadText(5028)});
}

TEST_F(DownloadE2e, TheFirstDataSetFailingFailsTheWholeRun) {
    auto run = MakeRun({1, 3});
    collector_->setRefused(kHeaderCommand);
    run->Start(view_);
    EXPECT_EQ(view_.LastStatus(1), -1);
    EXPECT_EQ(view_.messages, std::vector<std::wstring>{kvx844dc::LoadText(5027)});
    EXPECT_EQ(run->WrittenCount(), 0);
}

TEST_F(DownloadE2e, BeforeTheRunTheSameCollectorAndListMustStillBeThere) {
    // A memo that cannot be read, then another memo: the dialog is asked to close.
    auto run = MakeRun({1});
    collector_->setRefused(kMemoCommand);
    run->Start(view_);
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_TRUE(view_.messages[0].starts_with(L"内部データ取得失敗("));
    // A refusal holds until it is lifted. Without this the second start would fail at reading the
    // memo again and never get as far as comparing it.
    collector_->setRefused(kMemoCommand, false);
    collector_->update([](nqsim::CollectorState& s) { s.memo[0] ^= 0xFF; });
    run->Start(view_);
    EXPECT_EQ(view_.messages.back(), kvx844dc::LoadText(5024));
    EXPECT_EQ(view_.closes, 1);
    EXPECT_FALSE(run->Busy());
    // No collector at all.
    comm_->St_DllEndFunc();
    // The library has been ended on the line before, so it is no longer in use when the collector
    // it talked to goes away.
    collector_.reset();
    run->Start(view_);
    EXPECT_EQ(view_.messages.back(), kvx844dc::LoadText(5000));
    EXPECT_EQ(run->WrittenCount(), 0);
}

TEST_F(DownloadE2e, ASecondStartAsksBeforeOverwritingAndNoLeavesEverything) {
    SaveInto(dir_.path(), 0, 0);
    auto run = MakeRun({1});
    run->Start(view_);
    ASSERT_EQ(run->WrittenCount(), 1);
    const auto results = view_.results;
    const auto statuses = view_.statuses;
    // Taken before the second start. An unchanged count afterwards shows that the overwrite
    // question comes before any traffic with the collector.
    const std::size_t requests = collector_->requests().size();
    view_.answer = false;
    run->Start(view_);
    EXPECT_EQ(view_.messages.back(), kvx844dc::LoadText(5011));
    EXPECT_EQ(view_.results, results);
    EXPECT_EQ(view_.statuses, statuses);
    EXPECT_EQ(collector_->requests().size(), requests);
}

TEST_F(DownloadE2e, AWriteFailingMidFileKeepsTheOldFileWhole) {
    SaveInto(dir_.path(), 0, 0);
    const std::string target = Path(1);
    { std::ofstream(target) << "old"; }
    auto run = MakeRun({1, 3});
    // Files of this process may grow to 1 KiB only: the lkx file of data set 1 cannot be
    // written whole.
    struct rlimit before {};
    ::getrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, SIG_IGN);
    // The size limit is lowered at the first status report, not before the run. The signal for it
    // is ignored, so a write past 1 KiB comes back as an error instead of ending the process.
    // Later calls set the same limit again.
    view_.onStatus = [&] {
        struct rlimit small = before;
        // Just the soft limit is lowered; the hard limit stays, so the old value can be put back
        // after the run.
        small.rlim_cur = 1024;
        ::setrlimit(RLIMIT_FSIZE, &small);
    };
    run->Start(view_);
    ::setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(view_.results[0], L"ファイル作成エラー");
    // The old content is still there, so the new data did not go straight into the target file.
    EXPECT_EQ(Lines(target), std::vector<std::string>{"old"});
    // An unfinished file would carry the target's name with something added after the ending; the
    // failed write has to remove it.
    for (const auto& e : fs::directory_iterator(dir_.path()))
        EXPECT_EQ(e.path().filename().string().find(".lkx."), std::string::npos) << e.path();
    // A file that cannot be written is not counted as a failed download, so the status is 0 and
    // not -1.
    EXPECT_EQ(view_.LastStatus(1), 0);
    EXPECT_EQ(view_.messages.back(), kvx844dc::LoadText(5031));
}

TEST_F(DownloadE2e, AnEmptyDataSetWritesNothingAndTheRunGoesOn) {
    // The list was read before this change, so its row still describes a data set with values. The
    // run itself has to find out that there is nothing to save.
    collector_->update([](nqsim::CollectorState& s) {
        nqsim::CollectorDataSet& d = s.dataSets[0];
        d.data.clear();
        d.header[nqsim::CollectorHeaderLayout::kByteCount] = 0;
        d.header[nqsim::CollectorHeaderLayout::kByteCount + 1] = 0;
        // The channel block's own two bytes are cleared along with the byte count, so that header
        // and data agree that the data set is empty.
        d.header[64 + 30] = d.header[64 + 31] = 0;
    });
    SaveInto(dir_.path(), 1, 1);
    auto run = MakeRun({1, 3});
    run->Start(view_);
    EXPECT_EQ(view_.results[0], L"記録データがありません");
    EXPECT_FALSE(fs::exists(Path(1)));
    // An empty data set is neither done nor failed. The run goes on to number 3 and closes with
    // the same text as a run in which everything was written.
    EXPECT_EQ(view_.LastStatus(1), 0);
    EXPECT_EQ(view_.results[1], L"OK");
    EXPECT_EQ(view_.messages, std::vector<std::wstring>{kvx844dc::LoadText(5019)});
}

}  // namespace
