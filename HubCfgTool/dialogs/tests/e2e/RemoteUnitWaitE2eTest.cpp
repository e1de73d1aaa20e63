// The wait for a remote unit against simulated base units with a unit placed on them and
// simulated USB loggers, through the real link, logger libraries and both command layers.
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "NqKVX835Com/NqKVX835Com.h"
#include "NqKVX844Comm/NqKVX844Comm.h"
#include "SerialNumber/SerialNumber.h"
#include "dialogs/UnitConnection.h"
#include "dialogs/tests/e2e/WaitsE2e.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/LoggerDevice.h"
#include "nqsim/WaitsRemoteUnit.h"
#include "nqsim/WirelessRelay.h"

namespace {

using norvaq::serial::MakeSerial;
using Bytes = std::vector<std::uint8_t>;

// 'M' is 0x4D, doubled 0x9A, so the serial is 0x009A0101; a message checked further down prints it
// in this form.
const std::uint32_t kBase = MakeSerial('M', false, 0x0101);
const std::uint32_t kCollector = MakeSerial(')', false, 0x1234);

const Bytes& kFirmware = kPlacedFirmware;
// The same frame with version 0x0456, as an inspection answers it.
const Bytes kFirmwareInspected = {0x01, 0x72, 0x06, 0x02, 0x00, 0x56, 0x04, 0xD5, 0x00};

// A base unit on USB with a remote unit placed on it.
struct Placed {
    // relay is attached to unit and must stay declared after it. The remote is placed before the
    // constructor ends, so the first look of a wait already finds it.
    Placed(std::uint32_t base, std::uint16_t productId, nqsim::PlacedRemote remote)
        : unit({.serial = base, .productId = productId}), relay(unit) {
        relay.placeRemote(std::move(remote));
    }
    nqsim::BaseUnit unit;
    nqsim::WirelessRelay relay;
};

// Every unit made here answers the relayed firmware query with kFirmware, version 0x0123. A test
// that wants another version has to supply it by another route.
nqsim::PlacedRemote Remote(std::uint32_t serial, Bytes block, Bytes scale = {}) {
    return {.serial = serial,
            .block = std::move(block),
            .scale = std::move(scale),
            .tunnelReply = kFirmware};
}

class RemoteUnitWaitE2e : public WaitsE2e {};

// Follows the shortest way: the unit already lies there, so its block and one relayed firmware
// query fill the record.
TEST_F(RemoteUnitWaitE2e, AUnitPlacedOnABaseUnitIsReadFromItsBlock) {
    const std::uint32_t serial = MakeSerial('\\', false, 0x0007);
    Placed placed(kBase, NQKVX844_PID_BASE_UNIT,
                  Remote(serial, PlacedUnitBlock(serial, "ROOM-1", 5)));
    PrmRemote out;
    unsigned base = 0;
    EXPECT_EQ(WaitForRemoteUnit(nullptr, &out, &base), serial);
    // No run of the window: the wait looks once before opening it and has its unit by then.
    EXPECT_EQ(host_->runs, 0);
    EXPECT_EQ(base, kBase);
    EXPECT_EQ(out.serial, serial);
    EXPECT_EQ(out.name, L"ROOM-1");
    // Only the low byte is compared, since the block holds the unit number in a single byte.
    EXPECT_EQ(out.unitNumber & 0xFF, 5);
    EXPECT_EQ(out.channel, 12);
    EXPECT_EQ(out.recordingInterval, 600);
    // The version bytes 23 01 are read low byte first as 0x0123 and shown as four hex digits.
    EXPECT_EQ(out.versionTexts[0], L"0123");
    // The search's requests, the firmware query relayed as it stands.
    const auto tunnelled = placed.relay.tunnelled();
    // Exactly one query may pass. Its seven bytes carry no sum at the end, unlike the unit's
    // answer.
    ASSERT_EQ(tunnelled.size(), 1u);
    EXPECT_EQ(tunnelled[0], (Bytes{0x01, 0x72, 0x00, 0x02, 0x00, 0x00, 0x00}));
    for (const auto& r : placed.unit.requests()) {
        if (r.name == "EISOH") {
            EXPECT_EQ(r.params.at("TIME"), nqsim::Text("1000"));
        }
    }
}

TEST_F(RemoteUnitWaitE2e, ABaseUnitThatCannotRelayTheFirmwareQueryIsAskedByInspection) {
    const std::uint32_t serial = MakeSerial('^', false, 0x0008);
    Placed placed(kCollector, NQKVX844_PID_COLLECTOR,
                  Remote(serial, PlacedUnitBlock(serial, "B", 1)));
    // With relayFirmware off, the query that normally goes through the relay gets no firmware from
    // it, and the wait has to turn to the inspection.
    nqsim::WaitsRemoteUnit inspection(
        placed.unit, {.firmwareFrame = kFirmwareInspected, .relayFirmware = false});
    PrmRemote out;
    unsigned base = 0;
    EXPECT_EQ(WaitForRemoteUnit(L"題", &out, &base), serial);
    EXPECT_EQ(base, kCollector);
    // 0456 can only come from the inspection's frame; the relay's would have given 0123.
    EXPECT_EQ(out.versionTexts[0], L"0456");
    const auto asked = inspection.inspections();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].params.at("CMD"), nqsim::Text("28"));
    // The inspection carries the same seven bytes as the relayed query, so both ways ask the unit
    // the same thing.
    EXPECT_EQ(asked[0].params.at("DATA"), (Bytes{0x01, 0x72, 0x00, 0x02, 0x00, 0x00, 0x00}));
}

