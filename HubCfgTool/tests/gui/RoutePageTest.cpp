// The wireless route page in the main dialog against a simulated collector holding a group with
// two repeaters and two remote units: the tree and table shown, a signal test run through its
// window with the levels landing in coloured cells, a unit dragged under a repeater and the
// route applied and read back, and the splitter kept within the page.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "NqKVX844Comm/NqKVX844Comm.h"
#include "SerialNumber/SerialNumber.h"
#include "app/AppStartup.h"
#include "app/SettingsBackup.h"
#include "dialogs/DlgSignalTest_ui.h"
#include "dialogs/WaitForDataCollector.h"
#include "dialogs/WaitUnitDlg_ui.h"
#include "dialogs/tests/WaitUnitTestHost.h"
#include "main/DlgKVX844DC_ui.h"
#include "nq/codepage.h"
#include "nq/testing.h"
#include "nqsim/BaseUnit.h"
#include "nqsim/ParamUnit.h"
#include "nqsim/WirelessRadio.h"
#include "pages/PageRoute844DC_ui.h"
#include "params/PrmBase.h"
#include "params/PrmBaseRegInfo.h"
#include "tests/gui/ProgramFolders.h"
#include "tests/gui/WxTestApp.h"

namespace {

using norvaq::serial::MakeSerial;
namespace rn = route_node;
using Bytes = std::vector<std::uint8_t>;

const std::uint32_t kCollector = MakeSerial(')', false, 0x1234);
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

Bytes Registration() {
    PrmBase p;
    PrmRepeater r;
    r.ident = {{7, 8}, L"1F", 3, 0};
    for (int n : {1, 2}) {
        r.serial = 0xA0000000u + static_cast<unsigned>(n);
        r.number = static_cast<std::uint8_t>(n);
        p.AddRepeater(r);
    }
    PrmRemote u;
    u.groupId = {7, 8};
    u.groupName = L"1F";
    u.channel = 3;
    u.recordingInterval = 600;
    for (int n : {1, 2}) {
        u.serial = MakeSerial('\\', false, static_cast<std::uint16_t>(n));
        u.unitNumber = n;
        u.name = n == 1 ? L"ROOM" : L"HALL";
        p.AddRemoteUnit(u);
    }
    Bytes out;
    PrmBaseRegInfo codec;
    codec.Build(p, &out);
    return out;
}

// Presses Start in the signal test once it is up and OK once the run has ended; a window still
// up after the deadline is cancelled, so that a fault ends the test instead of hanging it.
class SignalTestDriver : public wxTimer {
  public:
    void Notify() override {
        ++ticks;
        for (wxWindow* w : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<DlgSignalTestWnd*>(w);
            if (!dialog || !dialog->IsModal()) continue;
            if (!started) {
                started = true;
                Click(dialog, kSignalTestStart);
            } else if (!dialog->Logic().Running() && dialog->FindWindow(wxID_OK)->IsEnabled()) {
                percent = dialog->Percent()->GetLabel().ToStdWstring();
                for (int r = 0; r < dialog->RowCount(); ++r)
                    results.push_back(dialog->List()->GetTextValue(r, 2).ToStdWstring());
                dialog->EndModal(wxID_OK);
            } else if (ticks > 600) {
                dialog->Logic().OnAbort();
            }
        }
    }
    int ticks = 0;
    bool started = false;
    std::wstring percent;
    std::vector<std::wstring> results;
};

wxColour Background(LCSignalStrength* table, unsigned row, unsigned col) {
    wxDataViewItemAttr attr;
    table->GetStore()->GetAttrByRow(row, col, attr);
    return attr.GetBackgroundColour();
}

TEST(RoutePage, ASignalTestColoursTheTableAndADraggedUnitIsApplied) {
    ProgramFolders folders("routepage");

    nqsim::BaseUnit unit({.serial = kCollector, .productId = NQKVX844_PID_COLLECTOR});
    nqsim::ParamUnit params(unit, {.registration = Registration()});
    nqsim::WirelessRadio radio(unit);
    nqsim::RadioPlan lru{.runningPolls = 0};
    lru.resultByRelay[{0}] = {{"LEVEL", {1, 4, 5, 2, 1, 5}}};
    lru.resultByRelay[{0, 1}] = {{"LEVEL", {2, 2, 5}}};
    radio.setPlan("EWLRU", lru);
    nqsim::RadioPlan lex{.runningPolls = 0};
    lex.resultByRelay[{0}] = {{"LEVEL", {1, 3, 5, 2, 2, 3}}};
    lex.resultByRelay[{0, 1}] = {{"LEVEL", {2, 4, 3}}};
    lex.resultByRelay[{0, 2}] = {{"LEVEL", {}}};
    radio.setPlan("EWLEX", lex);

    InstallWaitUnitWindow();
    InstallSignalTestWindow();
    auto messages = std::make_shared<RecordingPresenter>();
    MessagePresenterScope messageScope(messages);

    auto prm = std::make_shared<PrmBase>();
    ASSERT_EQ(WaitForDataCollector(nullptr, 0, prm.get()), kCollector);
    auto* dlg = new DlgKVX844DC(nullptr, prm, false);
    dlg->SetSize(900, 650);
    dlg->Show();
    Settle();
    SheetKVX844DCWnd* sheet = dlg->Sheet();
    sheet->Navigation()->SetSelection(3);
    wxCommandEvent select(wxEVT_LISTBOX, sheet->Navigation()->GetId());
    select.SetInt(3);
    select.SetEventObject(sheet->Navigation());
    sheet->Navigation()->GetEventHandler()->ProcessEvent(select);
    Settle();
    auto* page = dynamic_cast<RoutePageWnd*>(sheet->PageWindow(3));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Groups()->GetStringSelection(), L"1F");
    TCRouteWnd* tree = page->Tree();
    const wxTreeItemId root = tree->GetRootItem();
    ASSERT_TRUE(root.IsOk());
    EXPECT_EQ(tree->GetItemText(root), L"親機");
    EXPECT_EQ(tree->GetChildrenCount(root, false), 4u);
    EXPECT_TRUE(sheet->Button(kSheetApply)->IsShown());
    EXPECT_FALSE(sheet->Button(kSheetApply)->IsEnabled());
    LCSignalStrength* table = page->Table();
    EXPECT_EQ(table->GetColumnCount(), 4u);
    EXPECT_EQ(table->GetItemCount(), 5);

