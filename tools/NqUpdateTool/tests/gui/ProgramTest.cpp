// The real program as the collector manager starts it at each of its own starts ("1"): the
// background check runs after its delay, and with nothing newer on the server the program ends
// by itself. The program lies in a folder of its own with its control file, and reaches the
// simulated server through the proxy of its settings.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "nq/registry.h"
#include "nq/testing.h"
#include "nqsim/UpdateServer.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(UpdateToolProgram, ABackgroundStartWithNothingNewerChecksOnceAndEndsByItself) {
    nq::testing::ScopedStore store;
    nq::testing::ScopedTempDir dir("nqupdprog");
    nqsim::UpdateServer server;
    server.setFile("/upd/AppVerInfo_App.txt",
                   "Norvaq Update Information\r\nKeyName=App\r\nLanguage=jpn\r\n#Begin\r\n"
                   "Target=Apl\r\nVersion=1.2.3\r\nDate=2011/9/1\r\nSubject=S\r\nExpln=E\r\n"
                   "ExpLink=\r\nDLLink=\r\n#End\r\n");

    const fs::path built(NQUPD_PROGRAM);
    for (const char* file : {"libnqplatform.so", "libnqui.so"})
        fs::copy_file(built.parent_path() / file, dir.file(file));
    fs::copy_file(built, dir.file("NqUpdateTool"));
    std::ofstream(dir.file("NqUpdateToolMng.txt"), std::ios::binary)
        << "#SRV=updates.invalid/upd\r\n#MAA=KVX-844DC\r\n#KEY=KVX844DC\r\n#FIL=App\r\n"
           "#LNG=jpn\r\n#TIT=Norvaq Update (program test)\r\n#LOG=upd.log\r\n";
    auto settings =
        nq::reg::Key::create(nq::reg::Hive::CurrentUser,
                             "Software\\NORVAQ CORPORATION\\NqUpdateTool\\jpn\\Apl\\KVX844DC");
    settings.setDword("Startup", 1);
    settings.setDword("Proxy", 1);
    settings.setString("ProxyAddr", "127.0.0.1");
    settings.setDword("ProxyPort", server.port());
    settings.createSubkey("App").setString("Version", "1.2.3");

    nq::testing::Child program({dir.file("NqUpdateTool"), "1"});
    ASSERT_TRUE(program.Started());
    // Ten seconds of the start delay, the check, a second before the end.
    EXPECT_EQ(program.Wait(60s), std::optional<int>(0));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "http://updates.invalid/upd/AppVerInfo_App.txt");

    std::ifstream log(dir.file("upd.log"), std::ios::binary);
    std::stringstream lines;
    lines << log.rdbuf();
    EXPECT_NE(lines.str().find("Back Ground Start\r\n"), std::string::npos);
    EXPECT_NE(lines.str().find("Receive Data OK("), std::string::npos);
}

}  // namespace
