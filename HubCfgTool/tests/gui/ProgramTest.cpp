// The real program under the X server: it makes its data folders, waits for the collector before
// its main dialog opens, runs once per desktop, and a second start brings the first one's window
// to the front and ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "nq/bytes.h"
#include "nq/instance.h"
#include "nq/testing.h"
#include "nq/uitest/XWindows.h"
#include "nq/wait.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/ParamUnit.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const std::string kTitle = "KVX-844DC 設定ユーティリティ";

using nq::testing::Child;

class HubCfgToolProgram : public ::testing::Test {
  protected:
    nq::testing::ScopedTempDir dir_{"hubprog"};
    nq::testing::ScopedStore store_;
    nq::testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.file("run")};
    nq::testing::ScopedEnv docs_{"XDG_DOCUMENTS_DIR", dir_.file("docs")};
    xtest::Connection x_;

    void SetUp() override {
        fs::create_directory(dir_.file("run"));
        ASSERT_TRUE(x_) << "no X server";
    }
};

TEST_F(HubCfgToolProgram, ASecondStartBringsTheFirstWindowToTheFrontAndEnds) {
    Child first({HUBCFGTOOL_PROGRAM});
    ASSERT_TRUE(first.Started());
    // Without a collector: the wait for it, or the tools-only main dialog; both carry the title.
    const auto window = x_.WaitFor(first.Pid(), kTitle, true);
    ASSERT_TRUE(window);
    EXPECT_TRUE(fs::is_directory(dir_.file("docs/Norvaq Corp/KVX-844DC for Windows/Settings")));
    const std::string socket = nq::instance::socketPathFor(kTitle);
    ASSERT_TRUE(nq::waitUntil([&] { return fs::exists(socket); }, 30s, 20ms));

    const Window cover = x_.CreateOnTop();
    ASSERT_TRUE(x_.StackedAbove(cover, *window));

    const auto second =
        nq::testing::runProgram({HUBCFGTOOL_PROGRAM}, "", nq::testing::Stdin::Closed, 60s);
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(nq::waitUntil([&] { return x_.StackedAbove(*window, cover); }, 30s, 20ms));

    // Closing the wait opens the tools-only main dialog; closing that ends the program.
    std::optional<int> rc;
    nq::waitUntil(
        [&] {
            if ((rc = first.Poll())) return true;
            if (const auto w = x_.WaitFor(first.Pid(), kTitle, true, {}, 1s)) x_.Close(*w);
            return false;
        },
        60s, 100ms);
    EXPECT_EQ(rc, 0);
}

TEST_F(HubCfgToolProgram, WaitsForTheCollectorFirstAndItsMainDialogCarriesItsSerial) {
    // A collector with an empty registration: its header record alone.
    nqsim::BaseUnit collector({.serial = 0x005412AB});
    TFrameBytes header(16, 0);
    header[0] = 16;
    header[2] = 0xFB;
    nq::le::put32(header, 4, collector.serial());
    nqsim::ParamUnit params(collector, {.registration = header});

    Child program({HUBCFGTOOL_PROGRAM});
    ASSERT_TRUE(program.Started());
    const auto window = x_.WaitFor(program.Pid(), "005412AB - " + kTitle, true);
    ASSERT_TRUE(window) << "no main dialog over the collector";
    x_.Close(*window);
    EXPECT_EQ(program.Wait(60s), 0);
}

}  // namespace
