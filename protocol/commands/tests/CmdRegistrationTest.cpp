// The registration, relay and repeater commands: what each request carries, byte for byte where
// the layout matters, the repeater setters' checks, and how the runner judges and waits for them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CmdRegistration.h"
#include "ParamCmdRig.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using paramtest::Answer;
using paramtest::Params;
using paramtest::Value;

constexpr int kSerial = 0x2A0012AB;

// Builds the request and reads it back with the parser for answers. A request carries no status,
// so TFRAME_NO_STATUS is the expected result here. The checks are EXPECT because an ASSERT cannot
// be used in a function that returns a value.
TFrameAnswer Sent(CmdBase& cmd, int phase = 3) {
    Bytes frame;
    EXPECT_EQ(cmd.BuildRequest(phase, frame), 0);
    TFrameAnswer sent;
    EXPECT_EQ(ParseTFrameResponse(frame, sent), TFRAME_NO_STATUS);
    return sent;
}

TEST(CmdRegistrationRequest, RegistrationOfTheDefaultGroupByteForByte) {
    auto cmd = MakeCmdEIREG(kSerial);
    ASSERT_TRUE(cmd);
    const std::uint8_t group[8] = {'G', 'R', 'O', 'U', 'P', '#', '#', '#'};
    // The setters run in a different order from the frame, where the keys stand alphabetically:
    // BAND, CH, ID, NAME, NUM. Each is the key, '=', a two-byte length with its low byte first,
    // and the value. The frame's own length, 0x37, counts the 55 bytes between the length field
    // and the two closing bytes.
    cmd->SetID(group);
    ASSERT_EQ(cmd->SetName(L"Sr001   "), 0);
    cmd->SetNum(1);
    cmd->SetCh(0);
    Bytes frame;
    ASSERT_EQ(cmd->BuildRequest(3, frame), 0);
    EXPECT_EQ(frame,
              (Bytes{0x54, 0x32, 0x37, 0x00, 0x45, 0x49, 0x52, 0x45, 0x47, 0x3A, 0x42, 0x41, 0x4E,
                     0x44, 0x3D, 0x01, 0x00, 0x30, 0x43, 0x48, 0x3D, 0x01, 0x00, 0x30, 0x49, 0x44,
                     0x3D, 0x08, 0x00, 0x47, 0x52, 0x4F, 0x55, 0x50, 0x23, 0x23, 0x23, 0x4E, 0x41,
                     0x4D, 0x45, 0x3D, 0x08, 0x00, 0x53, 0x72, 0x30, 0x30, 0x31, 0x20, 0x20, 0x20,
                     0x4E, 0x55, 0x4D, 0x3D, 0x01, 0x00, 0x31, 0x65, 0x0B}));
    EXPECT_EQ(Value(cmd->params, "BAND"), "0") << "the band stays in params after the build";
}

TEST(CmdRegistrationRequest, RegistrationBandComesFromTheFieldAlone) {
    CmdEIREG cmd(kSerial);
    // The 7 placed in params must lose against the field: building overwrites BAND, so setting it
    // through params has no effect.
    cmd.params = Params({{"BAND", "7"}});
    cmd.band = 1;
    EXPECT_EQ(Value(Sent(cmd).params, "BAND"), "1");
}

TEST(CmdRegistrationRequest, ScaleCommandSendsOnlyActAndData) {
    CmdEISCL cmd(kSerial);
    // NAME and NUM must vanish and ACT must come from the field, not from the "0" given here. The
    // empty data still goes out as DATA with length 0. The closing 48 04 is 0x0448, the sum of the
    // twenty bytes after the length field, low byte first.
    cmd.params = Params({{"NAME", "x"}, {"ACT", "0"}, {"NUM", "3"}});
    cmd.act = 1;
    Bytes frame;
    ASSERT_EQ(cmd.BuildRequest(3, frame), 0);
    EXPECT_EQ(frame, (Bytes{0x54, 0x32, 0x14, 0x00, 0x45, 0x49, 0x53, 0x43, 0x4C,
                            0x3A, 0x41, 0x43, 0x54, 0x3D, 0x01, 0x00, 0x31, 0x44,
                            0x41, 0x54, 0x41, 0x3D, 0x00, 0x00, 0x48, 0x04}));
}

