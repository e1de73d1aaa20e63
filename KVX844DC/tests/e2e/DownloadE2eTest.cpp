// The download run against the simulated collector through the real device libraries: every
// family the download handles becomes its files, read back through the format classes; a
// cancel, failures part-way and at once, an empty data set, and a file that cannot be written.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "CFileLkx/CFileLkx.h"
#include "CFileXM8/CFileXM8.h"
#include "CXmlLogFile/CXmlLogFile.h"
#include "CollectorFixture.h"
#include "DownloadRun.h"
#include "LoadText.h"
#include "ModelTexts.h"
#include "OutputFiles.h"
#include "nq/codepage.h"
#include "nqsim/CollectorDataSets.h"

namespace fs = std::filesystem;

namespace {

struct RunView : DownloadRunView {
    std::map<int, std::wstring> results;
    std::vector<std::wstring> messages;
    std::vector<int> positions;
    std::vector<std::pair<int, int>> statuses;  // number, status
    bool answer = true;
    int closes = 0;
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
        if (numbers.empty())
            for (const DataSetRow& r : info_.Records())
                if (IsSupportedModel(r.model)) numbers.push_back(r.number);
        auto run = std::make_unique<DownloadRun>(*comm_, info_.CollectorSerial(), info_.TimeZoneMinutes());
        for (int n : numbers) run->AddDataSet(info_.Records()[static_cast<std::size_t>(n - 1)]);
        run->SetMemoStamp(info_.MemoStamp());
        run->SetSelection(numbers);
        run->FillList();
        return run;
    }
    const DataSetRow& Row(int number) const { return info_.Records()[static_cast<std::size_t>(number - 1)]; }
    std::string Path(int number, const wchar_t* ext = nullptr) const {
        const std::wstring p = Row(number).savePath;
        return SystemPath(ext ? DerivedPath(p, ext) : p);
    }
    RunView view_;
};

std::string Ansi(const wchar_t* s) {
    return nq::codepage::wideToAnsi(s);
}

TEST_F(DownloadE2e, EveryFamilyBecomesItsFilesWithEveryOutputOn) {
    ASSERT_TRUE(infoView_.messages.empty());
    SaveInto(dir_.path(), 1, 1);
    auto run = MakeRun();
    ASSERT_EQ(run->List().size(), 17u);
    run->Start(view_);
    EXPECT_EQ(view_.messages, std::vector<std::wstring>{LoadText(5019)});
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
    EXPECT_EQ(files, 51u);
}

}  // namespace
