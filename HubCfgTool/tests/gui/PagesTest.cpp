// Every page of the settings utility's main dialog against a simulated collector that holds a
// remote unit and a repeater: each page shows what the collector holds, and the tools page
// resets the collector under its wait dialog and saves the registration to a file.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <filesystem>
#include <memory>

#include "NqKVX844Comm/NqKVX844Comm.h"
#include "SerialNumber/SerialNumber.h"
#include "app/AppStartup.h"
#include "dialogs/DlgRemoteSettings_ui.h"
#include "dialogs/FuncSerialize.h"
#include "dialogs/WaitForDataCollector.h"
#include "dialogs/WaitUnitDlg_ui.h"
#include "dialogs/tests/WaitUnitTestHost.h"
#include "grid/ClockItems.h"
#include "grid/PUPGPNumber.h"
#include "main/AboutDlg844DC_ui.h"
#include "main/DlgKVX844DC_ui.h"
#include "nq/codepage.h"
#include "nq/testing.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/ParamUnit.h"
#include "nqsim/WirelessRelay.h"
#include "pages/DlgRecStart844DC_ui.h"
#include "pages/ListCtrlBase_ui.h"
#include "pages/PageBaseUnit844DC_ui.h"
#include "pages/PageRemoteUnit844DC_ui.h"
#include "pages/PageRepeater844DC_ui.h"
#include "pages/PageTools844DC_ui.h"
#include "params/PrmBase.h"
#include "params/PrmBaseRegInfo.h"
#include "tests/gui/ProgramFolders.h"
#include "tests/gui/WxTestApp.h"

namespace {

using norvaq::serial::MakeSerial;
using Bytes = std::vector<std::uint8_t>;

const std::uint32_t kCollector = MakeSerial(')', false, 0x1234);
// The initializer registers the environment before main runs the tests, and googletest takes
// ownership of the pointer, so nothing here deletes it. The constant exists only to make that call
// happen.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

// Encodes a registration with one remote unit and one repeater, the counterpart of what the
// program decodes when it connects. The list counts of 1 further down rest on these two entries.
Bytes Registration() {
    PrmBase p;
    PrmRemote u;
    // The same arguments give the serial that the remote-units page test sees listed as 00B80007,
    // a KVX-847.
    u.serial = MakeSerial('\\', false, 7);
    u.groupId = {1, 2};
    u.groupName = L"1F";
    u.unitNumber = 1;
    u.name = L"ROOM";
    u.recordingInterval = 600;
    p.AddRemoteUnit(u);
    PrmRepeater r;
    r.serial = MakeSerial('M', false, 9);
    // The repeater takes its ident from the first group, so the remote unit has to be added before
    // it: front() on an empty list is undefined.
    r.ident = p.groups.front();
    r.number = 1;
    p.AddRepeater(r);
    Bytes out;
    PrmBaseRegInfo codec;
    codec.Build(p, &out);
    return out;
}

// Answers the save dialog with a fixed path and opens no window, so a click on the save button
// runs straight through without a user.
class SaveTo : public FileDialogPresenter {
  public:
    explicit SaveTo(std::wstring path) : path_(std::move(path)) {}
    std::wstring ChooseSaveFile(const FileDialogRequest&) override { return path_; }
    std::wstring ChooseOpenFile(const FileDialogRequest&) override { return {}; }

  private:
    std::wstring path_;
};

// Watches the wait dialog of the base unit's reset while it is up.
class WaitWatcher : public wxTimer {
  public:
    // Runs inside the modal loop of the wait dialog, while the click that opened it has not yet
    // returned. Every tick that finds the dialog sends Esc again and overwrites stillUp, so the
    // last such tick decides the result.
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<DlgInitKVX844DC*>(w); d && d->IsModal()) {
                seen = true;
                title = d->GetTitle().ToStdWstring();
                // Esc does not end it while the reset runs.
                wxKeyEvent esc(wxEVT_CHAR_HOOK);
                esc.m_keyCode = WXK_ESCAPE;
                esc.SetEventObject(d);
                // ProcessEvent handles the key before it returns, so IsModal on the next line
                // already reflects the dialog's answer to it.
                d->GetEventHandler()->ProcessEvent(esc);
                stillUp = d->IsModal();
            }
    }
    // Both start false, so a reset whose dialog no tick ever met fails the test instead of passing
    // unnoticed.
    bool seen = false, stillUp = false;
    std::wstring title;
};