TEST(CmdRegistrationRequest, TunnelSendsParamsAndItsFrameButKeepsParams) {
    CmdEISOH cmd(kSerial);
    cmd.params = Params({{"TIME", "1000"}});
    cmd.data = {0x01, 0x72, 0x00, 0x02, 0x00, 0x00, 0x00};
    const TFrameAnswer sent = Sent(cmd);
    EXPECT_EQ(sent.params.size(), 2u);
    EXPECT_EQ(Value(sent.params, "TIME"), "1000");
    EXPECT_EQ(sent.params.at("DATA"), cmd.data);
    // DATA is added to what is sent and not to the command's own params, so a later build starts
    // from the same TIME alone.
    EXPECT_EQ(cmd.params.count("DATA"), 0u);
}

TEST(CmdRegistrationRequest, InspectionPutsCmdAndDataIntoParams) {
    CmdKENSA cmd(kSerial);
    cmd.cmdText = "28";
    cmd.data = {0x01, 0x72, 0x06};
    const TFrameAnswer sent = Sent(cmd);
    EXPECT_EQ(Value(sent.params, "CMD"), "28");
    EXPECT_EQ(sent.params.at("DATA"), cmd.data);
    // Unlike EISOH, this command writes both values into its own params and they are still there
    // after the build.
    EXPECT_EQ(Value(cmd.params, "CMD"), "28");
    EXPECT_EQ(cmd.params.at("DATA"), cmd.data);
}

TEST(CmdRegistrationRequest, FactoryResetByteForByteAndAnEmptyModeSetsNothing) {
    CmdEINIT cmd(kSerial);
    // SetMode returns false for a text it takes and true for the empty one it ignores. The frame
    // below still carries FACTORY, so the second call has not erased the mode.
    EXPECT_FALSE(cmd.SetMode(L"FACTORY"));
    EXPECT_TRUE(cmd.SetMode(L""));
    Bytes frame;
    ASSERT_EQ(cmd.BuildRequest(3, frame), 0);
    EXPECT_EQ(frame, (Bytes{0x54, 0x32, 0x14, 0x00, 0x45, 0x49, 0x4E, 0x49, 0x54,
                            0x3A, 0x4D, 0x4F, 0x44, 0x45, 0x3D, 0x07, 0x00, 0x46,
                            0x41, 0x43, 0x54, 0x4F, 0x52, 0x59, 0x34, 0x05}));
}