TEST_F(RemoteUnitWaitE2e, AKVX848TakesItsScaleExpressionsWhenTheBaseUnitRelaysThem) {
    const std::uint32_t serial = MakeSerial('a', false, 0x0009);
    // Two expressions in one text, four lines each, with the unit in the fourth and eighth lines:
    // V and mA.
    const std::string scale = "2\n0\n5\nV\n1\n0\n1\nmA\n";
    const struct {
        const char* name;
        std::optional<std::string> eisclStatus;  // nullopt: the relay answers
        // An EISCL status of 0002/0001 is no error for the wait: the unit is still accepted, with
        // two expressions whose units are empty, and no message is shown.
        std::vector<std::wstring> units;         // of the two expressions taken
    } cases[] = {
        {"relayed", std::nullopt, {L"V", L"mA"}},
        {"not this way", "0002/0001", {L"", L""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Placed placed(kBase, NQKVX844_PID_BASE_UNIT,
                      Remote(serial, PlacedUnitBlock(serial, "TC", 3, 164),
                             Bytes(scale.begin(), scale.end())));
        // Replaces the relay's answer for EISCL alone; the block and the firmware still come from
        // the placed unit.
        if (c.eisclStatus)
            placed.unit.setReply("EISCL", {.params = Params({{"STATUS", *c.eisclStatus}})});
        PrmRemote out;
        // Emptied first, so the two expressions counted below were put there by the wait.
        out.scaleExprs.clear();
        EXPECT_EQ(WaitForRemoteUnit(nullptr, &out, nullptr), serial);
        EXPECT_EQ(out.inputType, 164);
        EXPECT_EQ(out.versionTexts[0], L"0123");
        ASSERT_EQ(out.scaleExprs.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(out.scaleExprs[i].unit, c.units[i]);
    }
    EXPECT_TRUE(Shown().empty());
}

// The counterpart of the case above: with the status kRelayRefused the wait gives the unit up,
// returns 0 and leaves the caller's record as it was.
TEST_F(RemoteUnitWaitE2e, AKVX848WhoseScaleExpressionsCannotBeReadIsRefused) {
    const std::uint32_t serial = MakeSerial('a', false, 0x0009);
    Placed placed(kBase, NQKVX844_PID_BASE_UNIT,
                  Remote(serial, PlacedUnitBlock(serial, "TC", 3, 164)));
    placed.unit.setReply("EISCL", {.params = Params({{"STATUS", nqsim::kRelayRefused}})});
    PrmRemote out;
    out.name = L"KEPT";
    unsigned base = 0;
    EXPECT_EQ(WaitForRemoteUnit(L"題", &out, &base), 0u);
    EXPECT_EQ(out.name, L"KEPT");
    EXPECT_EQ(base, 0u);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    // The program's own caption appears here, although the caller passed another one.
    EXPECT_EQ(shown[0].caption, L"KVX-844DC 設定ユーティリティ");
    // The serial named is the base unit's, not the placed unit's, because it is the base unit that
    // needs the update.
    EXPECT_EQ(shown[0].text,
              L"KVX-844C (シリアル番号 = 009A0101) はKVX-848のスケール設定を中継できません。\n"
              L"KVX-844Cのファームウェアを更新して下さい。");
}

TEST_F(RemoteUnitWaitE2e, ABluetoothUnitGivesItsDeviceNameAndBluetoothSwitch) {
    const std::uint32_t serial = MakeSerial('A', false, 0x000A);
    // The third advertising byte decides: 0x00 gives 1 and 0x06 gives 0. With only two bytes there
    // is nothing to read and the switch counts as off.
    const struct {
        Bytes advertising;
        int enable;
    } cases[] = {
        {{0x02, 0x01, 0x00}, 1}, {{0x02, 0x01, 0x06}, 0}, {{0x02, 0x01}, 0},  // too short to tell
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.advertising.size());
        Placed placed(kBase, NQKVX844_PID_BASE_UNIT,
                      Remote(serial, PlacedUnitBlock(serial, "x", 2)));
        nqsim::BluetoothUnitState unit;
        unit.deviceName = "温度センサ";
        unit.advertising = c.advertising;
        nqsim::WaitsRemoteUnit bluetooth(placed.unit,
                                         {.firmwareFrame = kFirmware, .bluetooth = unit});
        PrmRemote out;
        EXPECT_EQ(WaitForRemoteUnit(nullptr, &out, nullptr), serial);
        // The block carries the name "x"; the device name from the Bluetooth query takes
        // precedence over it.
        EXPECT_EQ(out.name, L"温度センサ");
        EXPECT_EQ(out.bluetoothEnable, c.enable);
        EXPECT_EQ(out.versionTexts[0], L"0123");
    }
}

TEST_F(RemoteUnitWaitE2e, AFailedBluetoothQueryIsReportedAtEveryPoll) {
    const std::uint32_t serial = MakeSerial('B', false, 0x000B);
    Placed placed(kBase, NQKVX844_PID_BASE_UNIT, Remote(serial, PlacedUnitBlock(serial, "x", 2)));
    // The firmware query is relayed; the device-name query finds no Bluetooth unit behind it.
    nqsim::WaitsRemoteUnit noBluetooth(placed.unit, {.firmwareFrame = kFirmware});
    // This is the only thing that ends the wait, so it can finish only if the failure is reported
    // a second time. CancelRequested keeps a later tick from cancelling twice.
    host_->onTick = [&](WaitUnit_Dlg& dlg, int) {
        if (messages_->shown().size() >= 2 && !dlg.CancelRequested()) dlg.OnCancel();
    };
    PrmRemote out;
    out.name = L"KEPT";
    EXPECT_EQ(WaitForRemoteUnit(L"題", &out, nullptr), 0u);
    EXPECT_EQ(out.name, L"KEPT");
    const auto shown = Shown();
    // At least two, not exactly two: another poll may report before the cancel takes hold.
    ASSERT_GE(shown.size(), 2u);
    for (const auto& m : shown) {
        EXPECT_EQ(m.caption, L"");
        EXPECT_EQ(m.text, L"通信エラー\n( EISOH = 50002 )");
        // Each message has to be shown on the thread that called the wait, even when the failing
        // poll ran on a worker.
        EXPECT_EQ(m.thread, std::this_thread::get_id());
    }
}

// Here the refusal names the unit itself: 'Q' is 0x51, doubled 0xA2, plus the variant flag 0xA3,
// so the text shows 00A3000C.
TEST_F(RemoteUnitWaitE2e, AModelThisSystemCannotHandleIsNamedAndRefused) {
    const std::uint32_t serial = MakeSerial('Q', true, 0x000C);
    Placed placed(kBase, NQKVX844_PID_BASE_UNIT, Remote(serial, PlacedUnitBlock(serial, "x", 2)));
    // A 'Q' with the variant flag is a Bluetooth model: its device name is read too.
    nqsim::WaitsRemoteUnit bluetooth(
        placed.unit, {.firmwareFrame = kFirmware, .bluetooth = nqsim::BluetoothUnitState{}});
    PrmRemote out;
    EXPECT_EQ(WaitForRemoteUnit(L"題", &out, nullptr), 0u);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"題");
    EXPECT_EQ(shown[0].text,
              L"この子機はKVX-844DCに対応していません。\n子機のシリアル番号 = 00A3000C");
}

TEST_F(RemoteUnitWaitE2e, AKVX832OnItsOwnCableGivesItsTableAndVersions) {
    nqsim::LoggerDevice logger;  // serial 0x00C01234, a KVX-832
    PrmRemote out;
    // A value no wait would give, to show that a logger on its own cable leaves the base serial
    // untouched.
    unsigned base = 77;
    EXPECT_EQ(WaitForRemoteUnit(nullptr, &out, &base), logger.serial());
    EXPECT_EQ(base, 77u);  // not found on a base unit
    EXPECT_EQ(out.serial, logger.serial());
    EXPECT_EQ(out.name, L"KVX-832");
    EXPECT_EQ(out.recordingInterval, 600);
    // The library gives versions 0, 2, 1, 3 in this order; the texts keep it.
    EXPECT_EQ(out.versionTexts[0], L"Ver.01.02");
    EXPECT_EQ(out.versionTexts[1], L"Ver.02.02");
    EXPECT_EQ(out.versionTexts[2], L"Ver.02.01");
    EXPECT_EQ(out.versionTexts[3], L"0203");
}

// The first logger never gives its versions, so the wait goes on until the cancel. A wait that
// moved on to the second would return that one's serial instead of 0.
TEST_F(RemoteUnitWaitE2e, OnlyTheFirstKVX832ListedIsConsidered) {
    nqsim::LoggerDevice first({.serial = 0x00C00001});
    nqsim::LoggerDevice second({.serial = 0x00C00002});
    // The test relies on the order of the port numbers: first must be the one listed first.
    ASSERT_LT(first.comNumber(), second.comNumber());
    first.setRefused(0x35);  // its version records
    CancelAt(2);
    EXPECT_EQ(WaitForRemoteUnit(nullptr, nullptr, nullptr), 0u);
    // Other requests to the second logger are allowed; only its version records must not be asked
    // for.
    for (const auto& r : second.requests()) EXPECT_NE(r.message.command, 0x35);
}

TEST_F(RemoteUnitWaitE2e, AKVX835GivesItsPressureAndCalibration) {
    const std::uint32_t serial = MakeSerial('b', false, 0x0835);
    nqsim::LoggerDevice logger({.serial = serial, .model = nqsim::LoggerModel::Kvx835});
    PrmRemote out;
    EXPECT_EQ(WaitForRemoteUnit(nullptr, &out, nullptr), serial);
    int hPa = 0;
    // The expected pressure is read from the same simulated logger through the library, so the
    // test does not depend on the simulator's default value.
    ASSERT_EQ(NqKVX835Com_GetAirPressureSetting(serial, &hPa), 0);
    EXPECT_EQ(out.atmosphericPressure, hPa);
    EXPECT_EQ(out.autoCalibration, 1);
    EXPECT_EQ(out.versionTexts[0], L"Ver.01.02");
}

TEST_F(RemoteUnitWaitE2e, AKVX835WithoutPowerForItsSensorIsRefused) {
    const std::uint32_t serial = MakeSerial('b', false, 0x0835);
    nqsim::LoggerDevice logger({.serial = serial, .model = nqsim::LoggerModel::Kvx835});
    logger.setRefused(0xA6);  // the sensor request: the logger's library answers -8
    // The record pointer may be null; the refusal is still shown, under the caller's caption.
    EXPECT_EQ(WaitForRemoteUnit(L"題", nullptr, nullptr), 0u);
    const auto shown = Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"題");
    EXPECT_EQ(shown[0].text, L"KVX-835にACアダプタを接続するか電池を入れて下さい。");
}

}  // namespace