    // The signal test of the group, through its window.
    SignalTestDriver driver;
    driver.Start(50);
    wxCommandEvent test(wxEVT_BUTTON, kRouteSignalTest);
    test.SetEventObject(page->Control(kRouteSignalTest));
    page->Control(kRouteSignalTest)->GetEventHandler()->ProcessEvent(test);
    driver.Stop();
    Settle();
    EXPECT_TRUE(driver.started);
    EXPECT_EQ(driver.percent, L"100%");
    EXPECT_EQ(driver.results, (std::vector<std::wstring>{L"成功", L"成功", L"成功"}));
    EXPECT_EQ(messages->shown().back().text, L"通信が終了しました。");
    // The table refilled: repeater 1 at 4 (green), repeater 2 at 1 (yellow) as the base unit
    // hears them, HALL not heard by repeater 2 (white).
    EXPECT_EQ(table->GetTextValue(1, 1), L"4");
    EXPECT_EQ(Background(table, 1, 1), wxColour(0, 255, 0));
    EXPECT_EQ(table->GetTextValue(2, 1), L"1");
    EXPECT_EQ(Background(table, 2, 1), wxColour(255, 255, 0));
    EXPECT_EQ(table->GetTextValue(4, 3), L"");
    EXPECT_EQ(Background(table, 4, 3), wxColour(255, 255, 255));
    EXPECT_EQ(Background(table, 1, 0), wxColour(255, 255, 255));

