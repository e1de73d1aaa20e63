// The tools page's remote-unit initialisation run by the command runner through the real link
// library against a simulated collector with a unit placed on it, and the unit's block read
// back into a record.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CmdRunner.h"
#include "SerialNumber/SerialNumber.h"
#include "TextHelpers.h"
#include "nq/testing.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/WirelessRelay.h"
#include "params/PrmRemoteBlock.h"
#include "params/UnitDefaultCmds.h"

namespace {

using norvaq::serial::MakeSerial;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kCollectorPid = 0xDC01;
const std::uint32_t kCollector = MakeSerial(')', false, 0x4321);

class UnitDefaultsE2e : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<std::uint32_t> serials;
        ASSERT_EQ(GetConnectedSerials(kCollectorPid, serials), 1);
        unit_.clearRequests();
    }

    nq::testing::ScopedStore store_;
    nqsim::BaseUnit unit_{{.serial = kCollector, .productId = kCollectorPid}};
    // Built on unit_, so it has to be declared after it.
    nqsim::WirelessRelay relay_{unit_};
};

TEST_F(UnitDefaultsE2e, PlacedUnitIsRegisteredAndGetsTheDefaultsBlock) {
    // A band-1 unit of the two-channel model '^', holding settings of its own.
    const std::uint32_t remote = 0x50000000u | MakeSerial('^', false, 0x77);
    // The filler differs from zero in every byte, so any part of the block the defaults failed to
    // overwrite would show in the comparison.
    relay_.placeRemote({.serial = remote, .block = Bytes(64, 0xA5)});

    std::shared_ptr<CmdEIREG> eireg;
    std::shared_ptr<CmdEISET> eiset;
    std::shared_ptr<CmdEIWRS> eiwrs;
    ASSERT_EQ(MakeCmdEIWRSDefaults(kCollector, remote, eireg, eiset, eiwrs), 0);
    // Registration comes first, then the settings block, then the reset, the order in which the
    // three were prepared.
    RunCmds3(eireg, eiset, eiwrs);
    // The casts to the common base let three different command types share one list.
    for (const auto* c : {static_cast<CmdBase*>(eireg.get()), static_cast<CmdBase*>(eiset.get()),
                          static_cast<CmdBase*>(eiwrs.get())}) {
        SCOPED_TRACE(c->name);
        EXPECT_EQ(c->phase, kCmdPhaseDone);
    }
    EXPECT_EQ(CmdJudgement(*eireg), kCmdRelayDone);
    EXPECT_EQ(CmdJudgement(*eiset), kCmdRelayDone);

    const auto regs = relay_.registrations();
    // Stops the test here if no registration arrived, since the lines below index the first entry.
    ASSERT_EQ(regs.size(), 1u);
    EXPECT_EQ(regs[0].id, (Bytes{'G', 'R', 'O', 'U', 'P', '#', '#', '#'}));
    EXPECT_EQ(regs[0].name, (Bytes{'S', 'r', '0', '0', '1', ' ', ' ', ' '}));
    EXPECT_EQ(regs[0].num, 1);
    EXPECT_EQ(regs[0].ch, 0);
    // Follows from the leading 5 of the unit's serial; a serial without it registers with band 0.
    EXPECT_EQ(regs[0].band, 1);
    EXPECT_EQ(relay_.remote()->block, DefaultsSettingsBlock(remote));

    // Read back, the unit has its factory recording and alarm settings.
    auto read = MakeCmdEISET(static_cast<int>(kCollector));
    // Act 1 turns the same command into a read, with the unit's block then available from GetData;
    // the defaults command sends act 0 to write.
    read->SetAct(1);
    RunCmds1(read);
    ASSERT_EQ(read->phase, kCmdPhaseDone);
    PrmRemote back;
    ASSERT_EQ(PrmRemoteFromUnitBlock(read->GetData(), &back), 0);
    EXPECT_EQ(back.recordingInterval, 600);
    EXPECT_EQ(back.minuteInterval, 600);
    EXPECT_EQ(back.alarms[0].judgementTime, 300);
    // The second alarm has its judgement time too because the model is '^', whose defaults block
    // holds 5 at offset 24, where the other models tested hold 0.
    EXPECT_EQ(back.alarms[1].judgementTime, 300);
    // The judgement times are set although both limits of the first alarm are switched off.
    EXPECT_FALSE(back.alarms[0].lowerEnabled || back.alarms[0].upperEnabled);
    EXPECT_EQ(back.temperatureUnit, 0);
}

TEST_F(UnitDefaultsE2e, RepeaterIsResetWithItsBand) {
    // Each setting starts out different from zero, so each zero found at the end is the work of
    // the reset.
    relay_.setRepeater({.id = Bytes(8, 0x11), .num = 4, .ch = 9, .band = 3});
    auto read = std::make_shared<CmdRRUST>(static_cast<int>(kCollector), 0);
    RunCmds1(read);
    // The read has to succeed before the reset is prepared, because its answer decides whether a
    // band is sent.
    ASSERT_EQ(read->phase, kCmdPhaseDone);
    std::shared_ptr<CmdWRUST> wrust;
    ASSERT_EQ(MakeCmdWRUSTInit(static_cast<int>(kCollector), read.get(), wrust), 0);
    RunCmds1(wrust);
    EXPECT_EQ(wrust->phase, kCmdPhaseDone);
    const nqsim::RepeaterSettings now = relay_.repeater();
    EXPECT_EQ(now.id, Bytes(8, 0));
    EXPECT_EQ(now.num, 0);
    EXPECT_EQ(now.ch, 0);
    // Band 3 becomes 0 because the read reported a band; without that answer the reset would leave
    // BAND out.
    EXPECT_EQ(now.band, 0);
}

}  // namespace
