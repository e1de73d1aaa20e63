// Once per desktop: the lock, and what a second start finds of the first one's window.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "instance/RunningInstance.h"
#include "nq/testing.h"

namespace {

class RunningInstance : public ::testing::Test {
  protected:
    nq::testing::ScopedTempDir dir_{"nqupdrun"};
    nq::testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
};

TEST_F(RunningInstance, TheFirstStartHoldsTheLockUntilItEnds) {
    InstanceClaim first = ClaimInstance();
    ASSERT_TRUE(first.lock);
    EXPECT_FALSE(first.otherRunning);
    EXPECT_TRUE(ClaimInstance().otherRunning);
    first.lock.reset();
    EXPECT_FALSE(ClaimInstance().otherRunning);
}

TEST_F(RunningInstance, ASecondStartRaisesAShownWindowAndHearsOfAHiddenOne) {
    std::atomic<int> raised{0};
    // No window yet: nothing to raise, nothing to say.
    EXPECT_EQ(RaiseRunningWindow(L"Norvaq Update"), RunningWindow::None);
    EXPECT_EQ(OnSecondStart(false, L"Norvaq Update"), SecondStartAction::EndSilently);

    WindowPresence presence;
    presence.announce(L"Norvaq Update", true, [&] { ++raised; });
    EXPECT_EQ(OnSecondStart(false, L"Norvaq Update"), SecondStartAction::EndSilently);
    EXPECT_EQ(raised, 1);
    // A background start asks nothing.
    EXPECT_EQ(OnSecondStart(true, L"Norvaq Update"), SecondStartAction::EndSilently);
    EXPECT_EQ(raised, 1);
    // Another title is another program's window.
    EXPECT_EQ(RaiseRunningWindow(L"Other"), RunningWindow::None);

    presence.announce(L"Norvaq Update", false, [&] { ++raised; });
    EXPECT_EQ(RaiseRunningWindow(L"Norvaq Update"), RunningWindow::Hidden);
    EXPECT_EQ(OnSecondStart(false, L"Norvaq Update"), SecondStartAction::ShowBusy);
    EXPECT_EQ(OnSecondStart(true, L"Norvaq Update"), SecondStartAction::EndSilently);
    EXPECT_EQ(raised, 1);

    presence.withdraw();
    EXPECT_EQ(RaiseRunningWindow(L"Norvaq Update"), RunningWindow::None);
}

}  // namespace
