// The Bluetooth pre-registration against a simulated collector with a KVX848B placed on it:
// the cable choice, and a mode change that fails at its first command.
#include <map>
#include <optional>

#include "NqKVX844Comm/NqKVX844Comm.h"
#include "SerialNumber/SerialNumber.h"
#include "dialogs/DlgPreregisterKVX848B.h"
#include "dialogs/tests/e2e/WaitsE2e.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/WirelessRelay.h"

namespace {

using norvaq::serial::MakeSerial;

const std::uint32_t kCollector = MakeSerial(')', false, 0x1234);
// The variant flag makes this 0x00C30048; without it the same model and number would be
// 0x00C20048.
const std::uint32_t kUnit = MakeSerial('a', true, 0x0048);

// Records what the dialog does to its controls and with which result it ends, so that OnOK can be
// run without a window.
class FakePreregisterView : public PreregisterView {
  public:
    void EnableControl(int id, bool enable) override {
        enabled[id] = enable;
        // Counts only the calls that disable. The map keeps just the last state, which cannot show
        // that a control was off for a while and came back.
        if (!enable) ++disables;
    }
    bool IsControlEnabled(int id) const override {
        auto it = enabled.find(id);
        // A control the dialog has not touched counts as enabled.
        return it == enabled.end() || it->second;
    }
    void EndDialog(int r) override { result = r; }
    std::map<int, bool> enabled;
    int disables = 0;
    // Empty until EndDialog is called, which tells a dialog still open from one ended with any
    // result.
    std::optional<int> result;
};

class PreregisterE2e : public WaitsE2e {
  protected:
    // The base class is constructed first, so its settings store is in place when the unit
    // registers its port. relay_ needs unit_ and must stay below it.
    nqsim::BaseUnit unit_{{.serial = kCollector, .productId = NQKVX844_PID_COLLECTOR}};
    nqsim::WirelessRelay relay_{unit_};
    PrmRemote record_;
    DlgPreregisterKVX848B dialog_;
    FakePreregisterView view_;
};

// Leaves the dialog at its default choice with no unit placed: the hint has to come without a
// single request to the base unit.
TEST_F(PreregisterE2e, AnotherCableEndsTheRegistrationWithTheSensorHint) {
    dialog_.remote = &record_;
    dialog_.caption = L"子機設定";
    EXPECT_EQ(dialog_.choice, kPreregisterOther);
    dialog_.OnOK(view_);
    EXPECT_EQ(view_.result, kRemoteSettingsCancelled);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, L"センサを接続してから子機登録して下さい。");
    EXPECT_TRUE(unit_.requests().empty());
    // Five disabling calls together with five enabled controls at the end show that the whole set
    // was locked during OnOK and released again.
    EXPECT_EQ(view_.disables, 5);
    for (int id : {kPreregisterOk, kPreregisterCancel, kPreregisterPulse, kPreregisterNoise,
                   kPreregisterOther})
        EXPECT_TRUE(view_.IsControlEnabled(id)) << id;
}

TEST_F(PreregisterE2e, AFailedModeChangeSendsNothingMoreAndKeepsTheDialogOpen) {
    relay_.placeRemote({.serial = kUnit, .block = PlacedUnitBlock(kUnit, "BLE", 1, 160)});
    // A fixed answer takes the place of the relay's own, so the first command of the mode change
    // fails although the unit is placed properly.
    unit_.setReply("EISCL", {.params = Params({{"STATUS", "0005/0002"}})});
    record_.serial = kUnit;
    record_.inputType = 160;
    dialog_.remote = &record_;
    dialog_.caption = L"子機設定";
    dialog_.choice = kPreregisterNoise;
    dialog_.OnOK(view_);
    // No result means EndDialog was not called: the user stays in the dialog and can try again.
    EXPECT_FALSE(view_.result);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].caption, L"子機設定");
    EXPECT_NE(Shown()[0].text.find(L"EISCL"), std::wstring::npos);
    // Looks through the whole list, so neither command may appear at any point, before or after
    // the failure.
    for (const auto& r : unit_.requests()) {
        EXPECT_NE(r.name, "EISOH");
        EXPECT_NE(r.name, "EISET");
    }
    // No block came back: the record stays as it was.
    EXPECT_EQ(record_.inputType, 160);
    EXPECT_TRUE(view_.IsControlEnabled(kPreregisterOk));
}

}  // namespace
