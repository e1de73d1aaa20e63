// The KVX-848 input-module dialogs against a simulated collector with the unit placed on it:
// each module kind is found by the wait, registered through its dialog and changed again, the
// strategy talking to the simulated devices through the real link library and command runner.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "NqKVX844Comm/NqKVX844Comm.h"
#include "app/AppStartup.h"
#include "dialogs/DlgRemoteKVX848.h"
#include "dialogs/UnitConnection.h"
#include "dialogs/WaitForDataCollector.h"
#include "dialogs/tests/RemoteSettingsTestKit.h"
#include "dialogs/tests/e2e/WaitsE2e.h"
#include "nq/bytes.h"
#include "nq/codepage.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/Kvx848Module.h"
#include "nqsim/ParamUnit.h"
#include "nqsim/VerifiedRemote.h"
#include "nqsim/WirelessRelay.h"
#include "params/PrmBaseRegInfo.h"

namespace {

using norvaq::serial::MakeSerial;
using nqsim::Kvx848Module;
using Bytes = std::vector<std::uint8_t>;

// The model character doubled, plus the variant flag, fills the third byte of a serial and the
// number the low half: ')' is 0x29, so this is 0x00521234.
const std::uint32_t kCollector = MakeSerial(')', false, 0x1234);

// A default PrmBase run through the program's own codec, so the simulated collector starts with no
// remote units in the form the program reads back. EXPECT is used because gtest's fatal ASSERT
// cannot return from a function that yields a value.
Bytes EmptyRegistration() {
    Bytes out;
    PrmBaseRegInfo codec;
    EXPECT_EQ(codec.Build(PrmBase(), &out), 0);
    return out;
}

// The collector with a KVX-848 lying on it; its block answers the relay and the radio alike.
struct Sim {
    // The member initialisers run in declaration order, so unit exists before params and relay
    // attach to it. The placed remote and the VerifiedRemote start from the same block; what a
    // dialog writes is read back from remote->block().
    Sim(std::uint32_t serial, Kvx848Module module)
        : unit({.serial = kCollector, .productId = NQKVX844_PID_COLLECTOR}),
          params(unit, {.groups = {{"UINF", Params({{"NAME", "COLL"}, {"UNITS", "0"}})}},
                        .registration = EmptyRegistration()}),
          relay(unit) {
        const Bytes block = nqsim::Kvx848ModuleBlock(serial, module);
        relay.placeRemote({.serial = serial, .block = block, .tunnelReply = kPlacedFirmware});
        remote = std::make_unique<nqsim::VerifiedRemote>(
            unit, nqsim::VerifiedRemoteOptions{.block = block});
    }
    nqsim::BaseUnit unit;
    nqsim::ParamUnit params;
    nqsim::WirelessRelay relay;
    // Declared last and so destroyed first, while the unit it was built on still exists.
    std::unique_ptr<nqsim::VerifiedRemote> remote;
};

// Open() puts a dialog on view_ and base_, the test edits properties through view_, and OnApply()
// writes to the simulated unit, to the collector's registration and to base_. Tests compare these
// three places, so a dialog that updates only its own record fails.
class Kvx848DialogsE2e : public WaitsE2e {
  protected:
    // The member initialisers have already pointed XDG_DOCUMENTS_DIR and TMPDIR at temporary
    // folders when this body runs. The cache has to be reset before GetSettingsFolder() is asked,
    // or a folder remembered from an earlier test could be created and used instead.
    Kvx848DialogsE2e() {
        ResetDataFolderCache();
        CreateFolderTree(nq::codepage::wideToUtf8(GetSettingsFolder()));
        usb_.serial = static_cast<int>(kCollector);
    }
    // Runs before the members are destroyed, so no later test starts with a remembered path into
    // this test's temporary folder.
    ~Kvx848DialogsE2e() override { ResetDataFolderCache(); }

    // Opens the factory's dialog with its real strategy, as the remote-units page does.
    std::shared_ptr<DlgRemoteSettings> Open(const PrmRemote& record, int mode) {
        // A fresh view for each dialog: a title or result left by the one before would let the
        // next checks pass wrongly.
        view_ = FakeView();
        auto dialog = CreateRemoteUnitDialog(record);
        // A record without a dialog and a dialog that refuses to open both come back as null, so
        // callers assert the pointer before they touch view_.
        if (!dialog) return nullptr;
        dialog->SetPrmBase(base_);
        // The dialog gets its own copy of the record, while base_ is shared. A change seen in
        // base_->remoteUnits therefore came through OnApply and not through an alias of the record
        // passed in.
        dialog->SetPrmRemote(std::make_shared<PrmRemote>(record));
        dialog->connectionInfo = norvaq::com::ConnectionInfo(usb_);
        dialog->mode = mode;
        if (!dialog->OnInitDialog(view_)) return nullptr;
        return dialog;
    }
    // Also serves as the failure text of the OnApply assertions, where the last message shown
    // tells why the dialog refused.
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        for (const auto& m : Shown()) texts.push_back(m.text);
        return texts;
    }

