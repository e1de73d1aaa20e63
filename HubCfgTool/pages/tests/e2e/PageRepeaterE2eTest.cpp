// The repeater dialog and the repeaters page against a simulated collector and repeaters: the
// proposed repeater number, a registration (plain and Bluetooth) written to the repeater and the
// collector, the properties sending nothing, and deletes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "NqKVX844Comm/NqKVX844Comm.h"
#include "SerialNumber/SerialNumber.h"
#include "app/AppStartup.h"
#include "app/SheetSettings.h"
#include "dialogs/DlgRepeater844DC.h"
#include "dialogs/WaitForDataCollector.h"
#include "dialogs/tests/RemoteSettingsTestKit.h"
#include "dialogs/tests/e2e/WaitsE2e.h"
#include "grid/PUPGPNumber.h"
#include "nq/codepage.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/ParamUnit.h"
#include "nqsim/RelayRepeaterUnit.h"
#include "nqsim/WaitsRepeater.h"
#include "nqsim/WirelessRelay.h"
#include "pages/PageRepeater844DC.h"
#include "params/PrmBase.h"
#include "params/PrmBaseRegInfo.h"

namespace {

using norvaq::serial::MakeSerial;
using Bytes = std::vector<std::uint8_t>;

// One serial serves both the simulated collector and the sheet's USB connection. StartCollector
// also expects WaitForDataCollector to return it, so all three must agree.
const std::uint32_t kCollector = MakeSerial(')', false, 0x1234);

// Runs the dialog on a stand-in window and lets the test act on it.
class ScriptedHost : public RemoteSettingsHost {
  public:
    // Plays a whole modal run in one call: the run is counted, the dialog initialised, then `act`
    // does what a user would. A dialog that refuses to initialise still counts in `runs` but
    // leaves `last` as it was. When the dialog has set no result, the run ends as cancelled.
    int RunModal(DlgRemoteSettings& dialog) override {
        ++runs;
        FakeView view;
        if (!dialog.OnInitDialog(view)) return kRemoteSettingsCancelled;
        if (act) act(dialog, view);
        // `view` ends with this call, so the parts the tests look at afterwards are copied;
        // anything else in it must be checked inside `act`.
        last = std::make_unique<FakeView>();
        last->title = view.title;
        last->shown = view.shown;
        last->enabled = view.enabled;
        last->texts = view.texts;
        return view.result.value_or(kRemoteSettingsCancelled);
    }
    std::function<void(DlgRemoteSettings&, FakeView&)> act;
    std::unique_ptr<FakeView> last;
    int runs = 0;
};

class FakeList : public RepeatersPageView {
  public:
    // Rebuilds the rows in the set's order and leaves `selected` alone, so a selection changes
    // only through SelectRow and may outlive its row.
    void FillList(const PrmBase& b) override {
        rows.clear();
        for (const auto& r : b.repeaters) rows.push_back(r.serial);
    }
    int RowCount() const override { return static_cast<int>(rows.size()); }
    std::vector<std::uint32_t> SelectedSerials() const override { return selected; }
    void SelectRow(std::uint32_t s) override { selected = {s}; }
    void EnableButton(int id, bool e) override { enabled[id] = e; }
    // A button the page has never switched counts as enabled.
    bool IsButtonEnabled(int id) const override {
        auto it = enabled.find(id);
        return it == enabled.end() || it->second;
    }
    void SetListBusy(int b) override { busy = b; }
    int ListBusy() const override { return busy; }
    void SetDescription(const std::wstring&, const std::wstring&) override {}
    void SaveColumns() override {}
    void LoadColumns() override {}
    std::vector<std::uint32_t> rows, selected;
    std::map<int, bool> enabled;
    int busy = 0;
};

// Group ID and channel are the same for every record, so repeaters given the same group name also
// agree on these. An empty name with number 0 stands for a repeater not yet placed in a group.
PrmRepeater Repeater(std::uint32_t serial, const std::wstring& group, int number) {
    PrmRepeater r;
    r.serial = serial;
    r.ident.groupId = {7, 7};
    r.ident.name = group;
    r.ident.channel = 4;
    r.number = static_cast<std::uint8_t>(number);
    return r;
}

// EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns a
// value; after a failed Build the bytes are still returned.
Bytes RegistrationOf(const PrmBase& p) {
    Bytes out;
    PrmBaseRegInfo codec;
    EXPECT_EQ(codec.Build(p, &out), 0);
    return out;
}

class PageRepeaterE2e : public WaitsE2e {
  protected:
    // Members are constructed before this body runs, so XDG_DOCUMENTS_DIR already names the
    // temporary folder when the cache is reset and the settings folders are created.
    PageRepeaterE2e() {
        ResetDataFolderCache();
        CreateFolderTree(nq::codepage::wideToUtf8(GetSettingsFolder()));
        previousHost_ = SetRemoteSettingsHost(dialogs_);
        page_ = std::make_shared<PageRepeater844DC>();
        page_->SetView(&list_);
        sheet_.AddPage(page_);
        norvaq::com::UsbConnection usb;
        usb.serial = static_cast<int>(kCollector);
        sheet_.connection = norvaq::com::ConnectionInfo(usb);
    }
    // Runs before any member is destroyed. `list_` is declared last and goes first, while `page_`
    // and `sheet_` still exist, so the page has to let go of it here.
    ~PageRepeaterE2e() override {
        page_->SetView(nullptr);
        SetRemoteSettingsHost(previousHost_);
        ResetDataFolderCache();
    }
    // The collector holding `registered`, read as the program reads it at start.
    void StartCollector(const PrmBase& registered) {
        // The unit must exist before the parameter set built on it, and `params_` is declared
        // after `collector_` so that it is destroyed first. Call this once per test: a second call
        // would replace the unit under the old `params_`.
        collector_.emplace(
            nqsim::BaseUnitOptions{.serial = kCollector, .productId = NQKVX844_PID_COLLECTOR});
        params_.emplace(*collector_,
                        nqsim::ParamUnitOptions{.registration = RegistrationOf(registered)});
        auto base = std::make_shared<PrmBase>();
        // A failed ASSERT leaves only this helper: the sheet then gets no set, and the calling
        // test goes on.
        ASSERT_EQ(WaitForDataCollector(nullptr, kCollector, base.get()), kCollector);
        sheet_.SetPrmBase(base);
    }
    // The messages in the order Shown() gives them, so back() is the latest. Taking front() or
    // back() needs at least one message.
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> t;
        for (const auto& m : Shown()) t.push_back(m.text);
        return t;
    }

