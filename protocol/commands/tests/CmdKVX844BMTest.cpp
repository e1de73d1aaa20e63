// The relay commands of the newer layer: the tunnel around a binary command, EISET and EISCL;
// their arguments, their frames and how each answer is judged, through the executor over a
// scripted link.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ArgException.h"
#include "CmdKVX844BM.h"
#include "Executor844.h"
#include "FakeLink.h"

namespace {

using namespace norvaq::com::KVX844B;
using cmdtest::FakeLink;
using cmdtest::Receipt;
using cmdtest::Text;
using norvaq::com::ArgException;
using norvaq::com::ByteVector;
using norvaq::com::ExecResult;
using norvaq::com::Icmd;
using norvaq::com::KVX844::Executor844;
using norvaq::com::KVX844BM::CmdEISCL;
using norvaq::com::KVX844BM::CmdEISET;
using norvaq::com::KVX844BM::CmdEISOH;

constexpr unsigned kSerial = 0x2A000005;
// The scripted link logs handles as signed decimal numbers, so the expected call texts need the
// same form: 0x2A000005 becomes 704643077.
const std::string kH = std::to_string(static_cast<int>(kSerial));

// "KVX848B-01", accepted, with its CRC.
const ByteVector kNameAnswer = {0x01, 0x62, 0x06, 0x0A, 0x00, 'K', 'V',  'X', '8',
                                '4',  '8',  'B',  '-',  '0',  '1', 0xFF, 0xA2};

Receipt Relayed(const char* status, const ByteVector* data = nullptr) {
    TFrameParams params{{"STATUS", Text(status)}};
    // A null pointer leaves the DATA key out altogether, which is a different answer from one with
    // an empty DATA.
    if (data) params["DATA"] = *data;
    return {cmdtest::AnswerFrame("EISOH", params), 0};
}

// The type and name of the ArgException that validate throws; type -1 when none.
template <typename Cmd>
std::pair<int, std::string> ArgFault(Cmd& cmd) {
    try {
        cmd.validate();
    } catch (const ArgException& e) {
        return {e.type(), e.name()};
    }
    return {-1, ""};
}

class RelayTest : public ::testing::Test {
  protected:
    Executor844& Opened() {
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return a reference. The opening also leaves "openUSB" as the first entry in the link's
        // log.
        EXPECT_TRUE(executor_.openUsb(kSerial).isSuccess());
        return executor_;
    }

