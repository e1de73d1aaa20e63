// The wait for a repeater against simulated base units on USB, through the real link library
// and command runner.
#include <string>
#include <vector>

#include "NqKVX844Comm/NqKVX844Comm.h"
#include "SerialNumber/SerialNumber.h"
#include "dialogs/UnitConnection.h"
#include "dialogs/tests/e2e/WaitsE2e.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/ParamUnit.h"
#include "nqsim/WaitsRepeater.h"
#include "nqsim/WirelessRelay.h"

namespace {

using norvaq::serial::MakeSerial;

const std::uint32_t kCollector = MakeSerial(')', false, 0x1234);

// Repeats in a row count once, so polling the same request again does not matter: RUINF, RUINF,
// RRUST becomes RUINF, RRUST. A name that returns after another one is listed again, which keeps
// the order checkable.
std::vector<std::string> Names(const nqsim::TFrameUnit& unit) {
    std::vector<std::string> names;
    for (const auto& r : unit.requests())
        if (names.empty() || names.back() != r.name) names.push_back(r.name);
    return names;
}

// A collector: its parameter set only.
struct SimCollector {
    // Has no repeater settings, as no relay is attached, and the collector's product id; a
    // repeater wait has to pass it over.
    SimCollector()
        : unit({.serial = kCollector, .productId = NQKVX844_PID_COLLECTOR}), params(unit) {}
    nqsim::BaseUnit unit;
    nqsim::ParamUnit params;
};

class RepeaterWaitE2e : public WaitsE2e {};

// A repeater: a base unit on USB with its unit information, repeater settings and status.
struct SimRepeater {
    // The repeater settings belong to the relay, the versions and battery to the parameter unit,
    // so one record is put together from several answers. unit is declared first because both
    // others attach to it.
    SimRepeater(std::uint32_t serial, std::uint16_t productId)
        : unit({.serial = serial, .productId = productId}),
          params(unit,
                 {.groups = {{"UINF", Params({{"FWV", "1.10"}, {"RFV", "2.20"}})}}, .battery = 3}),
          relay(unit) {
        relay.setRepeater({.num = 4, .ch = 9, .band = 5});
    }
    nqsim::BaseUnit unit;
    nqsim::ParamUnit params;
    nqsim::WirelessRelay relay;
};

// Each expected value is set to a different number in the simulator, so fields mixed up with each
// other are noticed.
TEST_F(RepeaterWaitE2e, ARepeaterRecordIsReadFromItsAnswers) {
    const std::uint32_t serial = MakeSerial('M', false, 0x0042);
    SimRepeater repeater(serial, NQKVX844_PID_BASE_UNIT);
    PrmRepeater out;
    out.route = 3;  // not read: keeps the default of a new record
    // Serial 0 accepts whichever repeater is connected; the Bluetooth test below asks for a
    // particular one.
    EXPECT_EQ(WaitForRepeater(nullptr, 0, &out), serial);
    EXPECT_EQ(out.serial, serial);
    EXPECT_EQ(out.firmwareText, L"1.10");
    EXPECT_EQ(out.radioFirmwareText, L"2.20");
    EXPECT_EQ(out.number, 4);
    EXPECT_EQ(out.ident.channel, 9);
    EXPECT_EQ(out.ident.band, 5);
    EXPECT_EQ(out.battery, 3);
    // This model gets no Bluetooth query, as the request list shows, so the switch stays 0.
    EXPECT_EQ(out.bluetoothEnable, 0);
    // The 3 set before the wait is gone: the record is replaced as a whole, not filled field by
    // field over the old one.
    EXPECT_EQ(out.route, 0);
    EXPECT_EQ(Names(repeater.unit), (std::vector<std::string>{"RUINF", "RRUST", "EBSTS"}));
}

TEST_F(RepeaterWaitE2e, ABluetoothRepeaterAlsoReportsItsBluetoothSwitch) {
    const std::uint32_t serial = MakeSerial('+', false, 0x0043);
    SimRepeater repeater(serial, NQKVX844_PID_BASE_PLUS);
    // Battery 9 here against 3 in the status, so the check below can tell which of the two answers
    // was used.
    nqsim::WaitsRepeater bluetooth(repeater.unit, {.battery = 9, .enabled = true});
    PrmRepeater out;
    EXPECT_EQ(WaitForRepeater(nullptr, serial, &out), serial);
    EXPECT_EQ(out.bluetoothEnable, 1);
    EXPECT_EQ(out.battery, 3);  // from the status, not the Bluetooth settings
    // The same three requests as for a plain repeater, with the Bluetooth settings asked for last.
    EXPECT_EQ(Names(repeater.unit), (std::vector<std::string>{"RUINF", "RRUST", "EBSTS", "RBLEP"}));
}

TEST_F(RepeaterWaitE2e, ACollectorIsNoRepeater) {
    SimCollector collector;
    // Nothing suitable will ever turn up, so without this cancel the wait would not end.
    CancelAt(2);
    PrmRepeater out;
    EXPECT_EQ(WaitForRepeater(L"題", 0, &out), 0u);
    EXPECT_EQ(out.serial, 0u);
    EXPECT_EQ(host_->last.messages.back(), L"中継機をUSB接続して下さい。");
    // The collector is passed over in silence: the window goes on asking for a repeater and no
    // error is shown.
    EXPECT_TRUE(Shown().empty());
}

}  // namespace