    nq::testing::ScopedTempDir docs_{"repeaterpage"};
    nq::testing::ScopedEnv docsEnv_{"XDG_DOCUMENTS_DIR", docs_.path()};
    std::shared_ptr<ScriptedHost> dialogs_ = std::make_shared<ScriptedHost>();
    std::shared_ptr<RemoteSettingsHost> previousHost_;
    std::optional<nqsim::BaseUnit> collector_;
    std::optional<nqsim::ParamUnit> params_;
    SheetSettings sheet_;
    std::shared_ptr<PageRepeater844DC> page_;
    FakeList list_;
};

TEST_F(PageRepeaterE2e, ANewRepeaterTakesTheLowestFreeNumberUpToFifteen) {
    PrmBase base;
    // Numbers 1, 2 and 4 are taken in 1F, which leaves 3 as the lowest gap; 2F has no repeater and
    // starts at 1.
    for (int n : {1, 2, 4}) base.AddRepeater(Repeater(MakeSerial('M', false, n), L"1F", n));
    EXPECT_EQ(LowestFreeRepeaterNumber(base, L"1F"), 3);
    EXPECT_EQ(LowestFreeRepeaterNumber(base, L"2F"), 1);

    // A copy, so the repeaters added further down do not change `base`.
    auto shared = std::make_shared<PrmBase>(base);
    // The record comes without group or number; the constructor already fills in 1F and 3, before
    // OnInitDialog.
    DlgRepeater844DC dialog(sheet_.connection, shared, Repeater(MakeSerial('M', false, 9), L"", 0),
                            DlgRemoteSettings::kRegister);
    EXPECT_EQ(dialog.Record().ident.name, L"1F");
    EXPECT_EQ(dialog.Record().number, 3);
    FakeView view;
    ASSERT_TRUE(dialog.OnInitDialog(view));
    EXPECT_EQ(view.title, L"中継機登録 KVX-844C");
    EXPECT_TRUE(view.IsControlEnabled(kRemoteSettingsApply));
    EXPECT_EQ(dialog.numberItem->GetValue().AsInt(), 3);

    // Fifteen repeaters: no room for another.
    for (int n = 3; n <= 15; ++n)
        if (n != 4) shared->AddRepeater(Repeater(MakeSerial('M', false, 20 + n), L"1F", n));
    // A second dialog, because the number is proposed on construction and the first was built
    // while 3 was still free. The loop added 3 and 5 to 15 to the existing 1, 2 and 4.
    DlgRepeater844DC full(sheet_.connection, shared, Repeater(MakeSerial('M', false, 9), L"", 0),
                          DlgRemoteSettings::kRegister);
    FakeView fullView;
    ASSERT_TRUE(full.OnInitDialog(fullView));
    // With 1 to 15 taken the proposal is 16, one past the limit; it is shown as it is, and Apply
    // is disabled.
    EXPECT_EQ(full.numberItem->GetValue().AsInt(), 16);
    EXPECT_FALSE(fullView.IsControlEnabled(kRemoteSettingsApply));

    // A new group name makes channel and BAND editable; an existing one fixes them.
    PUPGPBase* group = fullView.Find(2343);
    ASSERT_NE(group, nullptr);
    group->SetValue(PropValue::Str(L"NEW"));
    full.OnPropertyChanged(group);
    EXPECT_FALSE(fullView.Find(2341)->readOnly);
    // No repeater belongs to NEW, so the number drops from 16 to 1 and Apply is available again.
    EXPECT_EQ(full.numberItem->GetValue().AsInt(), 1);
    EXPECT_TRUE(fullView.IsControlEnabled(kRemoteSettingsApply));
}

