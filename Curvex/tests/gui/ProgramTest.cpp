// The real viewer under the X server: opened with a file it draws the curves, and a second
// start hands its file to the running viewer and ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "nq/instance.h"
#include "nq/registry.h"
#include "nq/testing.h"
#include "nq/uitest/XWindows.h"
#include "nq/wait.h"
#include "tests/Kv3Fixture.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kTitle = "カーヴェクス";

using nq::testing::Child;

class CurvexProgram : public ::testing::Test {
  protected:
    nq::testing::ScopedTempDir dir_{"curvexprog"};
    nq::testing::ScopedStore store_;
    nq::testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.file("run")};
    xtest::Connection x_;

    void SetUp() override {
        fs::create_directory(dir_.file("run"));
        ASSERT_TRUE(x_) << "no X server";
    }

    // A temperature curve rising from 10 to 30 degC over a day, and a humidity curve.
    std::string WriteKv3(const std::string& name) {
        curvex::testing::Kv3Spec spec;
        spec.model = 3;
        spec.interval = 600;
        spec.last = 1709596800 + 143 * 600;
        spec.name1 = "temp";
        spec.name2 = "hum";
        for (int i = 0; i < 144; ++i) {
            spec.ch1.push_back(static_cast<std::uint16_t>(1100 + i * 200 / 143));
            spec.ch2.push_back(static_cast<std::uint16_t>(1400 + (i % 20) * 10));
        }
        const std::string path = dir_.file(name);
        curvex::testing::writeFile(path, curvex::testing::kv3Bytes(spec));
        return path;
    }

    // Pixels of a colour (r, g, b) in the window as the X server shows it.
    int CountPixels(Window w, unsigned r, unsigned g, unsigned b) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(x_.get(), w, &a)) return 0;
        XImage* img = XGetImage(x_.get(), w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (!img) return 0;
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const unsigned long p = XGetPixel(img, x, y);
                if (((p >> 16) & 0xFF) == r && ((p >> 8) & 0xFF) == g && (p & 0xFF) == b) ++n;
            }
        XDestroyImage(img);
        return n;
    }

    // The running viewer's hand-over socket, once it is there.
    static bool WaitForSocket() {
        const std::string socket = nq::instance::socketPathFor("__Norvaq_Corp_-Curvex-Ver100");
        return nq::waitUntil([&] { return fs::exists(socket); }, 30s, 20ms);
    }

    // The window's title once it is `want` (or the last seen after 30 s).
    std::string WaitForTitle(Window w, const std::string& want) {
        std::string title;
        nq::waitUntil([&] { return (title = x_.Title(w)) == want; }, 30s, 20ms);
        return title;
    }

    // How many pixels of the colour the window shows, once at least `atLeast` (or after 30 s).
    int WaitForPixels(Window w, unsigned r, unsigned g, unsigned b, int atLeast) {
        int n = 0;
        nq::waitUntil([&] { return (n = CountPixels(w, r, g, b)) >= atLeast; }, 30s, 100ms);
        return n;
    }
};

TEST_F(CurvexProgram, OpenedWithAFileItDrawsTheCurves) {
    const std::string file = WriteKv3("day.kv3");
    Child viewer({CURVEX_PROGRAM, file});
    ASSERT_TRUE(viewer.Started());
    const auto window = x_.WaitFor(viewer.Pid(), file + " - " + kTitle, false);
    ASSERT_TRUE(window);
    // The plot's background (COLORREF 0x301800) and the first channel's pen (0xAF00FF) over it.
    EXPECT_GT(WaitForPixels(*window, 0x00, 0x18, 0x30, 10000), 10000);
    EXPECT_GT(WaitForPixels(*window, 0xFF, 0x00, 0xAF, 100), 100);
    EXPECT_GT(WaitForPixels(*window, 0xFF, 0xDB, 0x00, 50), 50);  // the second channel

    // The document type is registered for the collector manager to find.
    const auto command =
        nq::reg::Key::open(nq::reg::Hive::ClassesRoot, "NqCurvex.Document\\shell\\open\\command");
    ASSERT_TRUE(command);
    EXPECT_NE(command->getString("")->find("\"%1\""), std::string::npos);

    x_.Close(*window);
    EXPECT_EQ(viewer.Wait(60s), 0);
}