    // Each folder is declared before the variable that takes its path; the other order would read
    // path() from an object not yet constructed.
    nq::testing::ScopedTempDir docs_{"kvx848"};
    nq::testing::ScopedEnv docsEnv_{"XDG_DOCUMENTS_DIR", docs_.path()};
    nq::testing::ScopedTempDir temp_{"kvx848-tmp"};
    nq::testing::ScopedEnv tempEnv_{"TMPDIR", temp_.path()};
    norvaq::com::UsbConnection usb_;
    std::shared_ptr<PrmBase> base_ = std::make_shared<PrmBase>();
    FakeView view_;
};

TEST_F(Kvx848DialogsE2e, EachModuleIsRegisteredAndChangedThroughItsDialog) {
    // Each row gives the setting's byte after registration and again after the change. The 4-20 mA
    // row has the same value twice because the switch below changes nothing for it; there only the
    // recording interval moves.
    const struct {
        const char* name;
        Kvx848Module module;
        // Goes into the serial: with number 0x0048 the noise unit is 0x00C30048 and the other
        // kinds are 0x00C20048.
        bool variant;
        std::wstring caption;
        std::size_t at;  // a byte of the unit's block the module's setting lands in
        int registered, changed;
    } cases[] = {
        {"thermocouple", Kvx848Module::Thermocouple, false, L"熱電対", 16, 0, 4},
        {"Pt", Kvx848Module::Pt, false, L"Pt100/Pt1000", 16, 0, 2},
        {"4-20 mA", Kvx848Module::Current, false, L"4-20mA", 41, 0x0A, 0x0A},
        {"voltage", Kvx848Module::Voltage, false, L"電圧", 16, 10, 3},
        {"pulse", Kvx848Module::Pulse, false, L"パルス", 42, 78, 77},
        {"noise", Kvx848Module::Noise, true, L"騒音振動(L5, L10)", 27, 0x02, 0x04},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t serial = MakeSerial('a', c.variant, 0x0048);
        // Built anew for each row and gone at its end, so the next wait finds one collector with
        // one unit on it.
        Sim sim(serial, c.module);
        // Also refills base_, shared by all rows, from the empty registration. Without it the
        // noise row, whose serial differs, would find the previous row's unit still listed and the
        // count of one below would fail.
        ASSERT_EQ(WaitForDataCollector(nullptr, kCollector, base_.get()), kCollector);
        // A new recorder for each row keeps Texts() to this row's messages. Both the member and
        // the installed presenter must be replaced, since Shown() reads the member.
        messages_ = std::make_shared<RecordingPresenter>();
        SetMessagePresenter(messages_);

        // The wait finds the unit as its module shows it; the dialog is that module's.
        PrmRemote found;
        ASSERT_EQ(WaitForRemoteUnit(nullptr, &found, nullptr), serial);
        auto dialog = Open(found, 0);
        ASSERT_TRUE(dialog);
        // The leading space makes the caption count only as a separate last word of the title.
        const std::wstring word = L" " + c.caption;
        EXPECT_EQ(view_.title.substr(view_.title.size() - word.size()), word);
        ASSERT_TRUE(dialog->OnApply()) << (Texts().empty() ? L"" : Texts().back());
        EXPECT_EQ(view_.result, kRemoteSettingsOk);
        EXPECT_TRUE(Texts().empty());
        EXPECT_EQ(sim.remote->block()[c.at], c.registered);
        ASSERT_EQ(base_->remoteUnits.size(), 1u);
        // Decoded from the bytes the simulated collector now holds, not from base_, so it shows
        // that the registration really was sent.
        PrmBase collector;
        ASSERT_EQ(collector.LoadRegistration(sim.params.registration()), 0);
        ASSERT_EQ(collector.remoteUnits.size(), 1u);
        // The unit's block has one byte for the input type, so only the low byte of the module
        // value can come back.
        EXPECT_EQ(collector.remoteUnits[0].inputType, static_cast<int>(c.module) & 0xFF);

        // A change of the module's own setting goes to the unit on the collector.
        dialog = Open(base_->remoteUnits[0], 1);
        ASSERT_TRUE(dialog);
        // The value given to a property is not the byte the unit receives: 2 at property 2734 ends
        // up as 4 in byte 16 for the thermocouple, and 1 at 2752 as 77 in byte 42 for pulse.
        switch (c.module) {
            case Kvx848Module::Thermocouple:
                view_.Find(2734)->SetValue(PropValue::Int(2));  // T
                break;
            case Kvx848Module::Pt:
                view_.Find(2734)->SetValue(PropValue::Int(1));  // Pt1000
                break;
            case Kvx848Module::Voltage:
                view_.Find(2789)->SetValue(PropValue::Int(1));  // mV
                break;
            case Kvx848Module::Pulse:
                view_.Find(2752)->SetValue(PropValue::Int(1));  // falling edges
                break;
            case Kvx848Module::Noise:
                view_.Find(2925)->SetValue(PropValue::Int(4));  // 0.1 s
                // The only setting here whose change is announced to the dialog by hand; the
                // others are picked up by OnApply from the property's value.
                dialog->OnPropertyChanged(view_.Find(2925));
                break;
            default:
                break;
        }
        view_.Find(2316)->SetValue(PropValue::Int(300));
        ASSERT_TRUE(dialog->OnApply()) << (Texts().empty() ? L"" : Texts().back());
        EXPECT_TRUE(Texts().empty());
        // The interval is the block's first two bytes, low byte first: 300 is 0x012C, stored as 2C
        // 01.
        EXPECT_EQ(nq::le::get16(sim.remote->block(), 0), 300);
        EXPECT_EQ(sim.remote->block()[c.at], c.changed);
        EXPECT_EQ(base_->remoteUnits.at(0).recordingInterval, 300);
        // Loaded again because collector still holds what was registered before the change.
        ASSERT_EQ(collector.LoadRegistration(sim.params.registration()), 0);
        EXPECT_EQ(collector.remoteUnits.at(0).recordingInterval, 300);
    }
}