TEST_F(PageRepeaterE2e, ARepeaterIsRegisteredShownAndDeleted) {
    StartCollector(PrmBase());
    const std::uint32_t serial = MakeSerial('M', false, 0x0042);
    nqsim::BaseUnit repeater({.serial = serial, .productId = NQKVX844_PID_BASE_UNIT});
    nqsim::ParamUnit repeaterParams(repeater, {.battery = 3});
    nqsim::WirelessRelay relay(repeater);
    // Presses Apply inside RunModal, so OnRegister returns only after the whole registration has
    // run.
    dialogs_->act = [](DlgRemoteSettings& d, FakeView&) { d.OnApply(); };

    page_->OnRegister();
    ASSERT_EQ(Texts().back(), L"成功") << nq::codepage::wideToUtf8(Texts().back());
    EXPECT_EQ(Texts().front(), L"中継機を登録しますか？");
    const auto settings = relay.repeater();
    EXPECT_EQ(settings.num, 1);
    // The repeater answered RRUST with a BAND: it is sent BAND 0.
    bool sentBand = false;
    // Each WRUST overwrites the flag, so the last one sent decides.
    for (const auto& r : repeater.requests())
        if (r.name == "WRUST") sentBand = r.params.count("BAND") == 1;
    EXPECT_TRUE(sentBand);
    const auto base = sheet_.GetPrmBase();
    ASSERT_EQ(base->repeaters.size(), 1u);
    EXPECT_EQ(base->repeaters[0].serial, serial);
    EXPECT_EQ(list_.rows, std::vector<std::uint32_t>{serial});
    // The page selects the new row itself. The properties and delete steps below depend on that,
    // as the test never selects one.
    EXPECT_EQ(list_.selected, std::vector<std::uint32_t>{serial});
    // Decodes the bytes the simulated collector holds, which shows that the write arrived and not
    // just that the sheet's set changed.
    PrmBase written;
    ASSERT_EQ(written.LoadRegistration(params_->registration()), 0);
    ASSERT_EQ(written.repeaters.size(), 1u);

    // Registered already: refused before any dialog.
    const int runs = dialogs_->runs;
    page_->OnRegister();
    EXPECT_EQ(Texts().back(), L"親機に登録済みの中継機なので登録できません。");
    EXPECT_EQ(dialogs_->runs, runs);

    // Properties: nothing is sent, the list stays as it was.
    collector_->clearRequests();
    // Without clearing both logs, the registration's own requests would fail the empty checks
    // below.
    repeater.clearRequests();
    // With no action the dialog opens and closes again without a button being pressed.
    dialogs_->act = nullptr;
    page_->OnProperties();
    EXPECT_EQ(dialogs_->last->title, L"プロパティ KVX-844C");
    EXPECT_FALSE(dialogs_->last->shown.at(kRemoteSettingsApply));
    EXPECT_TRUE(collector_->requests().empty());
    EXPECT_TRUE(repeater.requests().empty());
    EXPECT_EQ(list_.selected, std::vector<std::uint32_t>{serial});

    // Delete.
    page_->OnDelete();
    EXPECT_EQ(Texts().back(), L"成功");
    EXPECT_TRUE(sheet_.GetPrmBase()->repeaters.empty());
    EXPECT_TRUE(list_.rows.empty());
    // The page must set the busy state back to 0 once the delete is done.
    EXPECT_EQ(list_.busy, 0);
}

