// The settings utility's main dialog against a simulated collector, driven as a user drives it
// (real clicks and keys through the X test extension, the window manager's close request):
// the base unit's clock set from its popup and applied to the collector, every editable item
// of the base-unit page enabling APPLY and UNDO exactly while it is changed, and a repeater
// registration that a close attempt does not cut short.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/odcombo.h>
#include <wx/radiobut.h>
#include <wx/vlbox.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "NqKVX844Comm/NqKVX844Comm.h"
#include "SerialNumber/SerialNumber.h"
#include "app/AppStartup.h"
#include "dialogs/DlgRemoteSettings_ui.h"
#include "dialogs/WaitForDataCollector.h"
#include "dialogs/WaitUnitDlg_ui.h"
#include "dialogs/tests/WaitUnitTestHost.h"
#include "grid/ClockItems.h"
#include "grid/DlgPopupMenu_ui.h"
#include "grid/PUGridProperty_ui.h"
#include "grid/PUPropertyGridCtrl_ui.h"
#include "main/DlgKVX844DC_ui.h"
#include "nq/codepage.h"
#include "nq/paths.h"
#include "nq/resources.h"
#include "nq/testing.h"
#include "nq/wait.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/ParamUnit.h"
#include "nqsim/WirelessRelay.h"
#include "pages/ListCtrlBase_ui.h"
#include "pages/PageBaseUnit844DC_ui.h"
#include "pages/PageRepeater844DC_ui.h"
#include "params/PrmBase.h"
#include "params/PrmBaseRegInfo.h"
#include "tests/gui/UserWalk.h"
#include "tests/gui/WxTestApp.h"

namespace {

using norvaq::serial::MakeSerial;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

const std::uint32_t kCollector = MakeSerial(')', false, 0x1234);
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

enum : std::uintptr_t { kTempUnit = 2619, kClock = 2621, kTimeZone = 2623 };

Bytes EmptyRegistration() {
    Bytes out;
    PrmBaseRegInfo codec;
    codec.Build(PrmBase(), &out);
    return out;
}

// The program's surroundings: its own store, folders and profile, Tokyo time.
class Operations : public ::testing::Test {
  protected:
    Operations() {
        tzset();
        ResetDataFolderCache();
        CreateFolderTree(nq::codepage::wideToUtf8(GetSettingsFolder()));
        InstallWaitUnitWindow();
        InstallRemoteSettingsWindows();
    }
    ~Operations() override {
        if (dialog_) dialog_->Destroy();
        Settle();
        ResetDataFolderCache();
    }
    // The main dialog over the collector, as the program opens it, once its first page shows
    // what the collector holds.
    SheetKVX844DCWnd* Open() {
        prm_ = std::make_shared<PrmBase>();
        EXPECT_EQ(WaitForDataCollector(nullptr, 0, prm_.get()), kCollector);
        dialog_ = new DlgKVX844DC(nullptr, prm_, false);
        dialog_->Show();
        EXPECT_TRUE(WaitUntil([this] {
            return dialog_->IsShownOnScreen() && !SheetButton(kSheetApply)->IsEnabled();
        }));
        return dialog_->Sheet();
    }
    // The events are handled between the asks.
    static bool WaitUntil(const std::function<bool()>& condition) {
        return nq::waitUntil(
            [&] {
                if (condition()) return true;
                wxTheApp->Yield(true);
                return false;
            },
            10s);
    }
    BaseUnitPageWnd* BaseUnitPage() const {
        return dynamic_cast<BaseUnitPageWnd*>(dialog_->Sheet()->PageWindow(0));
    }
    PUPropertyGridCtrl* Grid() const { return BaseUnitPage()->Manager()->Grid(); }
    PUPGPBase* Item(std::uintptr_t data) const {
        for (PUPGPBase* item : Grid()->TopLevelItems())
            if (item->GetData() == data) return item;
        return nullptr;
    }
    wxButton* SheetButton(int id) const { return dialog_->Sheet()->Button(id); }
    // Runs the event loop until the walk is done or out of time.
    static void RunWalk(Walk& walk) {
        walk.Begin();
        nq::waitUntil(
            [&] {
                if (walk.done()) return true;
                wxTheApp->Yield(true);
                return false;
            },
            70s);
        walk.Stop();
        Settle();
    }
    // Selects the item's row, opens its popup with the drop-down button and takes the PC's
    // time in it.
    std::vector<Walk::Step> PcTimeFromThePopup(PUPGPBase* clock) {
        return {
            {[] { return true; },
             [this, clock] {
                 dialog_->Raise();
                 ASSERT_TRUE(Grid()->SelectProperty(Grid()->PropertyOf(clock), true));
                 wxTheApp->Yield(true);
                 wxWindow* button = Grid()->GetEditorControlSecondary();
                 ASSERT_TRUE(button);
                 Press(button);
             }},
            {[] { return PopupControl<wxRadioButton>(529) != nullptr; },
             [] { Press(PopupControl<wxRadioButton>(529)); }},
            {[] {
                 auto* pc = PopupControl<wxRadioButton>(529);
                 return pc && pc->GetValue() && PopupControl<wxButton>(wxID_OK);
             },
             [] { Press(PopupControl<wxButton>(wxID_OK)); }},
            {[] { return DlgPopupMenu::OpenPopup() == nullptr; }, [] {}},
        };
    }
    template <class T>
    static T* PopupControl(int id) {
        DlgPopupMenu* popup = DlgPopupMenu::OpenPopup();
        return popup && popup->IsRunning() && popup->IsShownOnScreen()
                   ? dynamic_cast<T*>(popup->FindWindow(id))
                   : nullptr;
    }
    static void ClosePopup() {
        if (DlgPopupMenu* popup = DlgPopupMenu::OpenPopup()) popup->EndPopup(wxID_CANCEL);
    }