TEST_F(CurvexProgram, ASecondStartHandsItsFileToTheRunningViewer) {
    Child first({CURVEX_PROGRAM});
    ASSERT_TRUE(first.Started());
    const auto window = x_.WaitFor(first.Pid(), kTitle, false);
    ASSERT_TRUE(window);
    ASSERT_TRUE(WaitForSocket());
    // Nothing shown yet: no curve, at most the channel list's number in the channel's colour.
    const int before = CountPixels(*window, 0xFF, 0x00, 0xAF);
    EXPECT_LT(before, 50);

    const std::string file = WriteKv3("handed.kv3");
    const auto second =
        nq::testing::runProgram({CURVEX_PROGRAM, file}, "", nq::testing::Stdin::Closed, 60s);
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(second.exitCode, 0);

    // The first viewer now shows the file.
    // The caption shows the whole path.
    EXPECT_EQ(WaitForTitle(*window, file + " - " + kTitle), file + " - " + kTitle);
    EXPECT_GT(WaitForPixels(*window, 0xFF, 0x00, 0xAF, before + 100), before + 100);

    x_.Close(*window);
    EXPECT_EQ(first.Wait(60s), 0);
}

// A file that cannot be opened says so with its path: a start with it alone ends after the
// message with a failure, and a running viewer handed one shows the message and goes on.
TEST_F(CurvexProgram, AFileThatCannotBeOpenedIsReported) {
    const std::string missing = dir_.file("nosuch.lkx");
    {
        Child viewer({CURVEX_PROGRAM, missing});
        ASSERT_TRUE(viewer.Started());
        const auto box = x_.WaitFor(viewer.Pid(), kTitle, true);
        ASSERT_TRUE(box) << "no message";
        x_.Close(*box);
        EXPECT_EQ(viewer.Wait(60s), 1);
    }

    Child first({CURVEX_PROGRAM});
    ASSERT_TRUE(first.Started());
    const auto window = x_.WaitFor(first.Pid(), kTitle, false);
    ASSERT_TRUE(window);
    ASSERT_TRUE(WaitForSocket());
    const auto second =
        nq::testing::runProgram({CURVEX_PROGRAM, missing}, "", nq::testing::Stdin::Closed, 60s);
    EXPECT_EQ(second.exitCode, 0);  // handed over
    const auto box = x_.WaitFor(first.Pid(), kTitle, true);
    ASSERT_TRUE(box) << "the running viewer said nothing";
    x_.Close(*box);
    x_.Close(*window);
    EXPECT_EQ(first.Wait(60s), 0);
}

// Two viewers, the newer closed: a second start still hands its file over, to the one left.
TEST_F(CurvexProgram, AfterTheNewerViewerClosesTheOtherTakesTheFiles) {
    Child older({CURVEX_PROGRAM});
    ASSERT_TRUE(older.Started());
    const auto olderWindow = x_.WaitFor(older.Pid(), kTitle, false);
    ASSERT_TRUE(olderWindow);
    Child newer({CURVEX_PROGRAM});  // a start without a file opens a window of its own
    ASSERT_TRUE(newer.Started());
    const auto newerWindow = x_.WaitFor(newer.Pid(), kTitle, false);
    ASSERT_TRUE(newerWindow);
    // The newer one holds the name once its window is up.
    ASSERT_TRUE(WaitForSocket());
    std::this_thread::sleep_for(500ms);
    x_.Close(*newerWindow);
    EXPECT_EQ(newer.Wait(60s), 0);

    const std::string file = WriteKv3("after.kv3");
    const auto second =
        nq::testing::runProgram({CURVEX_PROGRAM, file}, "", nq::testing::Stdin::Closed, 20s);
    EXPECT_FALSE(second.timedOut) << "the file opened a window of its own";
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_EQ(WaitForTitle(*olderWindow, file + " - " + kTitle), file + " - " + kTitle);
    x_.Close(*olderWindow);
    EXPECT_EQ(older.Wait(60s), 0);
}

}  // namespace
