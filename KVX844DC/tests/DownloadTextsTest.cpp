// The download dialog's texts: a written data set's result with its failed files, and the
// progress timer's percentage and bar.
#include <gtest/gtest.h>

#include "download/DownloadRun.h"

namespace {

TEST(DownloadTexts, AResultNamesTheFilesThatFailed) {
    using S = FileStep;
    const auto text = [](S t, S l) { return DownloadResultText({DataSetOutcome::Written, t, l}); };
    EXPECT_EQ(text(S::NotAttempted, S::NotAttempted), L"OK");
    EXPECT_EQ(text(S::Written, S::Written), L"OK");
    EXPECT_EQ(text(S::Failed, S::Written), L"OK (txt=NG)");
    EXPECT_EQ(text(S::NotAttempted, S::Failed), L"OK (lkz=NG)");
    EXPECT_EQ(text(S::Failed, S::Failed), L"OK (txt=NG lkz=NG)");
}

TEST(DownloadTexts, TheTimerShowsTheBlocksAndTheRowsDone) {
    EXPECT_EQ(BlockProgressText(37, 100), L"37%");
    EXPECT_EQ(BlockProgressText(0, 5), L"0%");
    EXPECT_EQ(BlockProgressText(0, 0), std::nullopt);  // before the first block is known
    EXPECT_EQ(RunProgressPosition(1, 3), 33);
    EXPECT_EQ(RunProgressPosition(0, 0), 0);
}

}  // namespace