    nq::testing::ScopedStore store_;
    nq::testing::ScopedEnv codepage_{"NQ_ANSI_CODEPAGE", "932"};
    nq::testing::ScopedEnv tz_{"TZ", "Asia/Tokyo"};
    nq::testing::ScopedEnv vendor_{"NQ_USB_VENDOR_ID", std::nullopt};
    nq::testing::ScopedEnv cp210x_{"NQ_TEST_CP210X_DIR", std::nullopt};
    nq::testing::ScopedTempDir docs_{"operations"};
    nq::testing::ScopedEnv docsEnv_{"XDG_DOCUMENTS_DIR", docs_.path()};
    nq::testing::ScopedTempDir profile_{"operations-profile"};
    nq::testing::ScopedEnv config_{"XDG_CONFIG_HOME", profile_.path()};
    std::shared_ptr<RecordingPresenter> messages_ = std::make_shared<RecordingPresenter>();
    MessagePresenterScope messageScope_{messages_};
    std::shared_ptr<PrmBase> prm_;
    DlgKVX844DC* dialog_ = nullptr;
};

TEST_F(Operations, TheClockSetFromItsPopupIsAppliedToTheCollector) {
    // The collector's clock runs an hour ahead of the PC's.
    nqsim::BaseUnit unit({.serial = kCollector, .productId = NQKVX844_PID_COLLECTOR});
    nqsim::ParamUnit params(unit, {.registration = EmptyRegistration(), .clockOffset = 3600});
    Open();
    PUPGPBase* clock = Item(kClock);
    ASSERT_TRUE(clock);
    EXPECT_NEAR(clock->GetValue().AsInt(), 3600, 3);
    EXPECT_FALSE(SheetButton(kSheetApply)->IsEnabled());

    bool applyOffered = false, undoOffered = false;
    std::vector<Walk::Step> steps = PcTimeFromThePopup(clock);
    steps.push_back({[this] { return SheetButton(kSheetApply)->IsEnabled(); },
                     [&] {
                         applyOffered = true;
                         undoOffered = SheetButton(kSheetUndo)->IsEnabled();
                         Press(SheetButton(kSheetApply));
                     }});
    steps.push_back(
        {[this] { return !messages_->shown().empty() && !SheetButton(kSheetApply)->IsEnabled(); },
         [] {}});
    Walk walk(std::move(steps), [] { ClosePopup(); });
    RunWalk(walk);
    EXPECT_TRUE(walk.done()) << "stopped before step " << walk.reached();
    EXPECT_TRUE(applyOffered);
    EXPECT_TRUE(undoOffered);
    ASSERT_FALSE(messages_->shown().empty());
    EXPECT_EQ(messages_->shown().back().text, L"成功");
    // The collector keeps the PC's time now, and the page shows what it read back.
    EXPECT_NEAR(static_cast<double>(params.clock().skew()), 0, 3);
    EXPECT_NEAR(clock->GetValue().AsInt(), 0, 3);
    EXPECT_FALSE(clock->IsModified());
    EXPECT_FALSE(SheetButton(kSheetUndo)->IsEnabled());
}

TEST_F(Operations, EveryEditableBaseUnitItemOffersApplyAndUndoWhileChanged) {
    // Texts under which the temperature unit and the time zone are shown and editable.
    ASSERT_TRUE(
        nq::resources::loadResourceLibrary(nq::paths::programDir() + "/HubCfgToolShowAllRes.so"));
    nqsim::BaseUnit unit({.serial = kCollector, .productId = NQKVX844_PID_COLLECTOR});
    nqsim::ParamUnit params(unit, {.registration = EmptyRegistration(), .clockOffset = 3600});
    Open();
    struct Row {
        const char* what;
        std::uintptr_t item;
        bool popup;  // the clock's popup, else a pick from the item's list
    } rows[] = {
        {"temperature unit", kTempUnit, false},
        {"time zone", kTimeZone, false},
        {"clock", kClock, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PUPGPBase* item = Item(r.item);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->IsVisible());
        EXPECT_FALSE(item->readOnly);
        const PropValue loaded = item->GetValue();
        if (r.popup) {
            Walk walk(PcTimeFromThePopup(item), [] { ClosePopup(); });
            RunWalk(walk);
            EXPECT_TRUE(walk.done()) << "stopped before step " << walk.reached();
        } else {
            // The neighbouring entry of the item's list: the list opened with a click, the
            // entry chosen with an arrow key and Enter.
            ASSERT_TRUE(Grid()->SelectProperty(Grid()->PropertyOf(item), true));
            Settle();
            auto* combo = dynamic_cast<wxOwnerDrawnComboBox*>(Grid()->GetEditorControl());
            ASSERT_TRUE(combo);
            ASSERT_GT(combo->GetCount(), 1u);
            const bool last = combo->GetSelection() + 1 == static_cast<int>(combo->GetCount());
            const int other = combo->GetSelection() + (last ? -1 : 1);
            Press(combo);
            ASSERT_TRUE(WaitUntil([combo] { return combo->IsPopupShown(); }));
            auto* list = dynamic_cast<wxVListBox*>(combo->GetPopupControl()->GetControl());
            ASSERT_TRUE(list);
            list->ScrollToRow(static_cast<std::size_t>(other));
            Settle();
            const wxRect row = list->GetItemRect(static_cast<std::size_t>(other));
            wxUIActionSimulator mouse;
            mouse.MouseMove(list->ClientToScreen(row.GetPosition() + row.GetSize() / 2));
            Settle();
            mouse.MouseClick();
            EXPECT_TRUE(WaitUntil([item, &loaded] { return item->GetValue() != loaded; }));
        }
        EXPECT_NE(item->GetValue(), loaded);
        EXPECT_TRUE(item->IsModified());
        EXPECT_TRUE(SheetButton(kSheetApply)->IsEnabled());
        EXPECT_TRUE(SheetButton(kSheetUndo)->IsEnabled());
        Press(SheetButton(kSheetUndo));
        WaitUntil([this] { return !SheetButton(kSheetUndo)->IsEnabled(); });
        EXPECT_EQ(item->GetValue(), loaded);
        EXPECT_FALSE(SheetButton(kSheetApply)->IsEnabled());
        EXPECT_FALSE(SheetButton(kSheetUndo)->IsEnabled());
    }
    EXPECT_TRUE(messages_->shown().empty());
    nq::resources::unloadResourceLibrary();
}

DlgRemoteSettingsWnd* OpenUnitDialog() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<DlgRemoteSettingsWnd*>(w); d && d->IsModal()) return d;
    return nullptr;
}