    // ROOM dragged under repeater 2.
    const TCRoute::Node* roomNode = nullptr;
    const TCRoute::Node* repeater2 = nullptr;
    for (const TCRoute::Node* n : page->Page().Tree().TreeOrder()) {
        if ((n->data & rn::kRemoteUnit) && rn::Number(n->data) == 1) roomNode = n;
        if ((n->data & rn::kRepeater) && rn::Number(n->data) == 2) repeater2 = n;
    }
    ASSERT_TRUE(roomNode && repeater2);
    tree->OnBeginDrag(tree->ItemOf(roomNode));
    tree->OnEndDrag(tree->ItemOf(repeater2));
    Settle();
    EXPECT_TRUE(page->Page().IsModified());
    EXPECT_FALSE(page->Groups()->IsEnabled());
    EXPECT_FALSE(page->Control(kRouteSignalTest)->IsEnabled());
    EXPECT_TRUE(sheet->Button(kSheetApply)->IsEnabled());
    const wxTreeItemId moved = tree->ItemOf(page->Page().Tree().TreeOrder()[3]);
    EXPECT_EQ(tree->GetItemText(moved), L"ROOM");
    EXPECT_EQ(tree->GetItemText(tree->GetItemParent(moved)), L"中継機 2");

    wxCommandEvent apply(wxEVT_BUTTON, kSheetApply);
    apply.SetEventObject(sheet->Button(kSheetApply));
    sheet->Button(kSheetApply)->GetEventHandler()->ProcessEvent(apply);
    Settle();
    EXPECT_EQ(messages->shown().back().text, L"成功");
    EXPECT_EQ(messages->shown().back().caption, L"無線ルート設定");
    EXPECT_FALSE(page->Page().IsModified());
    EXPECT_TRUE(page->Groups()->IsEnabled());
    EXPECT_FALSE(sheet->Button(kSheetApply)->IsEnabled());
    PrmBase collector;
    ASSERT_EQ(collector.LoadRegistration(params.registration()), 0);
    ASSERT_EQ(collector.remoteUnits.size(), 2u);
    EXPECT_EQ(collector.remoteUnits[0].name, L"ROOM");
    EXPECT_EQ(collector.remoteUnits[0].repeaterNumber, 2);
    EXPECT_EQ(prm->remoteUnits[0].repeaterNumber, 2);
    EXPECT_TRUE(std::filesystem::exists(nq::codepage::wideToUtf8(SettingsBackupPath(kCollector))));

    // The group list is wide enough for its longest name beside its arrow, never narrower than a
    // dialog's Cancel button, and overlaps none of the page's other controls.
    page->SetGroups({L"1F", L"Group12", L"倉庫の奥の棚"});
    Settle();
    wxChoice* groups = page->Groups();
    for (unsigned i = 0; i < groups->GetCount(); ++i)
        EXPECT_GE(groups->GetSize().x, groups->GetTextExtent(groups->GetString(i)).x + 24)
            << groups->GetString(i);
    EXPECT_GE(groups->GetSize().x, wxButton::GetDefaultSize(page).x);
    for (wxWindow* other : page->GetChildren())
        if (other != groups && other->IsShown())
            EXPECT_FALSE(groups->GetRect().Intersects(other->GetRect()))
                << other->GetClassInfo()->GetClassName();

    // The splitter dragged far down stops 55 pixels before the page's bottom edge.
    auto* drag = new wxCommandEvent(EVT_ROUTE_SPLITTER_DONE);
    drag->SetInt(5000);
    wxQueueEvent(page, drag);
    Settle();
    EXPECT_EQ(page->Splitter()->GetPosition().y, page->GetClientSize().y - 55);

    dlg->Destroy();
    Settle();
}

}  // namespace
