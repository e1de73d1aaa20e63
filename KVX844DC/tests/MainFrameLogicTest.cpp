// The main frame's rules: its placement as read and as stored, the close protocol, the visual
// style, the poll after the detailed settings and the enabled menu commands.
#include <gtest/gtest.h>

#include "app/MainFrameLogic.h"
#include "nq/testing.h"

namespace {

class FrameProfile : public ::testing::Test {
  protected:
    // Declared before profile_, so it is constructed first and destroyed last: the profile lives
    // wholly within the scoped store.
    nq::testing::ScopedStore store_;
    nq::Profile profile_{L"NORVAQ CORPORATION", L"KVX-844DC Manager"};
};

TEST_F(FrameProfile, PlacementAndStyleDefaultsAndRoundTrip) {
    // Nothing has been written yet, so these two reads show the defaults.
    EXPECT_EQ(ReadFramePlacement(profile_), (FramePlacement{{100, 100, 1200, 384}, false}));
    EXPECT_EQ(ReadApplicationLook(profile_), 214);
    const FramePlacement p{{20, 30, 820, 530}, true};
    WriteFramePlacement(profile_, p);
    EXPECT_EQ(ReadFramePlacement(profile_), p);
    // Read past the placement functions to pin the stored form: a maximized frame is the number 1.
    // The fallback of -1 tells a missing value from a stored 0.
    EXPECT_EQ(profile_.getInt(L"MainFrame", L"Max", -1), 1);
    WriteApplicationLook(profile_, 216);
    EXPECT_EQ(ReadApplicationLook(profile_), 216);
    EXPECT_EQ(profile_.getInt(L"Workspace", L"ApplicationLook", 0), 216);
}

TEST(FramePlacementAtStart, AFrameWhoseCornerIsOnNoScreenOpensOnTheFirst) {
    // Rectangles are left, top, right, bottom. The second screen begins 200 lower than the first,
    // which leaves a strip above it that belongs to no screen.
    const FrameRect screens[] = {{0, 0, 1600, 1000}, {1600, 200, 2880, 1224}};
    struct Case {
        const char* name;
        FrameRect stored, want;
    };
    // The top left corner alone decides: the second case stays although its bottom, 1300, is below
    // the screen's 1224. A frame whose corner is on no screen moves to (10, 10) with its size
    // kept, so {1700, 100, 2100, 400}, 400 by 300, becomes {10, 10, 410, 310}. A left edge of 2880
    // is already outside, since the right edge does not belong to the screen.
    const Case cases[] = {
        {"first screen", {300, 200, 1500, 600}, {300, 200, 1500, 600}},
        {"second screen", {2000, 900, 2800, 1300}, {2000, 900, 2800, 1300}},
        {"below the second screen's top only", {1700, 100, 2100, 400}, {10, 10, 410, 310}},
        {"past the right edge", {2880, 300, 3080, 500}, {10, 10, 210, 210}},
        {"above the top", {300, -5, 1500, 395}, {10, 10, 1210, 410}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeptOnScreen(c.stored, screens), c.want);
    }
}

TEST(FramePlacementToStore, OffScreenOrMinimizedFramesComeBackAtTheDefault) {
    const FramePlacement home{{10, 10, 1210, 394}, false};
    struct Case {
        const char* name;
        FrameRect r;
        bool maximized, minimized;
        FramePlacement want;
    };
    // Against a screen of 1280 by 1024, an edge may equal the limit but not pass it: right 1280 is
    // kept, 1281 gives the default. A maximized frame is stored as it is, even with its edges
    // beyond the screen.
    const Case cases[] = {
        {"on screen", {50, 60, 850, 460}, false, false, {{50, 60, 850, 460}, false}},
        {"maximized", {-4, -4, 1284, 1028}, true, false, {{-4, -4, 1284, 1028}, true}},
        {"minimized", {50, 60, 850, 460}, false, true, home},
        {"left edge off", {-1, 60, 850, 460}, false, false, home},
        {"right edge off", {50, 60, 1281, 460}, false, false, home},
        {"bottom edge off", {50, 60, 850, 1025}, false, false, home},
        {"touching the corner", {0, 0, 1280, 1024}, false, false, {{0, 0, 1280, 1024}, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlacementToStore(c.r, c.maximized, c.minimized, 1280, 1024), c.want);
    }
}

TEST(CloseProtocolTest, AskedOnlyWhileAnOperationHoldsTheCollector) {
    AppFlags flags;
    // The protocol works on this very object: the flags changed below, after its construction,
    // have to show in its answers.
    CloseProtocol close(flags);
    EXPECT_TRUE(close.MayCloseNow(false));
    // An operation of the view counts from its first command on.
    EXPECT_FALSE(close.MayCloseNow(true));
    flags.communicating = 1;
    // The flag alone is enough to hold the close back, without an operation of the view.
    EXPECT_FALSE(close.MayCloseNow(false));

    // Confirming sets the request and leaves operationStopped at 0; that flag belongs to the
    // operation, which sets it when it ends because of the request.
    close.Confirmed();
    EXPECT_EQ(flags.closeRequested, 1);
    EXPECT_EQ(flags.operationStopped, 0);
    EXPECT_FALSE(close.OperationHasStopped(true));
    flags.operationStopped = 1;  // the operation saw the request and ended
    EXPECT_TRUE(close.OperationHasStopped(true));
    // communicating is still 1 here. The stop flag outweighs it, otherwise the confirmed close
    // would be held back again.
    EXPECT_TRUE(close.MayCloseNow(false));

    // An operation that ends without seeing the request lets the close go ahead too.
    AppFlags late;
    CloseProtocol lateClose(late);
    late.communicating = 1;
    lateClose.Confirmed();
    EXPECT_FALSE(lateClose.OperationHasStopped(true));
    // From here on operationStopped stays 0, so the end of the operation has to be seen from
    // communicating at 0 together with an argument of false. One of the two is not enough.
    late.communicating = 0;
    EXPECT_FALSE(lateClose.OperationHasStopped(true));  // still on the stack
    EXPECT_TRUE(lateClose.OperationHasStopped(false));
}

TEST(FrameCommands, PollAfterTheSettingsAndEnabledMenuItems) {
    // A second value of 0 gives Stop even when the first was 0 already. Start needs the step from
    // 0 to 1 and a third argument of true; an unchanged 1 leaves the poll alone.
    EXPECT_EQ(PollAfterSettings(1, 0, true), PollChange::Stop);
    EXPECT_EQ(PollAfterSettings(0, 0, true), PollChange::Stop);
    EXPECT_EQ(PollAfterSettings(0, 1, true), PollChange::Start);
    EXPECT_EQ(PollAfterSettings(0, 1, false), PollChange::None);
    EXPECT_EQ(PollAfterSettings(1, 1, true), PollChange::None);

    const std::uint16_t unsupported[] = {1111, 175};
    const std::uint16_t mixed[] = {1111, 1152};
    // No data set means no download here, unlike DownloadOrGraphEnabled of the list, which is true
    // for an empty list.
    EXPECT_FALSE(DownloadEnabled({}));
    EXPECT_FALSE(DownloadEnabled(unsupported));
    // One model that can be downloaded is enough, whatever else is in the selection.
    EXPECT_TRUE(DownloadEnabled(mixed));
    EXPECT_FALSE(DeleteEnabled(0));
    EXPECT_TRUE(DeleteEnabled(2));
    AppFlags flags;
    EXPECT_TRUE(RegistrationEnabled(flags));
    flags.communicating = 1;
    EXPECT_FALSE(RegistrationEnabled(flags));
}

}  // namespace
