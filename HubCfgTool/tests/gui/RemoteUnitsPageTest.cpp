// The remote-units page in the main dialog against a simulated collector with a KVX-847 placed
// on it: the user registers the unit through its settings dialog, sees its row, and deletes it
// again. The windows are the program's own; the test answers the message boxes and presses the
// settings dialog's register button when it is up.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/init.h>
#include <wx/listbox.h>
#include <wx/timer.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "NqKVX844Comm/NqKVX844Comm.h"
#include "SerialNumber/SerialNumber.h"
#include "app/AppStartup.h"
#include "app/SettingsBackup.h"
#include "dialogs/DlgRemoteSettings_ui.h"
#include "dialogs/WaitForDataCollector.h"
#include "dialogs/WaitUnitDlg_ui.h"
#include "dialogs/tests/WaitUnitTestHost.h"
#include "main/DlgKVX844DC_ui.h"
#include "nq/bytes.h"
#include "nq/codepage.h"
#include "nq/testing.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/ParamUnit.h"
#include "nqsim/WirelessRelay.h"
#include "pages/ListCtrlBase_ui.h"
#include "pages/PageRemoteUnit844DC_ui.h"
#include "pages/RemoteUnitRows.h"
#include "params/PrmBase.h"
#include "params/PrmBaseRegInfo.h"
#include "tests/gui/ProgramFolders.h"
#include "tests/gui/WxTestApp.h"

