// The settings utility's windows in this process: the main dialog's caption, pages and buttons,
// and the message dialog sizing itself to its text and answering its buttons.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include <dlfcn.h>

#include <algorithm>
#include <functional>

#include "app/MessageHelpers.h"
#include "dialogs/DlgRemoteSettings_ui.h"
#include "dialogs/DlgSignalTest_ui.h"
#include "dialogs/WaitUnitDlg_ui.h"
#include "grid/ClockItems.h"
#include "grid/DisplayAtmosItems.h"
#include "grid/DlgPopups_ui.h"
#include "grid/ScaleExprItems.h"
#include "main/DlgKVX844DC_ui.h"
#include "main/DlgMessage844DC_ui.h"
#include "nq/paths.h"
#include "nq/resources.h"
#include "pages/DlgRecStart844DC_ui.h"
#include "params/PrmBase.h"
#include "tests/gui/WxTestApp.h"

namespace {

// Checks the utility's windows from inside the test process, with no real mouse or keyboard.
// Registering the environment during static initialisation gets wx started before the first test
// and shut down after the last. Tests build a window, let pending events run with Settle, send
// hand-made button or list events, and read the controls back. A modal box blocks its caller, so
// its answer is queued with WhenShown before the call that opens it. The warning trap, the message
// presenter and the loaded resource library are shared by the whole process, so a test that
// changes one puts it back at its end.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

// The serial is stored as the characters of its hex text, not as a number: "0052A0F1" becomes
// eight bytes starting 0x30, 0x30, 0x35. The caption test expects the same eight characters back.
std::shared_ptr<PrmBase> CollectorSet(const char* serialHex) {
    auto prm = std::make_shared<PrmBase>();
    const std::string s = serialHex;
    prm->uinf->params["SER"] = std::vector<std::uint8_t>(s.begin(), s.end());
    return prm;
}

// Only GTK's own warnings and criticals are taken; dconf's (no D-Bus session here) and GTK's
// lesser messages pass.
TEST(GtkWarnings, OnlyGtksWarningsAndCriticalsAreTaken) {
    auto& trap = xtest::GtkWarningTrap::Install();
    ASSERT_TRUE(trap.Installed());
    using Log = void (*)(const char*, int, const char*, ...);
    // Looking g_log up at run time avoids needing glib's headers. RTLD_DEFAULT follows the normal
    // symbol search order, so the probes enter through the first g_log in that order. The int
    // parameter stands in for glib's flags type.
    auto log = reinterpret_cast<Log>(dlsym(RTLD_DEFAULT, "g_log"));
    ASSERT_TRUE(log);
    // Windows of earlier tests may already have left warnings, so the expected list starts from
    // this snapshot and the comparison covers the whole list, order included.
    const std::vector<std::string> before = trap.Taken();
    const struct {
        const char* domain;
        int level;  // glib's level bits
        bool taken;
    } cases[] = {
        {"Gtk", 1 << 3, true},     // critical
        {"Gtk", 1 << 4, true},     // warning
        {"Gtk", 1 << 5, false},    // message
        {"Gtk", 1 << 7, false},    // debug
        {"dconf", 1 << 4, false},  // another domain's warning
    };
    std::vector<std::string> want = before;
    for (const auto& c : cases) {
        // The level is also printed in the text, which makes each line distinct: 1 << 3 gives
        // "Gtk-CRITICAL: probe 8" and 1 << 4 gives "Gtk-WARNING: probe 16". The other three cases
        // must add nothing.
        log(c.domain, c.level, "%s %d", "probe", c.level);
        if (c.taken)
            want.push_back(std::string("Gtk-") + (c.level == 1 << 3 ? "CRITICAL" : "WARNING") +
                           ": probe " + std::to_string(c.level));
    }
    EXPECT_EQ(trap.Taken(), want);
    // The probes are this test's own: they do not fail the run.
    trap.Clear();
    // Clearing also dropped the warnings taken before this test, which the environment's check at
    // the end of the run can then no longer see. They are reported here instead, one failure for
    // each.
    for (const std::string& line : before) ADD_FAILURE() << line;
}

TEST(MainDialog, WithACollectorAllPagesAndTheSerialInTheCaption) {
    auto* dlg = new DlgKVX844DC(nullptr, CollectorSet("0052A0F1"), false);
    dlg->Show();
    Settle();
    EXPECT_EQ(dlg->GetTitle().ToStdWstring(), L"0052A0F1 - KVX-844DC 設定ユーティリティ");
    SheetKVX844DCWnd* sheet = dlg->Sheet();
    ASSERT_EQ(sheet->Navigation()->GetCount(), 5u);
    EXPECT_EQ(sheet->Navigation()->GetString(0).ToStdWstring(), L"親機設定");
    EXPECT_EQ(sheet->Navigation()->GetSelection(), 0);
    // The base-unit page offers APPLY and UNDO (disabled until a value changes); GUIDE never.
    EXPECT_TRUE(sheet->Button(kSheetApply)->IsShown());
    EXPECT_FALSE(sheet->Button(kSheetApply)->IsEnabled());
    EXPECT_EQ(sheet->Button(kSheetApply)->GetLabel().ToStdWstring(), L"適用");
    EXPECT_FALSE(sheet->Button(kSheetGuide)->IsShown());
    // The buttons sit at the bottom right, HELP last.
    EXPECT_GT(sheet->Button(kSheetHelp)->GetPosition().x,
              sheet->Button(kSheetClose)->GetPosition().x);
    EXPECT_GT(sheet->Button(kSheetHelp)->GetPosition().y, sheet->GetClientSize().y / 2);

    // The remote-units page: CLOSE and HELP only.
    sheet->Navigation()->SetSelection(1);
    // SetSelection moves the highlight without sending an event, so the selection event a user's
    // click would cause is built by hand, with the row in its int value. ProcessEvent runs the
    // handlers before it returns, so the checks below need no Settle.
    wxCommandEvent select(wxEVT_LISTBOX, sheet->Navigation()->GetId());
    select.SetInt(1);
    select.SetEventObject(sheet->Navigation());
    sheet->Navigation()->GetEventHandler()->ProcessEvent(select);
    EXPECT_EQ(sheet->Logic().ActiveIndex(), 1);
    EXPECT_FALSE(sheet->Button(kSheetApply)->IsShown());
    EXPECT_FALSE(sheet->Button(kSheetUndo)->IsShown());
    EXPECT_TRUE(sheet->Button(kSheetClose)->IsShown());
    EXPECT_TRUE(sheet->Button(kSheetHelp)->IsShown());
    // Destroy on a top-level window only schedules the deletion. Settle lets pending work run
    // before the next test starts.
    dlg->Destroy();
    Settle();
}

TEST(MainDialog, WithoutACollectorOnlyToolsAndCloseIsRefusedWhileBusy) {
    auto* dlg = new DlgKVX844DC(nullptr, std::make_shared<PrmBase>(), true);
    dlg->Show();
    Settle();
    EXPECT_EQ(dlg->GetTitle().ToStdWstring(), L"KVX-844DC 設定ユーティリティ");
    SheetKVX844DCWnd* sheet = dlg->Sheet();
    ASSERT_EQ(sheet->Navigation()->GetCount(), 1u);
    EXPECT_EQ(sheet->Navigation()->GetString(0).ToStdWstring(), L"ツール");
    {
        // The guard keeps the sheet busy for exactly this block. Its destructor must run before
        // the checks that follow, which expect the navigation enabled again and Close working.
        SheetBusyGuard busy(&sheet->Logic());
        EXPECT_FALSE(sheet->Navigation()->IsEnabled());
        EXPECT_FALSE(sheet->Button(kSheetClose)->IsEnabled());
        dlg->RequestClose();
        // Events are run before looking, so that a close carried out late would be noticed too.
        Settle();
        EXPECT_TRUE(dlg->IsShown());
    }
    EXPECT_TRUE(sheet->Navigation()->IsEnabled());
    Click(sheet->Button(kSheetClose));
    Settle();
    // Closing hides the dialog but leaves the object alive, which is why it can still be asked
    // here and needs the Destroy below.
    EXPECT_FALSE(dlg->IsShown());
    dlg->Destroy();
    Settle();
}

TEST(MessageDialog, GrowsDownwardsForTenLinesAndKeepsAShortLineAtLeast250Wide) {
    // Neither box is ever shown: the sizes checked below are those the constructor has already
    // worked out.
    DlgMessage844DC one(nullptr, L"題", L"短い", 0, 0, kDlgMessagePlain);
    std::wstring ten;
    // The line break goes before every line but the first, giving ten lines with nine breaks and
    // no empty line at the end.
    for (int i = 0; i < 10; ++i) ten += (i ? L"\n" : L"") + std::wstring(L"エラーの説明の行");
    DlgMessage844DC tall(nullptr, L"題", ten, 0, 0, kDlgMessageExplained);

    EXPECT_GE(one.GetClientSize().x, 250);
    // The margin is counted in character heights, so it holds for different fonts. Nine extra
    // lines should easily add more than five.
    EXPECT_GT(tall.GetClientSize().y,
              one.GetClientSize().y + 5 * one.TextControl()->GetCharHeight());
    // Both buttons below the text, side by side, the pair centred.
    const wxRect text = tall.TextControl()->GetRect();
    const wxRect first = tall.FirstButton()->GetRect(), second = tall.SecondButton()->GetRect();
    EXPECT_GE(first.y, text.GetBottom());
    EXPECT_EQ(first.y, second.y);
    // Equal space on both sides means a centred pair. GetRight is the last pixel inside the
    // rectangle, hence the extra 1: in a client area 300 wide with the right edge at 239, 300 -
    // 239 - 1 leaves 60, to be matched by first.x. The tolerance of 2 absorbs rounding.
    EXPECT_NEAR(first.x, tall.GetClientSize().x - second.GetRight() - 1, 2);
    EXPECT_FALSE(one.SecondButton()->IsShown());
    EXPECT_EQ(tall.SecondButton()->GetLabel().ToStdWstring(), L"説明");
}

// Runs fn on the message dialog that is about to be shown modally.
void WhenShown(std::function<void(DlgMessage844DC*)> fn) {
    // Call this before the function that opens the box: that call blocks, and the box's own event
    // loop then runs the queued callback. It runs once, for one box, and does nothing if no modal
    // message dialog is up. fn is copied because it outlives this call, but whatever it captures
    // by reference must live until the box has closed.
    wxTheApp->CallAfter([fn] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* dlg = dynamic_cast<DlgMessage844DC*>(w); dlg && dlg->IsModal()) {
                fn(dlg);
                // fn may have closed the dialog, so the walk over the window list stops here.
                return;
            }
    });
}