TEST_F(PageRepeaterE2e, AFailedRegistrationStillShowsWhatTheCollectorReadBack) {
    StartCollector(PrmBase());
    const std::uint32_t serial = MakeSerial('M', false, 0x0044);
    nqsim::BaseUnit repeater({.serial = serial, .productId = NQKVX844_PID_BASE_UNIT});
    nqsim::ParamUnit repeaterParams(repeater, {.battery = 3});
    nqsim::WirelessRelay relay(repeater);
    // Fills the list from the still empty set, so a row seen later can only come from the refresh
    // after the dialog.
    page_->Reload();
    ASSERT_TRUE(list_.rows.empty());
    // The dialog's write fails after the collector's read-back was stored in the set: the
    // collector now holds a repeater the list has not shown yet.
    const std::uint32_t readBack = MakeSerial('M', false, 0x0045);
    // Stands in for the failed write: the set gains a repeater, but OnApply is never called. The
    // serial, 0x0045, differs from the connected repeater's 0x0044, so the listed row is clearly
    // the read-back one. `readBack` is captured by reference, so the action may run only within
    // this test.
    dialogs_->act = [&](DlgRemoteSettings&, FakeView&) {
        sheet_.GetPrmBase()->AddRepeater(Repeater(readBack, L"1F", 1));
    };
    page_->OnRegister();
    EXPECT_EQ(list_.rows, std::vector<std::uint32_t>{readBack});
    EXPECT_NE(Texts().back(), L"成功");
    // The busy state is released on the failing path as well.
    EXPECT_EQ(list_.busy, 0);
}

TEST_F(PageRepeaterE2e, ABluetoothRepeaterIsSetUpOverItsOwnLink) {
    StartCollector(PrmBase());
    const std::uint32_t serial = MakeSerial('+', false, 0x0043);
    nqsim::BaseUnit repeater({.serial = serial, .productId = NQKVX844_PID_BASE_PLUS});
    nqsim::ParamUnit repeaterParams(repeater, {.battery = 3});
    nqsim::WirelessRelay relay(repeater);
    // All the simulators are attached to the same `repeater`, so its request log holds the
    // registration and Bluetooth traffic in one sequence.
    nqsim::RelayRepeaterUnit bluetooth(repeater);
    nqsim::WaitsRepeater waits(repeater, {.enabled = true});
    dialogs_->act = [](DlgRemoteSettings& d, FakeView&) { d.OnApply(); };

    page_->OnRegister();
    ASSERT_EQ(Texts().back(), L"成功") << nq::codepage::wideToUtf8(Texts().back());
    const nqsim::RepeaterUnitState state = bluetooth.state();
    EXPECT_FALSE(state.bluetoothEnabled);
    EXPECT_EQ(state.abbr, "   ");
    // Compares the name up to its first NUL; without one, find() gives npos and the whole string
    // is compared. The last four digits match the serial's 0x0043.
    EXPECT_EQ(state.name.substr(0, state.name.find('\0')), "KVX844BC_00560043");
    EXPECT_EQ(state.passcode.size(), 4u);
    std::vector<std::string> order;
    // Only these three commands are kept, so other requests may come between them without
    // upsetting the order. WRUST is expected twice, before and after the Bluetooth setup.
    for (const auto& r : repeater.requests())
        if (r.name == "WRUST" || r.name == "WBLEP" || r.name == "WUINF") order.push_back(r.name);
    EXPECT_EQ(order, (std::vector<std::string>{"WRUST", "WBLEP", "WUINF", "WRUST"}));
    // A WRUST without an ID is skipped; one with an ID must also carry MODE, or at() throws and
    // the test fails.
    for (const auto& r : repeater.requests())
        if (r.name == "WRUST" && r.params.count("ID"))
            EXPECT_EQ(r.params.at("MODE"), nqsim::Text("0"));
}

}  // namespace