// Looks at the recording-start dialog once it is up and closes it.
class RecStartCloser : public wxTimer {
  public:
    // The test's click does not return until this dialog ends, so the tick must both take its
    // readings and call EndModal. Results are copied into members because the dialog's controls
    // should not be used after that. The seen flag keeps a later tick from reading or ending it
    // twice.
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<DlgRecStart844DCWnd*>(w); d && d->IsModal() && !seen) {
                seen = true;
                rows = d->List()->GetItemCount();
                runEnabled = d->FindWindow(kRecStartRun)->IsEnabled();
                // Each column as wide as its heading (記録終了時刻...) and its texts.
                wxListCtrl* list = d->List();
                for (int c = 0; c < list->GetColumnCount(); ++c) {
                    wxListItem heading;
                    // The mask names the attribute wanted from GetColumn, here the heading's text.
                    heading.SetMask(wxLIST_MASK_TEXT);
                    list->GetColumn(c, heading);
                    // The width needed is the larger of the heading plus 20 pixels and the widest
                    // cell plus 12. With a heading of 80 and a cell of 95 that is max(100, 107) =
                    // 107, so a column 105 wide is reported.
                    int need = list->GetTextExtent(heading.GetText()).x + 20;
                    for (long r = 0; r < list->GetItemCount(); ++r)
                        need = std::max(need, list->GetTextExtent(list->GetItemText(r, c)).x + 12);
                    if (list->GetColumnWidth(c) < need)
                        narrow.push_back(heading.GetText().ToStdWstring());
                }
                d->EndModal(wxID_CANCEL);
            }
    }
    // runEnabled starts true and rows starts at -1, values the test rejects, so they pass only if
    // the dialog was really read.
    bool seen = false, runEnabled = true;
    int rows = -1;
    std::vector<std::wstring> narrow;  // columns narrower than their texts
};

// Reads the About dialog once it is up and closes it.
class AboutCloser : public wxTimer {
  public:
    void Notify() override {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<AboutDlg844DC*>(w); d && d->IsModal() && !seen) {
                seen = true;
                title = d->GetTitle().ToStdWstring();
                width = d->GetSize().x;
                // Measured in the dialog's own font, which is why the test compares it with a
                // margin.
                titleWidth = d->GetTextExtent(d->GetTitle()).x;
                d->EndModal(wxID_OK);
            }
    }
    bool seen = false;
    std::wstring title;
    int width = 0, titleWidth = 0;
};

// SetSelection changes the highlighted entry without raising an event, so the listbox event a
// user's click would cause is built and sent by hand, with the index in its int field.
void ShowPage(SheetKVX844DCWnd* sheet, int index) {
    sheet->Navigation()->SetSelection(index);
    wxCommandEvent select(wxEVT_LISTBOX, sheet->Navigation()->GetId());
    select.SetInt(index);
    select.SetEventObject(sheet->Navigation());
    sheet->Navigation()->GetEventHandler()->ProcessEvent(select);
    Settle();
}