TEST(MessageDialog, QuestionsAndExplainedMessagesAnswerTheirButtons) {
    SetMessagePresenter(std::make_shared<DlgMessagePresenter>());
    WhenShown([](DlgMessage844DC* d) { Click(d->SecondButton()); });
    EXPECT_FALSE(AskYesNo(L"題", L"削除しますか？"));  // "いいえ"
    WhenShown([](DlgMessage844DC* d) { Click(d->FirstButton()); });
    EXPECT_TRUE(AskYesNo(L"題", L"削除しますか？"));  // "はい"

    // "説明" of a failed command leaves the box open; OK ends it.
    bool stillOpen = false;
    WhenShown([&stillOpen](DlgMessage844DC* d) {
        Click(d->SecondButton());
        // The state is read between the two clicks, since the second one ends the box.
        stillOpen = d->IsModal() && d->IsShown();
        Click(d->FirstButton());
    });
    auto cmd = std::make_shared<CmdBase>("RSETF", 0, 0);
    cmd->statusMinor = 1028;
    EXPECT_EQ(ShowCommError(L"題", cmd), kIdOk);
    EXPECT_TRUE(stillOpen);
    SetMessagePresenter(nullptr);
}

// Leaving a page with changes asks in the program's own box: the warning icon, "はい" first.
TEST(MessageDialog, ThePageDiscardQuestionIsTheProgramsOwnWithAWarningIcon) {
    SetMessagePresenter(std::make_shared<DlgMessagePresenter>());
    auto* dlg = new DlgKVX844DC(nullptr, CollectorSet("0052A0F1"), false);
    dlg->Show();
    Settle();
    // The box is gone once the question returns, so the callback copies out what the checks need.
    // seen tells a box that never appeared from one with wrong contents.
    bool seen = false;
    std::wstring first, second, caption;
    bool icon = false, firstLeft = false;
    WhenShown([&](DlgMessage844DC* d) {
        seen = true;
        caption = d->GetTitle().ToStdWstring();
        first = d->FirstButton()->GetLabel().ToStdWstring();
        second = d->SecondButton()->GetLabel().ToStdWstring();
        firstLeft = d->FirstButton()->GetPosition().x < d->SecondButton()->GetPosition().x;
        wxWindow* picture = d->FindWindow(kMsgIconControl);
        icon = picture && picture->IsShown();
        Click(d->SecondButton());
    });
    // The callback clicked the second button, so the answer must be false.
    EXPECT_FALSE(
        dlg->Sheet()->AskYesNoWarning(L"親機設定", L"親機設定の変更した項目を破棄しますか？"));
    EXPECT_TRUE(seen);
    EXPECT_EQ(caption, L"親機設定");
    EXPECT_EQ(first, L"はい");
    EXPECT_EQ(second, L"いいえ");
    EXPECT_TRUE(firstLeft);
    EXPECT_TRUE(icon);
    SetMessagePresenter(nullptr);
    dlg->Destroy();
    Settle();
}