namespace {

using norvaq::serial::MakeSerial;
using Bytes = std::vector<std::uint8_t>;

const std::uint32_t kCollector = MakeSerial(')', false, 0x1234);
const std::uint32_t kUnit = MakeSerial('\\', false, 0x0007);
const Bytes kFirmware = {0x01, 0x72, 0x06, 0x02, 0x00, 0x23, 0x01, 0x9F, 0x00};

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

Bytes UnitBlock() {
    Bytes b(64, 0);
    nq::le::put16(b, 0, 600);
    nq::le::put32(b, 36, kUnit);
    return b;
}

Bytes EmptyRegistration() {
    Bytes out;
    PrmBaseRegInfo codec;
    codec.Build(PrmBase(), &out);
    return out;
}

// Presses the register button of a settings dialog once it is up; a dialog still up after the
// deadline is cancelled, so that a fault ends the test instead of hanging it.
class DialogDriver : public wxTimer {
  public:
    void Notify() override {
        ++ticks;
        for (wxWindow* w : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<DlgRemoteSettingsWnd*>(w);
            if (!dialog || !dialog->IsModal()) continue;
            if (!enterSent) {
                // Enter does not end the dialog: only its register button registers.
                enterSent = true;
                wxKeyEvent enter(wxEVT_CHAR_HOOK);
                enter.m_keyCode = WXK_RETURN;
                enter.SetEventObject(dialog);
                dialog->GetEventHandler()->ProcessEvent(enter);
            } else if (!pressed && dialog->ApplyButton()->IsEnabled()) {
                pressed = true;
                openAfterEnter = dialog->IsModal();
                title = dialog->GetLabel().ToStdWstring();
                wxCommandEvent click(wxEVT_BUTTON, DlgPropertyCommon::kApply);
                click.SetEventObject(dialog->ApplyButton());
                wxPostEvent(dialog, click);
            } else if (ticks > 600) {
                dialog->EndModal(wxID_CANCEL);
            }
        }
    }
    int ticks = 0;
    bool enterSent = false;
    bool openAfterEnter = false;
    bool pressed = false;
    std::wstring title;
};

TEST(RemoteUnitsPage, AUnitIsRegisteredShownInTheListAndDeletedAgain) {
    ProgramFolders folders("remotepage");

    nqsim::BaseUnit unit({.serial = kCollector, .productId = NQKVX844_PID_COLLECTOR});
    nqsim::ParamUnit params(unit, {.registration = EmptyRegistration()});
    nqsim::WirelessRelay relay(unit);
    relay.placeRemote({.serial = kUnit, .block = UnitBlock(), .tunnelReply = kFirmware});

    InstallWaitUnitWindow();
    InstallRemoteSettingsWindows();
    auto messages = std::make_shared<RecordingPresenter>();  // answers every question "はい"
    MessagePresenterScope messageScope(messages);

    auto prm = std::make_shared<PrmBase>();
    ASSERT_EQ(WaitForDataCollector(nullptr, 0, prm.get()), kCollector);
    auto* dlg = new DlgKVX844DC(nullptr, prm, false);
    dlg->Show();
    Settle();
    SheetKVX844DCWnd* sheet = dlg->Sheet();
    sheet->Navigation()->SetSelection(1);
    wxCommandEvent select(wxEVT_LISTBOX, sheet->Navigation()->GetId());
    select.SetInt(1);
    select.SetEventObject(sheet->Navigation());
    sheet->Navigation()->GetEventHandler()->ProcessEvent(select);
    Settle();
    auto* page = dynamic_cast<RemoteUnitsPageWnd*>(sheet->PageWindow(1));
    ASSERT_TRUE(page);
    LCRemote* list = page->List();
    EXPECT_EQ(list->GetItemCount(), 0);
    ASSERT_EQ(list->GetColumnCount(), 17u);
    // A fresh profile: model, group, unit name, channel and interval.
    std::vector<std::wstring> shown;
    for (int i = 0; i < 17; ++i)
        if (!list->ColumnAt(i)->IsHidden())
            shown.push_back(list->ColumnAt(i)->GetTitle().ToStdWstring());
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"機種", L"グループ名", L"子機名",
                                                L"周波数チャンネル", L"記録間隔"}));
    EXPECT_TRUE(page->Button(kRemoteUnitsRegister)->IsEnabled());
    EXPECT_FALSE(page->Button(kRemoteUnitsDelete)->IsEnabled());
    EXPECT_EQ(page->Description()->title, L"登録");

    DialogDriver driver;
    driver.Start(50);
    Click(page, kRemoteUnitsRegister);
    driver.Stop();
    Settle();
    EXPECT_TRUE(driver.pressed);
    EXPECT_TRUE(driver.openAfterEnter);
    EXPECT_EQ(driver.title, L"子機登録 KVX-847");
    ASSERT_FALSE(messages->shown().empty());
    EXPECT_EQ(messages->shown().front().text, L"子機を登録しますか？");
    EXPECT_EQ(messages->shown().back().text, L"成功");
    EXPECT_EQ(messages->shown().back().caption, L"子機設定");

    ASSERT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(list->GetTextValue(0, 0).ToStdWstring(), L"KVX-847");
    EXPECT_EQ(list->GetTextValue(0, 1).ToStdWstring(), L"00B80007");
    EXPECT_EQ(list->GetTextValue(0, 2).ToStdWstring(), L"Group1");
    EXPECT_EQ(list->GetTextValue(0, 4).ToStdWstring(), L"Unit01");
    EXPECT_EQ(list->GetTextValue(0, 6).ToStdWstring(), L"10 min.");
    EXPECT_EQ(list->SelectedSerials(), std::vector<std::uint32_t>{kUnit});
    // Every shown column is wide enough for its heading (グループ名, 周波数チャンネル...) and its
    // texts, beside GTK's padding.
    for (int i = 0; i < kRemoteUnitColumns; ++i) {
        wxDataViewColumn* col = list->ColumnAt(i);
        if (col->IsHidden()) continue;
        SCOPED_TRACE(col->GetTitle().ToStdString(wxConvUTF8));
        EXPECT_GE(col->GetWidth(), list->GetTextExtent(col->GetTitle()).x + 20);
        for (int row = 0; row < list->GetItemCount(); ++row)
            EXPECT_GE(col->GetWidth(), list->GetTextExtent(list->GetTextValue(row, i)).x + 12);
    }
    PrmBase collector;
    ASSERT_EQ(collector.LoadRegistration(params.registration()), 0);
    ASSERT_EQ(collector.remoteUnits.size(), 1u);
    EXPECT_EQ(collector.remoteUnits[0].serial, kUnit);
    EXPECT_TRUE(std::filesystem::exists(nq::codepage::wideToUtf8(SettingsBackupPath(kCollector))));

    // The user's column layout outlives the page: hidden here, hidden in a list made anew.
    list->ToggleColumn(4);
    EXPECT_TRUE(list->ColumnAt(4)->IsHidden());
    page->SaveColumns();
    {
        auto* again = new LCRemote(page);
        EXPECT_FALSE(again->ColumnAt(4)->IsHidden());  // the defaults until the layout is loaded
        again->LoadColumns();
        EXPECT_TRUE(again->ColumnAt(4)->IsHidden());
        again->Destroy();
    }
    list->ToggleColumn(4);

    // The row selected, delete: the collector's registration loses the unit and its group.
    EXPECT_TRUE(page->Button(kRemoteUnitsDelete)->IsEnabled());
    Click(page, kRemoteUnitsDelete);
    Settle();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(messages->shown().back().text, L"成功");
    PrmBase after;
    ASSERT_EQ(after.LoadRegistration(params.registration()), 0);
    EXPECT_TRUE(after.remoteUnits.empty());
    EXPECT_TRUE(after.groups.empty());
    EXPECT_TRUE(prm->remoteUnits.empty());

    dlg->Destroy();
    Settle();
}

}  // namespace