TEST(CmdRegistrationRequest, EachCommandSendsItsNameAloneOrItsParams) {
    struct Case {
        std::function<std::shared_ptr<CmdBase>()> make;
        const char* name;
        bool sendsParams;
    } cases[] = {
        {[] { return std::make_shared<CmdEISER>(kSerial); }, "EISER", false},
        {[] { return std::make_shared<CmdRBLEP>(kSerial); }, "RBLEP", false},
        {[] { return std::make_shared<CmdRRUST>(kSerial, 2); }, "RRUST", false},
        {[] { return MakeCmdEISET(kSerial); }, "EISET", true},
        {[] { return std::make_shared<CmdEIWRS>(kSerial); }, "EIWRS", true},
        {[] { return std::make_shared<CmdEIRSP>(kSerial); }, "EIRSP", true},
        {[] { return std::make_shared<CmdEINIT>(kSerial); }, "EINIT", true},
        {[] { return MakeCmdWRUST(kSerial); }, "WRUST", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cmd = c.make();
        ASSERT_TRUE(cmd);
        EXPECT_EQ(cmd->name, c.name);
        EXPECT_EQ(cmd->handle, kSerial);
        // Every command gets the same two parameters. One that sends its name alone must drop
        // both, which shows as a count of 0.
        cmd->params = Params({{"MODE", "0"}, {"ACT", "1"}});
        const TFrameAnswer sent = Sent(*cmd);
        EXPECT_EQ(sent.name, c.name);
        EXPECT_EQ(sent.params.size(), c.sendsParams ? 2u : 0u);
    }
}

TEST(CmdRegistrationRequest, ClonesArePlainCommandsThatSendTheirNameAlone) {
    CmdEISCL cmd(kSerial);
    cmd.act = 1;
    // The clone keeps the name but not the special way of building: the original would send ACT
    // and DATA, the clone sends neither. Code that needs those has to run the original object.
    auto clone = cmd.Clone();
    EXPECT_EQ(clone->name, "EISCL");
    EXPECT_TRUE(Sent(*clone).params.empty());
}

TEST(CmdRepeaterSetters, RefuseWhatARepeaterCannotTake) {
    struct Case {
        const char* what;
        std::function<int(CmdRUST&)> set;
        int want;
        const char* key;
        const char* value;  // nullptr: not set
    } cases[] = {
        {"num 250", [](CmdRUST& c) { return c.SetNum(250); }, 0, "NUM", "250"},
        {"num 0", [](CmdRUST& c) { return c.SetNum(0); }, 0, "NUM", "0"},
        {"num 251", [](CmdRUST& c) { return c.SetNum(251); }, 1, "NUM", nullptr},
        {"num -1", [](CmdRUST& c) { return c.SetNum(static_cast<unsigned>(-1)); }, 1, "NUM",
         nullptr},
        {"ch 0", [](CmdRUST& c) { return c.SetCh(0); }, 0, "CH", "0"},
        {"ch 300", [](CmdRUST& c) { return c.SetCh(300); }, 0, "CH", "300"},
        {"ch -1", [](CmdRUST& c) { return c.SetCh(-1); }, 1, "CH", nullptr},
        {"band -3", [](CmdRUST& c) { return c.SetBand(-3); }, 0, "BAND", "-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CmdWRUST cmd(kSerial);
        EXPECT_EQ(c.set(cmd), c.want);
        EXPECT_EQ(Value(cmd.params, c.key), c.value ? c.value : "<absent>");
    }
}

TEST(CmdRegistrationRun, RelayAnswersAreJudgedByTheirMinorNumber) {
    struct Case {
        const char* status;
        short phase;
        int judgement;
    } cases[] = {{"0005/0000", kCmdPhaseDone, kCmdRelayDone},
                 {"0005/0001", 6, 50001},
                 {"0002/0000", kCmdPhaseDone, 20000}};  // accepted; its users count it a failure
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        paramtest::Rig rig;
        rig.link.QueueReceipts({Answer("EISET", Params({{"DATA", "block"}}), c.status)});
        auto cmd = MakeCmdEISET(kSerial);
        cmd->SetAct(1);
        rig.Run(cmd);
        EXPECT_EQ(cmd->phase, c.phase);
        EXPECT_EQ(CmdJudgement(*cmd), c.judgement);
        EXPECT_EQ(rig.link.sent().size(), 1u) << "no polling";
        // The answer's parameters are taken over only when the command succeeds; after a refusal
        // DATA stays absent although the unit sent it.
        EXPECT_EQ(Value(cmd->params, "DATA"), c.phase == kCmdPhaseDone ? "block" : "<absent>");
    }
}

TEST(CmdRegistrationRun, InitialisingWaitsTenSecondsForItsAnswer) {
    paramtest::Rig rig;
    auto cmd = std::make_shared<CmdEINIT>(kSerial);
    cmd->SetMode(L"FACTORY");
    rig.Run(cmd);
    EXPECT_EQ(cmd->phase, kCmdPhaseDone);
    // The longer wait reaches the link as t=10. It applies to the normal receive only; the phases
    // asked for below keep 5 seconds.
    EXPECT_EQ(rig.link.callsStartingWith("recv"),
              (std::vector<std::string>{"recv " + std::to_string(kSerial) + " t=10"}));
    EXPECT_EQ(cmd->TimeoutSec(7), 5);
    EXPECT_EQ(cmd->TimeoutSec(15), 5);
    EXPECT_EQ(cmd->TimeoutSec(19), 5);
}

}  // namespace