TEST_F(Operations, ARepeaterRegistrationRunsToItsEndWhateverCloseIsTried) {
    nqsim::BaseUnit unit({.serial = kCollector, .productId = NQKVX844_PID_COLLECTOR});
    nqsim::ParamUnit params(unit, {.registration = EmptyRegistration()});
    const std::uint32_t serial = MakeSerial('M', false, 0x0042);
    nqsim::BaseUnit repeater({.serial = serial, .productId = NQKVX844_PID_BASE_UNIT});
    nqsim::ParamUnit repeaterParams(repeater, {.battery = 3});
    nqsim::WirelessRelay relay(repeater);
    SheetKVX844DCWnd* sheet = Open();
    sheet->Navigation()->SetSelection(2);
    wxCommandEvent select(wxEVT_LISTBOX, sheet->Navigation()->GetId());
    select.SetInt(2);
    select.SetEventObject(sheet->Navigation());
    sheet->Navigation()->GetEventHandler()->ProcessEvent(select);
    Settle();
    auto* page = dynamic_cast<RepeatersPageWnd*>(sheet->PageWindow(2));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->List()->GetItemCount(), 0);

    // The window thread pumps only window events while the registration runs, so the close
    // request comes from a thread of its own once the devices are being talked to, as a window
    // manager's would.
    std::atomic<bool> closeSent = false, upAfterClose = false;
    std::thread closer;
    Walk walk(
        {
            // The repeater dialog is up: 登録, with every answer of the devices slowed down so
            // that the run lasts a while.
            {[] {
                 DlgRemoteSettingsWnd* d = OpenUnitDialog();
                 return d && d->IsShownOnScreen() && d->ApplyButton()->IsEnabled();
             },
             [&] {
                 DlgRemoteSettingsWnd* d = OpenUnitDialog();
                 const std::string title = d->GetTitle().utf8_string();
                 const std::size_t before = repeater.requests().size();
                 unit.setDefaultFault({.delay = 300ms});
                 repeater.setDefaultFault({.delay = 300ms});
                 closer = std::thread([&, title, before] {
                     if (!repeater.waitForRequests(before + 1, 20s)) return;
                     closeSent = SendCloseRequest(title);
                     std::this_thread::sleep_for(500ms);
                     upAfterClose = IsOnScreen(title);
                 });
                 d->Raise();
                 Press(d->ApplyButton());
             }},
        },
        [] {
            if (auto* d = OpenUnitDialog()) d->EndModal(wxID_CANCEL);
        });
    walk.Begin();
    Click(page->Button(kRepeatersRegister));
    walk.Stop();
    if (closer.joinable()) closer.join();
    unit.setDefaultFault({});
    repeater.setDefaultFault({});
    Settle();

    EXPECT_TRUE(walk.done()) << "stopped before step " << walk.reached();
    EXPECT_TRUE(closeSent);
    EXPECT_TRUE(upAfterClose);
    // The registration ended as it would have without the attempts: success, listed, selected.
    ASSERT_FALSE(messages_->shown().empty());
    EXPECT_EQ(messages_->shown().back().text, L"成功");
    ASSERT_EQ(prm_->repeaters.size(), 1u);
    EXPECT_EQ(prm_->repeaters[0].serial, serial);
    ASSERT_EQ(page->List()->GetItemCount(), 1);
    EXPECT_EQ(page->SelectedSerials(), std::vector<std::uint32_t>{serial});
    PrmBase held;
    ASSERT_EQ(held.LoadRegistration(params.registration()), 0);
    EXPECT_EQ(held.repeaters.size(), 1u);
}

}  // namespace