    // Declared before executor_, which is built on it: members are constructed in this order and
    // destroyed in reverse, so the link outlives its user.
    FakeLink link_;
    Executor844 executor_{link_, [] { return std::uint64_t{1000}; }};
};

TEST(CmdEISOHRequest, CarriesTheInnerFrameAsData) {
    auto inner = std::make_shared<CmdSetEnableBluetooth>();
    inner->enable = false;
    CmdEISOH<CmdSetEnableBluetooth> tunnel(inner);
    EXPECT_EQ(tunnel.name(), "EISOH");
    // The 11-byte inner frame travels as the raw value of DATA, its own CRC included. The outer
    // payload is "EISOH:" with 6 bytes plus "DATA=", the length 0B 00 and those 11 bytes, 24 or
    // 0x18 in total; the outer sum 0x48C is added on top of the inner CRC.
    EXPECT_EQ(tunnel.buildRequest(Icmd::StateFirst),
              (ByteVector{0x54, 0x32, 0x18, 0x00, 0x45, 0x49, 0x53, 0x4F, 0x48, 0x3A,
                          0x44, 0x41, 0x54, 0x41, 0x3D, 0x0B, 0x00, 0x01, 0x23, 0x00,
                          0x04, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x15, 0x3C, 0x8C, 0x04}));
    // Building the tunnel's request also makes the inner command build its own and keep it in
    // requestFrame.
    EXPECT_EQ(inner->requestFrame,
              (ByteVector{0x01, 0x23, 0x00, 0x04, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x15, 0x3C}));
    // TIME goes along as set.
    tunnel.setPrm("TIME", "1000");
    const ByteVector withTime = tunnel.buildRequest(Icmd::StateFirst);
    TFrameAnswer sent;
    // Requests and answers share one layout, so the answer parser can take a request apart. The 4
    // is returned after name and parameters have been filled in, so they can still be read.
    ASSERT_EQ(ParseTFrameResponse(withTime, sent), 4);  // no STATUS in a request
    EXPECT_EQ(sent.params.at("TIME"), Text("1000"));
    EXPECT_EQ(sent.params.at("DATA"), inner->requestFrame);
}

TEST(CmdEISOHRequest, TakesTheInnerCommandsTimingAndShareItOnCopy) {
    CmdEISOH<CmdSetBlePasscode> passcode(std::make_shared<CmdSetBlePasscode>());
    // Timing and polling questions are passed on to the inner command; two inner commands with
    // different timeouts show that the tunnel has no fixed value of its own.
    EXPECT_EQ(passcode.timeoutMs(Icmd::StateFirst), 5000);
    CmdEISOH<CmdInitRemoteUnit> init(std::make_shared<CmdInitRemoteUnit>());
    EXPECT_EQ(init.timeoutMs(Icmd::StateFirst), 300);
    // A poll is wanted after the first exchange but not after the poll itself, which limits the
    // sequence to two requests.
    EXPECT_TRUE(init.needsPoll(Icmd::StateFirst));
    EXPECT_FALSE(init.needsPoll(Icmd::StatePoll));
    EXPECT_EQ(init.pollInterval(Icmd::StatePoll), 50);
    EXPECT_FALSE(init.hasCancel());

    // Without an argument the tunnel creates its inner command itself, with that command's
    // defaults.
    CmdEISOH<CmdInitKVX848B> own;
    EXPECT_EQ(own.inner()->mode, CmdInitKVX848B::Default);
    EXPECT_TRUE(own.inner()->flag);
    // Copies share the inner object rather than duplicating it, so an answer parsed through one
    // tunnel is visible through the other.
    const CmdEISOH<CmdInitKVX848B> copy = own;
    EXPECT_EQ(copy.inner(), own.inner());
    CmdEISOH<CmdInitKVX848B> moved = std::move(own);
    EXPECT_EQ(moved.inner(), copy.inner());
}

TEST(CmdEISOHRequest, AnEmptyInnerCommandIsRefusedAtConstruction) {
    try {
        // The braces are needed: with parentheses this line would declare a function instead of
        // building a tunnel. The null pointer is refused here, so later calls can use the inner
        // command without checking it.
        CmdEISOH<CmdGetDeviceName> tunnel{std::shared_ptr<CmdGetDeviceName>()};
        FAIL() << "built";
    } catch (const ArgException& e) {
        EXPECT_EQ(e.type(), ArgException::IllegalValue);
        // The name has no key after it, because the fault is the missing command and not one of
        // its parameters.
        EXPECT_EQ(e.name(), "EISOH");
    }
}

TEST(RelayValidation, NamesTheFaultyArgument) {
    struct Case {
        const char* what;
        std::function<std::pair<int, std::string>()> check;
        int type;
        std::string name;
    };
    // Returns a check to be run later, so the tunnel is built and validated within the loop, under
    // the trace of its own case.
    auto tunnelWith = [](const char* key, std::string value) {
        return [key, value] {
            CmdEISOH<CmdGetDeviceName> t(std::make_shared<CmdGetDeviceName>());
            t.setPrm(key, value);
            return ArgFault(t);
        };
    };
    // The command is copied into the closure, which is mutable because setPrm changes that copy.
    auto withAct = [](auto cmd, std::string act) {
        return [cmd, act]() mutable {
            cmd.setPrm("ACT", act);
            return ArgFault(cmd);
        };
    };
    auto eisclData = [](std::size_t size) {
        return [size] {
            CmdEISCL cmd;
            // A valid ACT, which leaves DATA as the one possible fault.
            cmd.setPrm("ACT", "0");
            cmd.setPrm("DATA", std::string(size, '\0'));
            return ArgFault(cmd);
        };
    };
    const Case cases[] = {
        {"TIME 65536", tunnelWith("TIME", "65536"), ArgException::IllegalValue, "EISOH.TIME"},
        {"TIME -1", tunnelWith("TIME", "-1"), ArgException::IllegalValue, "EISOH.TIME"},
        {"TIME abc", tunnelWith("TIME", "abc"), ArgException::IllegalType, "EISOH.TIME"},
        {"TIME 65535", tunnelWith("TIME", "65535"), -1, ""},
        {"TIME 0", tunnelWith("TIME", "0"), -1, ""},
        {"DATA empty", tunnelWith("DATA", ""), ArgException::IllegalValue, "EISOH.DATA"},
        {"a tunnel before its first run",
         [] {
             // Nothing has built a request yet, so DATA is missing. That passes, while a DATA that
             // is present but empty is refused.
             CmdEISOH<CmdGetDeviceName> t(std::make_shared<CmdGetDeviceName>());
             return ArgFault(t);
         },
         -1, ""},
        {"inner arguments first",
         [] {
             auto inner = std::make_shared<CmdSetDeviceName>();
             inner->name = std::string(27, 'n');
             CmdEISOH<CmdSetDeviceName> t(inner);
             // A second fault on purpose: the tunnel has a bad TIME as well, but the inner command
             // is validated first and its argument is the one reported.
             t.setPrm("TIME", "abc");
             return ArgFault(t);
         },
         ArgException::IllegalValue, "setDeviceName.name"},
        {"EISET ACT 2", withAct(CmdEISET(), "2"), ArgException::IllegalValue, "EISET.ACT"},
        {"EISET ACT x", withAct(CmdEISET(), "x"), ArgException::IllegalType, "EISET.ACT"},
        {"EISET ACT 1", withAct(CmdEISET(), "1"), -1, ""},
        {"EISCL ACT 1", withAct(CmdEISCL(), "1"), -1, ""},
        {"EISCL ACT -1", withAct(CmdEISCL(), "-1"), ArgException::IllegalValue, "EISCL.ACT"},
        {"EISCL ACT empty", withAct(CmdEISCL(), ""), ArgException::IllegalType, "EISCL.ACT"},
        {"EISCL DATA 63", eisclData(63), ArgException::IllegalValue, "EISCL.DATA"},
        {"EISCL DATA 65", eisclData(65), ArgException::IllegalValue, "EISCL.DATA"},
        {"EISCL DATA 64", eisclData(64), -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [type, name] = c.check();
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(name, c.name);
    }
}

TEST_F(RelayTest, AnArgumentFaultEndsTheRunBeforeAnythingIsSent) {
    CmdEISCL cmd;
    cmd.setPrm("DATA", std::string(63, '\0'));
    const ExecResult r = Opened().execute(cmd);
    EXPECT_EQ(r.kind(), ExecResult::Error);
    EXPECT_EQ(r.message(), "EISCL.DATA");
    EXPECT_TRUE(r.codes().empty());
    // The log ends with the opening: validation failed before the first send.
    EXPECT_EQ(link_.calls(), std::vector<std::string>{"openUSB " + kH});
}

TEST_F(RelayTest, ARelayedAnswerIsTakenApartByTheInnerCommand) {
    auto inner = std::make_shared<CmdGetDeviceName>();
    CmdEISOH<CmdGetDeviceName> tunnel(inner);
    link_.QueueReceipts({Relayed("0005/0000", &kNameAnswer)});
    EXPECT_TRUE(Opened().execute(tunnel).isSuccess());
    EXPECT_TRUE(tunnel.isOk());
    // answerData holds the 10 bytes announced by 0A 00 in the answer, without the header in front
    // or the CRC behind.
    EXPECT_EQ(std::string(inner->answerData.begin(), inner->answerData.end()), "KVX848B-01");
    // 300 ms go to the link library as 0 s: its own default wait.
    EXPECT_EQ(link_.calls(), (std::vector<std::string>{"openUSB " + kH, "send " + kH + " EISOH",
                                                       "recv " + kH + " t=0"}));
}

TEST_F(RelayTest, EachAnswerIsJudgedAsTheUserNeedsIt) {
    // Complete but negative: 0x15 stands where the accepted answer has 0x06. The truncated frame
    // below is accepted, yet announces 4 data bytes and delivers one.
    const ByteVector refused = {0x01, 0x62, 0x15, 0x00, 0x00, 0x00, 0x00};
    const ByteVector truncated = {0x01, 0x62, 0x06, 0x04, 0x00, 0xAA};
    struct Case {
        const char* what;
        Receipt answer;
        int kind;
        std::vector<int> codes;
        bool ok;
        int judgement;
    };
    // The relay's status is judged first. With 50000 the inner command examines DATA, and a
    // missing or negative answer ends in 201, a short one in 203. With another status the run
    // still succeeds and DATA is ignored, even a good one as in the 20000 case. A frame under
    // another command's name gives code 3, and a receive result of -28 gives 1028 with 103; in
    // both cases the judgement stays 0.
    const Case cases[] = {
        {"relayed and accepted", Relayed("0005/0000", &kNameAnswer), 0, {}, true, 50000},
        {"relay refused: a run that went well", Relayed("0005/0001"), 0, {}, false, 50001},
        {"base-unit status", Relayed("0002/0000", &kNameAnswer), 0, {}, false, 20000},
        {"relayed without DATA", Relayed("0005/0000"), 5, {201}, false, 50000},
        {"the unit refused", Relayed("0005/0000", &refused), 5, {201}, false, 50000},
        {"the unit's answer cut short", Relayed("0005/0000", &truncated), 5, {203}, false, 50000},
        {"faulty T frame",
         {cmdtest::AnswerFrame("EISET", {{"STATUS", Text("0005/0000")}}), 0},
         5,
         {3},
         false,
         0},
        {"no answer in time", cmdtest::Code(-28), 5, {1028, 103}, false, 0},
    };
    // Opened once for the whole table; each case then uses a new tunnel on the same connection.
    Opened();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto inner = std::make_shared<CmdGetDeviceName>();
        CmdEISOH<CmdGetDeviceName> tunnel(inner);
        link_.QueueReceipts({c.answer});
        const ExecResult r = executor_.execute(tunnel);
        EXPECT_EQ(r.kind(), c.kind);
        EXPECT_EQ(r.codes(), c.codes);
        // Callers ask isOk only of a run that went well.
        if (c.kind == 0) {
            EXPECT_EQ(tunnel.isOk(), c.ok);
        }
        EXPECT_EQ(tunnel.judgement(), c.judgement);
        // A judgement other than 50000 means the relay passed nothing on, so the inner command
        // must not have been given an answer.
        if (c.judgement != 50000) {
            EXPECT_TRUE(inner->answerFrame.empty()) << "inner untouched";
        }
    }
}

TEST_F(RelayTest, ARefusedRelayThrownByATaskIsReportedWithItsJudgement) {
    CmdEISOH<CmdGetDeviceName> tunnel(std::make_shared<CmdGetDeviceName>());
    link_.QueueReceipts({Relayed("0005/0001")});
    // The run goes well; the relay's refusal is the judgement a task throws the command with.
    EXPECT_TRUE(Opened().execute(tunnel).isSuccess());
    EXPECT_FALSE(tunnel.isOk());
    EXPECT_EQ(tunnel.name(), "EISOH");
    EXPECT_EQ(tunnel.judgement(), 50001);
    // A unit's refusal is the run's result, with its own code.
    link_.QueueReceipts({Relayed("0005/0000", nullptr)});
    // The same tunnel runs a second time. This answer has the relay's success status but no DATA,
    // so the run itself fails, unlike the first one.
    const ExecResult f = executor_.execute(tunnel);
    EXPECT_EQ(f.kind(), ExecResult::Error);
    EXPECT_EQ(f.codes(), std::vector<int>{201});
}

TEST_F(RelayTest, TheInitialisationPollsOnceThroughTheTunnel) {
    auto inner = std::make_shared<CmdInitRemoteUnit>();
    CmdEISOH<CmdInitRemoteUnit> tunnel(inner);
    const ByteVector first = {0x01, 0x50, 0x06, 0x00, 0x00, 0x00, 0x00};
    const ByteVector second = {0x01, 0x5A, 0x06, 0x00, 0x00, 0x00, 0x00};
    // Two receipts for one execute: the first answer leads to a poll, whose answer ends the run.
    link_.QueueReceipts({Relayed("0005/0000", &first), Relayed("0005/0000", &second)});
    EXPECT_TRUE(Opened().execute(tunnel).isSuccess());
    EXPECT_TRUE(tunnel.isOk());
    const auto sent = link_.sent();
    ASSERT_EQ(sent.size(), 2u);
    TFrameAnswer a, b;
    // The return value is not checked, since a request without STATUS yields 4 although its
    // parameters were read.
    ParseTFrameResponse(sent[0], a);
    ParseTFrameResponse(sent[1], b);
    // The inner command changes its code from 0x50 to 0x5A for the poll, so its CRC changes too;
    // the tunnel has to rebuild DATA for the second send instead of repeating the first.
    EXPECT_EQ(a.params.at("DATA"),
              (ByteVector{0x01, 0x50, 0x00, 0x02, 0x00, 0x00, 0x00, 0x25, 0x9D}));
    EXPECT_EQ(b.params.at("DATA"),
              (ByteVector{0x01, 0x5A, 0x00, 0x02, 0x00, 0x00, 0x00, 0xA3, 0x9F}));
    // The later answer replaces the earlier one; the first is no longer available after the run.
    EXPECT_EQ(inner->answerFrame, second);
}

TEST_F(RelayTest, EisetAndEisclSucceedWithTheRelaysStatus) {
    Opened();
    for (const char* status : {"0005/0000", "0002/0000", "0005/0001"}) {
        SCOPED_TRACE(status);
        CmdEISET eiset;
        eiset.setPrm("ACT", "1");
        CmdEISCL eiscl;
        eiscl.setPrm("ACT", "0");
        eiscl.setPrm("DATA", std::string(64, '\0'));
        // Queued in the order of the two executions below.
        link_.QueueReceipts({cmdtest::Status("EISET", status), cmdtest::Status("EISCL", status)});
        EXPECT_TRUE(executor_.execute(eiset).isSuccess());
        EXPECT_TRUE(executor_.execute(eiscl).isSuccess());
        // These commands want 50000. 0002/0000, which means success for the base unit's own
        // commands, does not count here, and neither does 50001, although the exchange succeeds in
        // all three rounds.
        const bool done = std::string(status) == "0005/0000";
        EXPECT_EQ(eiset.isOk(), done);
        EXPECT_EQ(eiscl.isOk(), done);
    }
    TFrameAnswer sent;
    // The last frame sent is the EISCL of the third round.
    ParseTFrameResponse(link_.sent().back(), sent);
    EXPECT_EQ(sent.name, "EISCL");
    EXPECT_EQ(sent.params.at("ACT"), Text("0"));
    // Zero bytes pass through unharmed, since the length field and not a terminator ends the
    // value.
    EXPECT_EQ(sent.params.at("DATA"), ByteVector(64, 0));
}

}  // namespace