// Every text a window shows, its title first.
std::vector<std::wstring> ShownTexts(wxWindow* top) {
    std::vector<std::wstring> out{top->GetLabel().ToStdWstring()};
    // An explicit stack replaces recursion and reaches children at any depth. Labels are collected
    // whether or not the child is visible, so finding a text says the control carries it, not that
    // it is on screen.
    std::vector<wxWindow*> todo{top};
    while (!todo.empty()) {
        wxWindow* w = todo.back();
        todo.pop_back();
        for (wxWindow* child : w->GetChildren()) {
            out.push_back(child->GetLabel().ToStdWstring());
            todo.push_back(child);
        }
    }
    return out;
}

// The whole label has to match: "Start" is not found in a window whose only similar label is
// "Start recording".
bool Shows(wxWindow* top, const std::wstring& text) {
    const auto texts = ShownTexts(top);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A resource library in place of the program's own table replaces the texts of the
// pre-registration, signal-test, recording-start and wait dialogs and of the grid's popups.
TEST(WindowTexts, ComeFromTheResourceLibraryWhenOneIsLoaded) {
    // Loading comes before any window is built, because the windows below are checked straight
    // after construction.
    ASSERT_TRUE(
        nq::resources::loadResourceLibrary(nq::paths::programDir() + "/HubCfgToolTestRes.so"));
    // The frame is never shown and only serves as parent. Each window below lives on the stack in
    // its own block, so it is destroyed before the frame, which would otherwise delete it as a
    // child a second time. Each logic object is declared ahead of its window and so outlives it.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    {
        DlgPreregisterKVX848B logic;
        DlgPreregisterKVX848BWnd window(frame, logic);
        EXPECT_EQ(window.GetTitle().ToStdWstring(), L"Choose the input cable");
        EXPECT_TRUE(Shows(&window, L"Pulse"));
        EXPECT_TRUE(Shows(&window, L"Cancel (library)"));
    }
    {
        DlgSignalTest logic;
        DlgSignalTestWnd window(frame, logic);
        EXPECT_TRUE(Shows(&window, L"Start"));
        EXPECT_TRUE(Shows(&window, L"Abort"));
        EXPECT_TRUE(Shows(&window, L"Cancel (library)"));
    }
    {
        DlgRecStart844DC logic(std::make_shared<PrmBase>());
        DlgRecStart844DCWnd window(frame, logic);
        EXPECT_EQ(window.GetTitle().ToStdWstring(), L"Recording start");
        EXPECT_TRUE(Shows(&window, L"Start recording"));
        EXPECT_TRUE(Shows(&window, L"Stop"));
    }
    {
        WaitUnit_Dlg logic(kWaitTemplatePlain);
        WaitUnitDialogUi window(frame, logic, 50);
        EXPECT_TRUE(Shows(&window, L"Cancel (library)"));
    }
    {
        // Four popups share this block, each with its own logic object. They are destroyed in
        // reverse order, every popup before the logic it was given.
        DlgPopupPCTimeLogic time;
        DlgPopupPCTime popup(frame, time);
        EXPECT_TRUE(Shows(&popup, L"Set the PC's time."));
        DlgPopupScaleExprLogic scale;
        DlgPopupScaleExpr expr(frame, scale);
        EXPECT_TRUE(Shows(&expr, L"No conversion"));
        EXPECT_TRUE(Shows(&expr, L"Before"));
        DlgPopupKVX832DisplayLogic display;
        DlgPopupKVX832Display channels(frame, display);
        EXPECT_TRUE(Shows(&channels, L"Ch.1 (lux)"));
        DlgPopupKVX835AtmosphericLogic atmos;
        DlgPopupKVX835Atmospheric pressure(frame, atmos);
        EXPECT_TRUE(Shows(&pressure, L"Air pressure"));
    }
    // The library would otherwise stay in place for later tests, which expect the program's own
    // Japanese texts.
    nq::resources::unloadResourceLibrary();
    frame->Destroy();
    Settle();
}

}  // namespace
