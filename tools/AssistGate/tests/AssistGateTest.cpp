// The support-page opener as the start menu runs it: the page goes to the desktop's handler as
// one argument, and the program ends with 0 and says nothing, whatever happens.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "nq/testing.h"

using namespace std::chrono_literals;

namespace {

class AssistGateProgram : public ::testing::Test {
  protected:
    nq::testing::ScopedTempDir dir_{"assistgate"};

    // A stand-in for xdg-open that notes its arguments, one a line, once it has them all.
    void InstallHandler() {
        const std::string path = dir_.file("xdg-open");
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv "
                               "\"$0.args.tmp\" \"$0.args\"\n";
        ::chmod(path.c_str(), 0755);
    }
    std::string HandlerArguments() {
        return nq::testing::waitForFile(dir_.file("xdg-open.args")).value_or("(not run)");
    }
};

TEST_F(AssistGateProgram, HandsTheSupportPageToTheDesktopAndEnds) {
    const std::string page = ASSISTGATE_SUPPORT_PAGE;
    ASSERT_EQ(page.rfind("https://", 0), 0u);
    ASSERT_NE(page.find("/support/customer/"), std::string::npos);
    InstallHandler();
    nq::testing::ScopedEnv path("PATH", dir_.path() + ":/usr/bin:/bin");
    // Whatever it is given on its command line changes nothing.
    for (const auto& argv : {std::vector<std::string>{ASSISTGATE_PROGRAM},
                             std::vector<std::string>{ASSISTGATE_PROGRAM, "--help", "x y"}}) {
        SCOPED_TRACE(argv.size());
        std::remove(dir_.file("xdg-open.args").c_str());
        const auto r = nq::testing::runProgram(argv);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(HandlerArguments(), page + "\n");
    }
}

TEST_F(AssistGateProgram, WithoutADesktopHandlerItStillEndsQuietlyWithZero) {
    nq::testing::ScopedEnv path("PATH", dir_.path());  // no xdg-open there
    const auto r = nq::testing::runProgram({ASSISTGATE_PROGRAM});
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

}  // namespace
