// A remote unit's record turned into its recording-start block, written over the radio by the
// verifying command through the real link library to a simulated unit that takes the change
// over late, and the block it confirms read back into a record.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CmdEWSTWValid.h"
#include "CmdRunner.h"
#include "SerialNumber/SerialNumber.h"
#include "TextHelpers.h"
#include "nq/bytes.h"
#include "nq/testing.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/VerifiedRemote.h"
#include "params/PrmRemoteBlock.h"

namespace {

using norvaq::serial::MakeSerial;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kCollectorPid = 0xDC01;
const std::uint32_t kCollector = MakeSerial(')', false, 0x5678);
const std::uint32_t kUnit = MakeSerial('a', false, 0x0042);

class SettingsBlockE2e : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<std::uint32_t> serials;
        ASSERT_EQ(GetConnectedSerials(kCollectorPid, serials), 1);
    }

    nq::testing::ScopedStore store_;
    nqsim::BaseUnit unit_{{.serial = kCollector, .productId = kCollectorPid}};
};

TEST_F(SettingsBlockE2e, ThermocoupleUnitConfirmsItsNewTemperatureUnitAndIsReadBack) {
    // The unit as it is: a thermocouple module in Celsius.
    Bytes held(64, 0);
    nq::le::put32(held, 36, kUnit);
    held[42] = 13;  // its channel 1 type
    held[62] = norvaq::serial::kInputTC;
    nqsim::VerifiedRemote remote(unit_, {.block = held, .lateReads = 1});

    PrmRemote old;
    old.serial = kUnit;
    old.groupName = L"1F";
    old.inputType = norvaq::serial::kInputTC;
    old.recordingInterval = 60;
    old.minuteInterval = 60;
    old.alarmMonitoring = 1;
    old.alarms[0] = {.upperEnabled = 1,
                     .lowerEnabled = 0,
                     .judgementTime = 90,
                     .upperLimit = 800,
                     .lowerLimit = -100};
    PrmRemote changed = old;
    changed.temperatureUnit = 1;

    PrmBase base;
    auto cmd = std::make_shared<CmdEWSTWValid>(static_cast<int>(kCollector));
    ASSERT_EQ(BuildRemoteSettingsBlock(base, changed, &old, cmd->block), 0);
    ASSERT_EQ(cmd->block[30], 0x10);  // only the temperature unit changed
    cmd->verify = true;
    cmd->timings.pollIntervalMs = 10;
    RunCmds1(cmd);
    ASSERT_EQ(cmd->phase, kCmdPhaseDone);
    EXPECT_EQ(CmdJudgement(*cmd), kCmdWirelessDone);
    EXPECT_EQ(remote.reads(), 2);  // the first read still showed Celsius

    PrmRemote back;
    ASSERT_EQ(PrmRemoteFromKVX848Block(cmd->readBlock, &back), 0);
    EXPECT_EQ(back.serial, kUnit);
    EXPECT_EQ(back.temperatureUnit, 1);
    EXPECT_EQ(back.inputType, norvaq::serial::kInputTC);
    EXPECT_EQ(back.recordingInterval, changed.recordingInterval);
    EXPECT_EQ(back.minuteInterval, changed.minuteInterval);
    EXPECT_EQ(back.alarms[0], changed.alarms[0]);
    EXPECT_EQ(back.channelTypes[0], 13);
    EXPECT_EQ(back.rawBlock, remote.block());
}

}  // namespace
