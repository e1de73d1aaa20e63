// The download command's checks before its dialog opens, by table: what each stops with, and
// which data sets go to the dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "list/DataSetCommands.h"
#include "nq/testing.h"
#include "nq/textformat.h"
#include "text/LoadText.h"

namespace {

// Messages and questions go into one list in the order they come, so a test can compare everything
// the user would have seen. Each question gets the scripted answer.
struct Prompts : CommandPrompts {
    std::vector<std::wstring> shown;
    bool answer = true;
    void ShowMessage(const std::wstring& text, bool) override { shown.push_back(text); }
    bool AskYesNo(const std::wstring& text, bool) override {
        shown.push_back(text);
        return answer;
    }
};

class DownloadChecks : public ::testing::Test {
  protected:
    // Record n has number n, model models[n - 1] and a save path of its own in the temporary
    // folder. Numbers 2 and 6 have models that cannot be downloaded. No files are created, so a
    // test starts without overwrites or shared paths.
    void SetUp() override {
        const std::wstring dir(folder_.path().begin(), folder_.path().end());
        const std::uint16_t models[] = {161, 1111, 165, 1127, 92, 0};
        for (int n = 1; n <= 6; ++n) {
            DataSetRow r;
            r.number = n;
            r.model = models[n - 1];
            r.savePath = dir + L"/" + std::to_wstring(n) + L".lkx";
            records_.push_back(r);
        }
    }
    std::optional<DownloadChoice> Check(std::vector<int> selected, bool alreadyExist = true) {
        return CheckDownload(selected, records_, 6, alreadyExist, prompts_);
    }
    nq::testing::ScopedTempDir folder_;
    std::vector<DataSetRow> records_;
    Prompts prompts_;
};

TEST_F(DownloadChecks, NothingSelectedAsksForASelection) {
    EXPECT_FALSE(Check({}));
    EXPECT_EQ(prompts_.shown, std::vector<std::wstring>{kvx844dc::LoadText(5008)});
}

TEST_F(DownloadChecks, UnsupportedDataSetsAreUnmarkedWithoutAWord) {
    // 2 is an LK-32Ui and 6 a data set beyond the collector's numbers: neither is downloaded.
    const auto c = Check({5, 2, 1, 6});
    ASSERT_TRUE(c);
    EXPECT_TRUE(prompts_.shown.empty());
    // The numbers come back ascending, although the selection was 5, 2, 1, 6.
    EXPECT_EQ(c->numbers, (std::vector<int>{1, 5}));
    // The marks are indexed by data-set number, so six data sets need seven entries and entry 0
    // stays 0.
    EXPECT_EQ(c->marks, (std::vector<std::uint8_t>{0, 1, 0, 0, 0, 1, 0}));
}

TEST_F(DownloadChecks, ASavePathUsedTwiceNamesEachPair) {
    // The assignment runs from right to left: the path of number 3 is copied to number 2 and then
    // to number 5.
    records_[4].savePath = records_[1].savePath = records_[2].savePath;  // 2, 3 and 5
    records_[3].savePath = records_[0].savePath;                         // 1 and 4
    // One message lists both pairs. Number 2 shares its path with 3 and 5, yet no pair names it.
    EXPECT_FALSE(Check({1, 2, 3, 4, 5}));
    // 2 is not downloaded and so not compared.
    EXPECT_EQ(prompts_.shown, std::vector<std::wstring>{nq::text::format(
                                  kvx844dc::LoadText(5017), {std::wstring(L"1-4, 3-5")})});
}

TEST_F(DownloadChecks, FilesThatWouldBeOverwrittenAreAskedAboutWhenTheOptionIsOn) {
    // Only 1 and 4 exist on disk, so 3 is selected as well but must not be named in the question.
    for (int n : {1, 4}) std::ofstream(folder_.file(std::to_string(n) + ".lkx")) << "x";
    const std::wstring question =
        nq::text::format(kvx844dc::LoadText(5021), {std::wstring(L"1, 4")});
    prompts_.answer = false;
    EXPECT_FALSE(Check({1, 3, 4}));
    EXPECT_EQ(prompts_.shown, std::vector<std::wstring>{question});
    prompts_.answer = true;
    EXPECT_TRUE(Check({1, 3, 4}));
    // The list keeps growing across checks and has to be emptied before testing that nothing more
    // is shown.
    prompts_.shown.clear();
    // With the option off nothing is asked.
    EXPECT_TRUE(Check({1, 3, 4}, false));
    EXPECT_TRUE(prompts_.shown.empty());
}

TEST_F(DownloadChecks, ASaveFolderThatDoesNotExistStopsTheDownload) {
    // Keeps the folder up to the last slash and adds a subfolder that nobody created.
    records_[2].savePath =
        records_[2].savePath.substr(0, records_[2].savePath.rfind(L'/')) + L"/missing/3.xmx";
    // Number 1 has a good folder, but one bad path stops the whole download.
    EXPECT_FALSE(Check({1, 3}));
    EXPECT_EQ(prompts_.shown, std::vector<std::wstring>{nq::text::format(kvx844dc::LoadText(5023),
                                                                         {std::wstring(L"3")})});
}

}  // namespace