TEST_F(Kvx848DialogsE2e, AVoltageModulesNewScaleExpressionGoesToThePlacedUnitAfterTheQuestion) {
    const std::uint32_t serial = MakeSerial('a', false, 0x0050);
    Sim sim(serial, Kvx848Module::Voltage);
    ASSERT_EQ(WaitForDataCollector(nullptr, kCollector, base_.get()), kCollector);
    PrmRemote found;
    ASSERT_EQ(WaitForRemoteUnit(nullptr, &found, nullptr), serial);
    auto dialog = Open(found, 0);
    ASSERT_TRUE(dialog && dialog->OnApply());
    // Replaced only after the registration, so that the comparison below sees just the messages of
    // the change.
    messages_ = std::make_shared<RecordingPresenter>();  // answers "はい"
    SetMessagePresenter(messages_);

    dialog = Open(base_->remoteUnits.at(0), 1);
    ASSERT_TRUE(dialog);
    ScaleExpr expr = KpaExpression();
    // Guards the test data: an expression not marked as set would make the rest of the test say
    // nothing about sending one.
    ASSERT_EQ(expr.set, 1);
    auto* item = dynamic_cast<PGPScaleExpr*>(view_.Find(2729));
    ASSERT_TRUE(item);
    item->SetScaleExpr(expr);
    // SetScaleExpr alters only the property; the dialog learns of the new expression through this
    // call.
    dialog->OnPropertyChanged(item);
    // Drops the requests of the waits and the registration, so that names.front() below is the
    // first request of this OnApply.
    sim.unit.clearRequests();
    ASSERT_TRUE(dialog->OnApply()) << (Texts().empty() ? L"" : Texts().back());
    EXPECT_EQ(Texts(),
              std::vector<std::wstring>{L"スケール変換式は、光通信で変更します。\n"
                                        L"設定を変更する子機と光通信できるようにして下さい。"});
    // The direct road: the placed unit's serial first, then its block and its expression text.
    std::vector<std::string> names;
    for (const auto& r : sim.unit.requests()) names.push_back(r.name);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "EISER");
    EXPECT_NE(std::find(names.begin(), names.end(), "EISCL"), names.end());
    // EWSTW among the requests would mean that the change did not keep to the direct road.
    EXPECT_EQ(std::find(names.begin(), names.end(), "EWSTW"), names.end());
    const Bytes scale = sim.relay.remote()->scale;
    const std::string text(scale.begin(), scale.end());
    // Only the text up to the first NUL counts, as the unit's scale area may be longer than the
    // expression. Without a NUL, find gives npos and substr keeps the whole text.
    EXPECT_EQ(text.substr(0, text.find('\0')),
              std::string(dialog->GetPrmRemote()->scaleExprs.at(0).ToUnitText()));
    EXPECT_NE(text.find("kPa"), std::string::npos);
    EXPECT_EQ(base_->remoteUnits.at(0).scaleExprs.at(0).unit, L"kPa");
}

}  // namespace
