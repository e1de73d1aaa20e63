// The real program under the X server: a second start brings the first window to the front and
// ends; a resource library beside the program supplies its texts.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "nq/instance.h"
#include "nq/testing.h"
#include "nq/uitest/XWindows.h"
#include "nq/wait.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using nq::testing::Child;

class KVX844DCProgram : public ::testing::Test {
  protected:
    nq::testing::ScopedTempDir dir_{"kvxprog"};
    nq::testing::ScopedStore store_;
    nq::testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.file("run")};
    nq::testing::ScopedEnv docs_{"XDG_DOCUMENTS_DIR", dir_.file("docs")};
    xtest::Connection x_;

    void SetUp() override {
        fs::create_directory(dir_.file("run"));
        ASSERT_TRUE(x_) << "no X server";
    }
};

TEST_F(KVX844DCProgram, ASecondStartBringsTheFirstWindowToTheFrontAndEnds) {
    Child first({KVX844DC_PROGRAM});
    ASSERT_TRUE(first.Started());
    const auto window = x_.WaitFor(first.Pid(), "KVX-844DC Manager", false);
    ASSERT_TRUE(window);
    // The window answers raise requests once its listener is there.
    const std::string socket = nq::instance::socketPathFor("KVX-844DC Manager");
    ASSERT_TRUE(nq::waitUntil([&] { return fs::exists(socket); }, 30s, 20ms));

    const Window cover = x_.CreateOnTop();
    ASSERT_TRUE(x_.StackedAbove(cover, *window));

    const auto second =
        nq::testing::runProgram({KVX844DC_PROGRAM}, "", nq::testing::Stdin::Closed, 60s);
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(nq::waitUntil([&] { return x_.StackedAbove(*window, cover); }, 30s, 20ms));

    x_.Close(*window);
    EXPECT_EQ(first.Wait(60s), 0);
}

TEST_F(KVX844DCProgram, AResourceLibraryBesideTheProgramSuppliesItsTexts) {
    // The program and the library in a folder of their own; the suite's libraries stay where
    // they were built.
    const std::string folder = dir_.file("program");
    fs::create_directory(folder);
    const std::string program = folder + "/KVX844DC";
    fs::copy_file(KVX844DC_PROGRAM, program);
    fs::copy_file(KVX844DC_TEST_RESOURCES, folder + "/Kvx844DcRes.so");
    const char* old = ::getenv("LD_LIBRARY_PATH");
    nq::testing::ScopedEnv libs("LD_LIBRARY_PATH",
                                fs::path(KVX844DC_PROGRAM).parent_path().string() +
                                    (old && *old ? std::string(":") + old : std::string()));

    Child child({program});
    ASSERT_TRUE(child.Started());
    const auto window = x_.WaitFor(child.Pid(), "試験 Manager", false);
    ASSERT_TRUE(window);
    EXPECT_TRUE(fs::is_directory(dir_.file("docs/Test Corp/Test Files/data")));
    x_.Close(*window);
    EXPECT_EQ(child.Wait(60s), 0);
}

}  // namespace
