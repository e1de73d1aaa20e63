// Registration, relay and repeater commands run by the command runner through the real link
// library, against a simulated base unit with a remote unit placed on it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CmdRegistration.h"
#include "CmdRunner.h"
#include "SimBaseUnitTest.h"
#include "TextHelpers.h"
#include "nqsim/WirelessRelay.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kRemoteSerial = 0x80C01234;  // model letter '`'

// The relay is attached to the base unit inherited from SimBaseUnitTest, which is constructed
// before it and destroyed after it. A test starts with no remote on the base unit until it calls
// Place().
class CmdRegistrationUsb : public SimBaseUnitTest {
  protected:
    // Call this before running commands that need a remote. The values set here are the ones the
    // tests read back: the settings block through EISET and the tunnel reply through EISOH.
    void Place() {
        nqsim::PlacedRemote remote{.serial = kRemoteSerial};
        remote.block[0] = 0x58;
        remote.block[63] = 0x02;  // band 1 in bits 1-3
        remote.tunnelReply = {0x01, 0x72, 0x06, 0x02, 0x00, 0x34, 0x12, 0xDF, 0x00};
        relay_.placeRemote(remote);
    }

    nqsim::WirelessRelay relay_{unit_};
};

TEST_F(CmdRegistrationUsb, UnitOnTheBaseUnitIsRegisteredAndItsSettingsReadBack) {
    Place();
    auto eireg = MakeCmdEIREG(Handle());
    eireg->stopOnFailure = true;
    // Exactly eight bytes without a terminator; the registration must show the same eight.
    const std::uint8_t group[8] = {'G', 'R', 'O', 'U', 'P', '0', '0', '1'};
    eireg->SetID(group);
    ASSERT_EQ(eireg->SetName(L"倉庫"), 0);  // four bytes in the ANSI code page
    eireg->SetNum(5);
    eireg->SetCh(3);
    eireg->band = 1;
    auto eiset = MakeCmdEISET(Handle());
    // ACT 1 reads the settings block from the remote; the writing test below uses ACT 0 together
    // with SetData.
    eiset->SetAct(1);
    RunCmds2(eireg, eiset);

    EXPECT_EQ(eireg->phase, kCmdPhaseDone);
    EXPECT_EQ(CmdJudgement(*eireg), kCmdRelayDone);
    EXPECT_EQ(eiset->phase, kCmdPhaseDone);
    EXPECT_EQ(CmdJudgement(*eiset), kCmdRelayDone);
    const Bytes block = eiset->GetData();
    ASSERT_EQ(block.size(), 64u);
    // Byte 63 is 0x02 from Place(), and (0x02 >> 1) & 7 = 1, the band set on the registration
    // above.
    EXPECT_EQ((block[63] >> 1) & 7, eireg->band);

    const auto registered = relay_.registrations();
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0].id, Bytes(group, group + 8));
    // The name travels as CP932 bytes, two for each character, and is filled up with zeros to
    // eight.
    EXPECT_EQ(registered[0].name, (Bytes{0x91, 0x71, 0x8C, 0xC9, 0, 0, 0, 0}));
    EXPECT_EQ(registered[0].num, 5);
    EXPECT_EQ(registered[0].ch, 3);
    EXPECT_EQ(registered[0].band, 1);
}

TEST_F(CmdRegistrationUsb, FailedRegistrationStopsTheListBeforeTheSettings) {
    // Nothing lies on the base unit.
    auto eireg = MakeCmdEIREG(Handle());
    // Without this flag the list would not have to end at the failure, and the settings command
    // could still run.
    eireg->stopOnFailure = true;
    auto eiset = MakeCmdEISET(Handle());
    RunCmds2(eireg, eiset);
    EXPECT_EQ(eireg->phase, 6);
    EXPECT_EQ(CmdJudgement(*eireg), 50001);
    // Phase 0 means the command was never started, and the single request below confirms that only
    // the registration reached the unit.
    EXPECT_EQ(eiset->phase, 0);
    EXPECT_EQ(unit_.requests().size(), 1u);
}