TEST(Pages, EveryPageShowsTheCollectorAndTheToolsPageWorks) {
    // Declared first and so destroyed last: the folders and settings store outlive everything
    // below that uses them.
    ProgramFolders folders("pages");

    nqsim::BaseUnit unit({.serial = kCollector, .productId = NQKVX844_PID_COLLECTOR});
    nqsim::ParamUnit params(
        unit, {.groups = {{"UINF", {{"FWV", nqsim::Text("2.01")}, {"RFV", nqsim::Text("1.10")}}}},
               .registration = Registration(),
               .battery = 4});
    nqsim::WirelessRelay relay(unit);
    InstallWaitUnitWindow();
    InstallRemoteSettingsWindows();
    auto messages = std::make_shared<RecordingPresenter>();  // answers every question "はい"
    MessagePresenterScope messageScope(messages);

    // The dialog shares this object, so the test can look in it at the end to see what the program
    // holds after the reset.
    auto prm = std::make_shared<PrmBase>();
    ASSERT_EQ(WaitForDataCollector(nullptr, 0, prm.get()), kCollector);
    auto* dlg = new DlgKVX844DC(nullptr, prm, false);
    dlg->Show();
    Settle();
    SheetKVX844DCWnd* sheet = dlg->Sheet();
    ASSERT_EQ(sheet->Navigation()->GetCount(), 5u);
    EXPECT_TRUE(dlg->GetIcon().IsOk());
    {
        // The About entry of the dialog's menu.
        AboutCloser about;
        // The timer must run before the command is sent, since the modal About dialog blocks
        // ProcessEvent until a tick closes it. The recording-start and reset steps follow the same
        // order.
        about.Start(100);
        wxCommandEvent command(wxEVT_MENU, kAboutCommand);
        dlg->GetEventHandler()->ProcessEvent(command);
        about.Stop();
        EXPECT_TRUE(about.seen);
        EXPECT_EQ(about.title, L"バージョン情報 KVX-844DC 設定ユーティリティ");
        // Room for the whole title beside the title bar's icon and buttons.
        EXPECT_GE(about.width, about.titleWidth + 100);
    }

    // The base unit: clock, battery and versions.
    auto* baseUnit = dynamic_cast<BaseUnitPageWnd*>(sheet->PageWindow(0));
    ASSERT_TRUE(baseUnit);
    PUPropertyGridCtrl* grid = baseUnit->Manager()->Grid();
    std::vector<PUPGPBase*> items = grid->TopLevelItems();
    // The count includes hidden items, as the first one is, and it guards the fixed indexes used
    // below.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_FALSE(items[1]->FormatProperty().empty());  // the running clock
    // The battery level given to the simulated unit above.
    EXPECT_EQ(items[3]->FormatProperty(), L"4");
    EXPECT_FALSE(items[0]->IsVisible());

    ShowPage(sheet, 1);
    auto* remote = dynamic_cast<RemoteUnitsPageWnd*>(sheet->PageWindow(1));
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->List()->GetItemCount(), 1);
    InstallRecStartWindow();
    RecStartCloser closer;
    closer.Start(100);
    Click(remote, kRemoteUnitsRecStart);
    closer.Stop();
    EXPECT_TRUE(closer.seen);
    EXPECT_EQ(closer.rows, 1);
    EXPECT_FALSE(closer.runEnabled);  // until a unit is checked
    // Comparing with an empty list makes a failure print the headings of the columns that are too
    // narrow.
    EXPECT_EQ(closer.narrow, std::vector<std::wstring>{});

    ShowPage(sheet, 2);
    auto* repeaters = dynamic_cast<RepeatersPageWnd*>(sheet->PageWindow(2));
    ASSERT_TRUE(repeaters);
    ASSERT_EQ(repeaters->List()->GetItemCount(), 1);
    EXPECT_TRUE(repeaters->Button(kRepeatersRegister)->IsEnabled());

    ShowPage(sheet, 4);
    auto* tools = dynamic_cast<ToolsPageWnd*>(sheet->PageWindow(4));
    ASSERT_TRUE(tools);
    for (int id : kToolsButtons) ASSERT_TRUE(tools->Button(id)) << id;
    EXPECT_EQ(tools->Button(kToolsRemoteInfo)->GetSize().x, 300);
    EXPECT_TRUE(tools->Button(kToolsSaveRegistration)->IsEnabled());
    EXPECT_EQ(tools->Button(kToolsInitBaseUnit)->GetLabel(), L"親機の初期化...");

    // The registration to a file.
    const std::string saved = folders.docs() + "/reg.dat";
    // The setter hands back the presenter it replaces, which is put back right after the click.
    auto previous =
        SetFileDialogPresenter(std::make_shared<SaveTo>(nq::codepage::utf8ToWide(saved)));
    Click(tools, kToolsSaveRegistration);
    SetFileDialogPresenter(previous);
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(messages->shown().back().text, L"成功");

    // The collector reset under the wait dialog; the lists follow what it then holds.
    relay.setRepeater({});
    // Swapped before the click, so what the program reads after the reset is an empty registration
    // and the repeater disappears from prm.
    params.setRegistration([] {
        Bytes out;
        PrmBaseRegInfo codec;
        codec.Build(PrmBase(), &out);
        return out;
    }());
    WaitWatcher watcher;
    // At least one tick has to fall while the wait dialog is up, or seen stays false.
    watcher.Start(200);
    Click(tools, kToolsInitBaseUnit);
    watcher.Stop();
    Settle();
    EXPECT_TRUE(watcher.seen);
    EXPECT_TRUE(watcher.stillUp);
    EXPECT_EQ(watcher.title, L"親機の初期化");
    EXPECT_EQ(messages->shown().back().text, L"成功");
    EXPECT_TRUE(prm->repeaters.empty());
    for (int id : kToolsButtons) EXPECT_TRUE(tools->Button(id)->IsEnabled()) << id;

    // Destroy on a top-level window leaves the deletion to the event loop, so events are handled
    // once more before the simulated devices go out of scope.
    dlg->Destroy();
    Settle();
}

}  // namespace
