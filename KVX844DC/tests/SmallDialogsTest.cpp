// The logic of the progress, display-item and detailed-settings dialogs.
#include <gtest/gtest.h>

#include "app/SmallDialogs.h"
#include "list/SetDspItem.h"
#include "nq/testing.h"

namespace {

TEST(DspMessagePlacement, CentredOnTheView) {
    EXPECT_EQ(CentredOn(100, 200, 1001, 301, 320, 101),
              (ScreenPoint{100 + 500 - 160, 200 + 150 - 50}));
}

TEST(SetDspItem, TheBoxesOfTheHideableColumnsAndWhatOkDoes) {
    DspItemColumns table = DefaultDspItemColumns();
    ResetDspItems(table);
    SetDspItemLogic logic(table, kDspItemCount);
    const auto checks = logic.Checks();
    ASSERT_EQ(checks.size(), 19u);  // every column but "No."
    // The boxes keep their own ids where they differ from the captions'.
    EXPECT_EQ(checks[7].checkBoxId, 1022);
    EXPECT_EQ(checks[7].captionId, 1023);
    EXPECT_EQ(checks[15].checkBoxId, 1024);
    EXPECT_EQ(checks[17].checkBoxId, 1023);
    EXPECT_TRUE(checks[0].checked);   // 機種
    EXPECT_FALSE(checks[1].checked);  // グループ名

    // Every box unchecked: the "No." column alone stays.
    logic.Apply({});
    for (int i = 0; i < kDspItemCount; ++i) EXPECT_EQ(table[i].visible, i == 0 ? 1 : 0) << i;
    logic.Apply({{1022, true}, {1004, true}});
    EXPECT_EQ(table[8].visible, 1);
    EXPECT_EQ(table[2].visible, 1);

    // Only the first `count` rows are the dialog's.
    DspItemColumns part = DefaultDspItemColumns();
    ResetDspItems(part);
    SetDspItemLogic first(part, 5);
    EXPECT_EQ(first.Checks().size(), 4u);
    first.Apply({});
    EXPECT_EQ(part[19].visible, 1);
}

TEST(SettingsDialog, ReadsWhatIsStoredAndWritesOnlyOnOk) {
    nq::testing::ScopedStore store;
    nq::Profile profile(L"NORVAQ CORPORATION", L"KVX-844DC Manager");
    // Absent options read as 0 here.
    EXPECT_EQ(SettingsLogic(profile).Initial(), (settings::Options{0, 0, 0}));
    settings::WriteAbsentOptions(profile);
    EXPECT_EQ(SettingsLogic(profile).Initial(), (settings::Options{1, 1, 1}));
    profile.writeInt(L"Settings", L"TimeCheck", 0);
    settings::WriteAbsentOptions(profile);  // a stored 0 is not absent
    EXPECT_EQ(profile.getInt(L"Settings", L"TimeCheck", 9), 0);

    {
        SettingsLogic cancelled(profile);  // the dialog closed without OK
    }
    EXPECT_EQ(settings::ReadOptions(profile, 9), (settings::Options{1, 0, 1}));
    SettingsLogic dialog(profile);
    dialog.Ok({0, 1, 0});
    EXPECT_EQ(settings::ReadOptions(profile, 9), (settings::Options{0, 1, 0}));
}

}  // namespace