TEST_F(CmdRegistrationUsb, UnitSearchFindsTheSerialAndTheTunnelledReply) {
    Place();
    auto eiser = std::make_shared<CmdEISER>(Handle());
    eiser->stopOnFailure = true;
    auto eiset = MakeCmdEISET(Handle());
    eiset->SetAct(1);
    auto eisoh = std::make_shared<CmdEISOH>(Handle());
    eisoh->data = {0x01, 0x72, 0x00, 0x02, 0x00, 0x00, 0x00};
    eisoh->params["TIME"] = IntToDecimalBytes(1000);
    RunCmds3(eiser, eiset, eisoh);

    unsigned serial = 0;
    ASSERT_EQ(GetParamSerial(*eiser, serial), 0);
    EXPECT_EQ(serial, kRemoteSerial);
    EXPECT_EQ(CmdJudgement(*eisoh), kCmdRelayDone);
    // The answer must be the remote's own reply, byte for byte, and the next check shows that the
    // frame reached the remote unchanged on the way out.
    EXPECT_EQ(eisoh->GetData(), relay_.remote()->tunnelReply);
    EXPECT_EQ(relay_.tunnelled(), std::vector<Bytes>{eisoh->data});
    // The list runs in order, so the last request recorded is the EISOH one. Its TIME parameter
    // travels as decimal text.
    EXPECT_EQ(unit_.requests().back().params.at("TIME"), IntToDecimalBytes(1000));
}

TEST_F(CmdRegistrationUsb, SettingsBlockAndScaleTextAreWrittenThenTheRecordingStopped) {
    Place();
    Bytes block(64, 0);
    block[16] = 1;
    auto write = MakeCmdEISET(Handle());
    write->SetAct(0);
    write->SetData(block);
    auto scale = std::make_shared<CmdEISCL>(Handle());
    scale->data = {'1', '\n', '0', '\n'};
    auto stop = std::make_shared<CmdEIRSP>(Handle());
    stop->params["MODE"] = IntToDecimalBytes(0);
    RunCmds3(write, scale, stop);

    EXPECT_EQ(CmdJudgement(*write), kCmdRelayDone);
    EXPECT_EQ(CmdJudgement(*scale), kCmdRelayDone);
    EXPECT_EQ(CmdJudgement(*stop), kCmdRelayDone);
    const auto remote = relay_.remote();
    // Place() had set bytes 0 and 63, which are zero in the written block, so equality shows that
    // the whole block was replaced and not merged.
    EXPECT_EQ(remote->block, block);
    EXPECT_EQ(remote->scale, scale->data);
    EXPECT_FALSE(remote->recording);
}

// There is no Place() here: the repeater settings belong to the base unit itself, which is why
// success is kCmdBaseUnitDone and not kCmdRelayDone.
TEST_F(CmdRegistrationUsb, RepeaterSettingsAreWrittenReadAndResetToTheFactoryDefaults) {
    auto write = MakeCmdWRUST(Handle());
    const std::uint8_t id[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    write->SetID(id);
    ASSERT_EQ(write->SetNum(17), 0);
    ASSERT_EQ(write->SetCh(9), 0);
    ASSERT_EQ(write->SetBand(2), 0);
    auto read = std::make_shared<CmdRRUST>(Handle(), 2);
    RunCmds2(write, read);

    EXPECT_EQ(CmdJudgement(*write), kCmdBaseUnitDone);
    // The starting zeros differ from the 17, 9 and 2 expected, so a read that stores nothing
    // cannot pass.
    int num = 0, ch = 0, band = 0;
    EXPECT_EQ(GetParamInt(*read, "NUM", num), 0);
    EXPECT_EQ(GetParamInt(*read, "CH", ch), 0);
    EXPECT_EQ(GetParamInt(*read, "BAND", band), 0);
    EXPECT_EQ(num, 17);
    EXPECT_EQ(ch, 9);
    EXPECT_EQ(band, 2);

    auto init = std::make_shared<CmdEINIT>(Handle());
    // SetMode returns a false value when it accepts the mode.
    ASSERT_FALSE(init->SetMode(L"FACTORY"));
    auto again = std::make_shared<CmdRRUST>(Handle(), 2);
    RunCmds2(init, again);
    EXPECT_EQ(CmdJudgement(*init), kCmdBaseUnitDone);
    // num still holds 17 from the first read, so the 0 below can only come from this second one.
    EXPECT_EQ(GetParamInt(*again, "NUM", num), 0);
    EXPECT_EQ(num, 0);
    EXPECT_EQ(relay_.repeater().id, Bytes(8, 0));
}

}  // namespace
