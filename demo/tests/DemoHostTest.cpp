// The demo's host program against simulated base units started in this process, as
// scripts/demo runs it against the nqsim program.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "nq/testing.h"
#include "nqsim/BaseUnit.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a log that was not written fails the
// content checks that follow instead of throwing here.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DemoHost : public ::testing::Test {
  protected:
    // Declared ahead of the units, so it is set up before they start and goes away after they have
    // ended.
    nq::testing::ScopedStore store_;  // the child finds the units through NQ_REGISTRY
    nqsim::BaseUnit first_{{.serial = 0x2A0012AB, .unitInfo = {{"NAME", nqsim::Text("KVX844DC")}}}};
    nqsim::BaseUnit second_{{.serial = 0x2A0012AC}};
};

TEST_F(DemoHost, ListsTheUnitsOpensOneAndShowsTheWholeReply) {
    const auto r = nq::testing::runProgram({NQDEMO_HOST});
    ASSERT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("Base units attached: 2"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  2A0012AB\n  2A0012AC\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Opening 2A0012AB"), std::string::npos);
    // The request in bytes: 54 32 is "T2", 06 00 the length of "RUINF:" with the low byte first,
    // then those six characters. Their sum, 52+55+49+4E+46+3A = 1BE hex, closes it as BE 01.
    EXPECT_NE(r.out.find("Request RUINF (12 bytes): 54 32 06 00 52 55 49 4E 46 3A BE 01"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  NAME = \"KVX844DC\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  SER = \"2A0012AB\""), std::string::npos);
    // The judgement value joins the two status numbers: 2 x 10000 + 0 = 20000. In the next test
    // 4/1 gives 40001 from the reply text "0004/0001".
    EXPECT_NE(r.out.find("STATUS 2/0, judgement value 20000: done"), std::string::npos);
}

TEST_F(DemoHost, OpensTheUnitNamedAndSendsItsParameters) {
    second_.setReply("RDTIM", {.params = {{"STATUS", nqsim::Text("0004/0001")}}});
    // The serial number is given in lower case on purpose: it has to match the unit 2A0012AC all
    // the same.
    const auto r = nq::testing::runProgram(
        {NQDEMO_HOST, "--serial", "2a0012ac", "--command", "RDTIM", "--param", "NUM=3"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("STATUS 4/1, judgement value 40001: not done"), std::string::npos)
        << r.out;
    // This must be an ASSERT: back() on an empty list of requests would be undefined.
    ASSERT_TRUE(second_.waitForRequests(2, std::chrono::seconds(2)));
    const auto request = second_.requests().back();
    EXPECT_EQ(request.name, "RDTIM");
    EXPECT_EQ(request.params.at("NUM"), nqsim::Text("3"));
}

TEST_F(DemoHost, NoUnitForTheProductIdEndsWithFailure) {
    // 0801 is a readable product id that no unit has, which ends with 1; "nothex" cannot be read
    // as a number and ends with 2.
    const auto r = nq::testing::runProgram({NQDEMO_HOST, "--pid", "0801"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("Serial numbers: 0"), std::string::npos) << r.out;
    EXPECT_EQ(nq::testing::runProgram({NQDEMO_HOST, "--pid", "nothex"}).exitCode, 2);
}

// The link library's diagnostic files exist only when the marker lies beside the program.
class DiagnosticFiles : public DemoHost {
  protected:
    // A copy of the program in a folder of its own, which finds the libraries where built.
    std::string placeProgram(bool marker) {
        // copy_file throws when the target exists, so a test that places the program twice has to
        // remove the first copy.
        const std::string exe = dir_.file("nqdemo-host");
        fs::copy_file(NQDEMO_HOST, exe);
        // Opening the stream creates the marker; it stays empty, as only its presence counts.
        if (marker) std::ofstream(dir_.file("FileOutput")) << "";
        return exe;
    }

    nq::testing::ScopedTempDir dir_{"nqdemo"};
    nq::testing::ScopedTempDir runtime_{"nqrun"};
    nq::testing::ScopedEnv libs_{"LD_LIBRARY_PATH", std::string(NQ_BIN_DIR)};
    // Reads runtime_, so it must stay declared after it.
    nq::testing::ScopedEnv flight_{"XDG_RUNTIME_DIR", runtime_.path()};
};

TEST_F(DiagnosticFiles, MarkerBesideTheProgramTurnsTheLogOn) {
    const std::string exe = placeProgram(true);
    const auto cwd = fs::current_path();
    const auto r = nq::testing::runProgram({exe});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string log = readAll(dir_.file("DllLog.txt"));
    // rfind with position 0 looks at the start only, so the log has to begin with this text.
    EXPECT_EQ(log.rfind("FLIT 5000 ", 0), 0u) << log;
    EXPECT_NE(log.find("NqLK844Comm Start ---"), std::string::npos);
    EXPECT_NE(log.find("USB Open Success(2a0012ab)"), std::string::npos) << log;
    EXPECT_NE(log.find("USB Recv Success(2a0012ab) 54 32 "), std::string::npos) << log;
    EXPECT_NE(log.find("USB Close(2a0012ab)"), std::string::npos);
    const std::string dump = readAll(dir_.file("Debug_Recv_2a0012ab"));
    EXPECT_EQ(dump.substr(0, 2), "T2");
    EXPECT_EQ(fs::current_path(), cwd);
}

TEST_F(DiagnosticFiles, NoMarkerOrNoWritableFolderNoFiles) {
    // First round: writable folder without the marker. Second round: marker present, but the
    // folder is read-only.
    for (bool writable : {true, false}) {
        SCOPED_TRACE(writable);
        if (!writable && ::geteuid() == 0) continue;  // permissions do not hold root back
        const std::string exe = placeProgram(!writable);
        // Permissions are taken away only after the program and marker are in place, and given
        // back before the removals below need them.
        if (!writable) ::chmod(dir_.path().c_str(), 0555);
        const auto r = nq::testing::runProgram({exe});
        ::chmod(dir_.path().c_str(), 0755);
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
        EXPECT_FALSE(fs::exists(dir_.file("DllLog.txt")));
        EXPECT_FALSE(fs::exists(dir_.file("Debug_Recv_2a0012ab")));
        // Clears the folder for the next round; removing a marker that was not made is no error.
        fs::remove(exe);
        fs::remove(dir_.file("FileOutput"));
    }
}

}  // namespace
