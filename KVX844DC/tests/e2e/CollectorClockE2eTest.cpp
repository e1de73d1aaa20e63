// The collector's clock as a user meets it: the simulated collector started as a program, as the
// demo starts it ("nqsim collector --families"), with and without its parameter set. Every lkz
// file a download writes names the collector and its zone offset, and the clock warning shows
// once for a collector ten minutes off the PC, never for one a second less off.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "collector/Kvx83cCollector.h"
#include "download/DownloadRun.h"
#include "helpers/ModelTexts.h"
#include "list/DataInfo.h"
#include "nq/codepage.h"
#include "nq/testing.h"
#include "nq/textformat.h"
#include "nqsim/CollectorProcess.h"
#include "output/OutputFiles.h"
#include "tests/InfoRecorder.h"
#include "text/LoadText.h"

namespace fs = std::filesystem;

namespace {

struct RunView : DownloadRunView {
    std::vector<std::wstring> results, messages;
    void SetResultText(int row, const std::wstring& text) override {
        if (results.size() <= static_cast<std::size_t>(row))
            results.resize(static_cast<std::size_t>(row) + 1);
        results[static_cast<std::size_t>(row)] = text;
    }
    void SetProgressPosition(int) override {}
    void ShowMessage(const std::wstring& text, bool) override { messages.push_back(text); }
    bool AskYesNo(const std::wstring&) override { return true; }
    void CloseSoon() override {}
    void UpdateMainRow(const DataSetRow&) override {}
};

// The collector manager's side: its libraries and its data-information read, with the real
// clock (or the instant `now` gives).
struct Manager {
    Kvx83cCollector library;
    NqKVX844Link link;
    CommLog log;
    StComm comm{library, link, log};
    AppFlags flags;
    nq::Profile profile{L"NORVAQ CORPORATION", L"KVX-844DC Manager"};
    FileNameHistory history;
    std::function<std::int64_t()> now = [] {
        return static_cast<std::int64_t>(std::time(nullptr));
    };
    CollectorDataInfo info{
        comm,
        flags,
        profile,
        history,
        {[this] { return now(); }, [] { return GraphPrograms{}; }, true, L"/data"}};
    ~Manager() { comm.St_DllEndFunc(); }
};

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class CollectorClockE2e : public ::testing::Test {
  protected:
    void SetUp() override { tzset(); }
    void TearDown() override { tzset(); }
    nq::testing::ScopedStore store_;
    // A PC far from the collector's zone: its clock still reads the PC's local time.
    nq::testing::ScopedEnv tz_{"TZ", std::string("EST5")};
    nq::testing::ScopedTempDir dir_;
};

TEST_F(CollectorClockE2e, EveryLkzFileNamesTheCollectorAndItsZoneOffset) {
    const struct {
        std::vector<std::string> options;
        int minutes;
    } runs[] = {
        {{"--families"}, 540},  // as the demo starts it
        {{"--families", "--registration"}, 540},
        {{"--families", "--zone-offset", "-0330"}, -210},
    };
    int run = 0;
    for (const auto& r : runs) {
        std::string shown;
        for (const std::string& o : r.options) shown += o + " ";
        SCOPED_TRACE(shown);
        nqsim::CollectorProcess sim(NQSIM_PROGRAM, r.options);
        Manager m;
        kvxtest::InfoRecorder infoView;
        m.info.GetDataInfo(infoView);
        EXPECT_TRUE(infoView.messages.empty());  // the clock is the PC's: no warning
        ASSERT_EQ(m.info.Records().size(), 19u);
        EXPECT_EQ(m.info.CollectorSerial(), 0x005412ABu);
        EXPECT_EQ(m.info.TimeZoneMinutes(), r.minutes);

        const std::string folder = dir_.path() + "/" + std::to_string(++run);
        fs::create_directories(folder);
        DownloadRun download(m.comm, m.info.CollectorSerial(), m.info.TimeZoneMinutes());
        std::vector<int> numbers;
        for (DataSetRow& row : m.info.Records()) {
            if (!IsSupportedModel(row.model)) continue;
            row.savePath = nq::codepage::utf8ToWide(folder) + L"/" + std::to_wstring(row.number) +
                           L"." + DataFileExtension(row.model);
            row.lkzOutput = 1;
            download.AddDataSet(row);
            numbers.push_back(row.number);
        }
        ASSERT_EQ(numbers.size(), 17u);
        download.SetMemoStamp(m.info.MemoStamp());
        download.SetSelection(numbers);
        download.FillList();
        RunView view;
        download.Start(view);
        ASSERT_EQ(download.WrittenCount(), 17);

        std::size_t files = 0;
        for (const DataSetRow& row : download.Rows()) {
            const std::string lkz = SystemPath(DerivedPath(row.savePath, L"lkz"));
            SCOPED_TRACE(lkz);
            const std::string xml = FileText(lkz);
            ASSERT_FALSE(xml.empty());
            ++files;
            // The base element is the collector's: its serial, no more an empty reading. The
            // USB loggers' table forms are written from the logger's own table, which names the
            // logger there.
            const std::size_t base = xml.find("<base>");
            const std::size_t baseEnd = xml.find("</base>");
            ASSERT_NE(base, std::string::npos);
            ASSERT_NE(baseEnd, std::string::npos);
            const bool table = (row.model == 1127 && row.channelCount == 4) ||
                               (row.model == 1152 && row.channelCount == 3);
            const std::string serial = !table              ? "005412AB"
                                       : row.model == 1127 ? "00C01234"
                                                           : "00C40835";
            EXPECT_NE(xml.substr(base, baseEnd - base).find("<serial>" + serial + "</serial>"),
                      std::string::npos)
                << xml.substr(base, baseEnd - base);
            // Every channel with samples carries the collector's offset.
            const std::size_t channels = Count(xml, "<unix_time>");
            EXPECT_GE(channels, 1u);
            EXPECT_EQ(Count(xml, "<time_diff>" + std::to_string(r.minutes) + "</time_diff>"),
                      channels);
        }
        EXPECT_EQ(files, 17u);
        EXPECT_EQ(sim.stop(), 0);
    }
}

TEST_F(CollectorClockE2e, TheClockWarningShowsOnceForTenMinutesOffAndNotForASecondLess) {
    const std::wstring warning = nq::text::format(kvx844dc::LoadText(5007), {10});
    for (const int skew : {600, -600, 599, -599}) {
        SCOPED_TRACE(skew);
        nqsim::CollectorProcess sim(NQSIM_PROGRAM,
                                    {"--families", "--clock-skew", std::to_string(skew)});
        // The collector's time is read to the second and the PC's right after it: a read whose
        // last row and clock check fall in two seconds of the PC is taken again, so that the two
        // clocks are compared within one second.
        bool compared = false;
        for (int attempt = 0; attempt < 5 && !compared; ++attempt) {
            Manager m;
            kvxtest::InfoRecorder view;
            std::chrono::system_clock::time_point checked{};
            m.now = [&] {
                checked = std::chrono::system_clock::now();
                return static_cast<std::int64_t>(std::chrono::system_clock::to_time_t(checked));
            };
            m.info.GetDataInfo(view);
            ASSERT_TRUE(m.info.ClockChecked());
            if (std::chrono::system_clock::to_time_t(view.lastRow) !=
                std::chrono::system_clock::to_time_t(checked))
                continue;
            compared = true;
            const auto texts = view.Texts();
            const auto warnings = std::count(texts.begin(), texts.end(), warning);
            EXPECT_EQ(warnings, std::abs(skew) >= 600 ? 1 : 0);
            EXPECT_EQ(view.messages.size(), static_cast<std::size_t>(warnings));
            // Once per collector: the next read of the same collector says nothing.
            kvxtest::InfoRecorder again;
            m.info.GetDataInfo(again);
            EXPECT_TRUE(again.messages.empty());
        }
        EXPECT_TRUE(compared);
        EXPECT_EQ(sim.stop(), 0);
    }
}

}  // namespace
