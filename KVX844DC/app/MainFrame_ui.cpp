/*
 * Builds the main window around the data-set view, passes the menu's commands on to it and takes
 * the window down in stages. Construction ends before the window is mapped, so the menu bar and
 * position are completed later by FinishMapped. A close during an operation is vetoed and, after a
 * Yes, handed to two timers in turn: the first waits for the operation to stop, the second calls
 * Close again, which then passes through OnClose like any other. FinishClose is the one place that
 * saves the state and destroys the frame.
 */
#include "app/MainFrame_ui.h"

#include <dlfcn.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <vector>

#include "app/AboutDlg_ui.h"
#include "app/KVX844DCApp_ui.h"
#include "app/KVX844DCView_ui.h"
#include "app/SettingsDlg_ui.h"
#include "app/Startup.h"
#include "graph/GraphLaunch_ui.h"
#include "helpers/AppSettings.h"
#include "helpers/HelpTopics.h"
#include "helpers/Helpers_ui.h"
#include "helpers/MessageBox_ui.h"
#include "nq/codepage.h"
#include "nq/ui/help.h"
#include "text/LoadText.h"

namespace {

// The four styles the menu offers (menu 200).
struct LookItem {
    int id;
    const char* text;
};
constexpr LookItem kLooks[] = {{215, "ブルー スタイル"},
                               {216, "ブラック スタイル"},
                               {217, "シルバー スタイル"},
                               {218, "アクア スタイル"}};

}  // namespace

CMainFrame::CMainFrame()
    : wxFrame(nullptr, wxID_ANY, kvx844dc::LoadText(1001), wxDefaultPosition,
              wxSize(kDefaultWidth, kDefaultHeight)),
      close_(wxGetApp().flags) {
    // A public member, so a caller can put another question in its place once the frame is
    // constructed.
    confirmClose = [this] {
        return DoMessageBox(kvx844dc::LoadText(5016), wxYES_NO | wxICON_INFORMATION, this) ==
               wxID_YES;
    };
    SetMinSize(wxSize(kDefaultWidth / 2, kDefaultHeight));
    // Runs while neither menu nor view exists, so ApplyLook must not touch them. It also writes
    // the value back, which puts 214 into a profile that had none.
    ApplyLook(ReadApplicationLook(AppProfile()));
    CreateMenu();
    CreateStatusBar(1);
    // Must precede the first event the bound handlers get: they use view_ without a null test. The
    // frame, as its parent, deletes it.
    view_ = new CKVX844DCView(this, wxGetApp().Collector(), wxGetApp().flags);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(view_, 1, wxEXPAND);
    SetSizer(sizer);
    BindCommands();

    // Where the frame stood when it last closed, on a screen the desktop has.
    const FramePlacement p = ReadFramePlacement(AppProfile());
    std::vector<FrameRect> screens;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
        const wxRect d = wxDisplay(i).GetGeometry();
        // Geometry gives a size, FrameRect wants exclusive edges: a second screen at x 1920, 1280
        // wide, ends at 3200, and a corner at 1920 belongs to it alone.
        screens.push_back({d.x, d.y, d.x + d.width, d.y + d.height});
    }
    const FrameRect r = KeptOnScreen(p.rect, screens);
    SetSize(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // A maximized frame leaves mappedPosition_ empty, so FinishMapped does not move it.
    if (p.maximized)
        Maximize();
    else
        mappedPosition_ = wxPoint(r.left, r.top);
    FinishWhenMapped();
}

namespace {

int OnFrameMapped(void*, void*, void* data);

}  // namespace

void CMainFrame::FinishWhenMapped() {
    // Before a window manager has framed the window, wx shows it once at a size of a few pixels,
    // too narrow for the menu bar, which GTK reports as a critical fault: the bar joins the
    // window once it is mapped. And a window manager places a new window where it likes,
    // whatever position the program asked for before the window was mapped; a move of the
    // mapped window is honoured.
    using Connect = unsigned long (*)(void*, const char*, void*, void*, void*, int);
    using Hide = void (*)(void*);
    // GTK is already loaded by wx, so its functions are found by name in the running process; a
    // name that is absent gives null.
    static const auto connect =
        reinterpret_cast<Connect>(dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
    static const auto hide = reinterpret_cast<Hide>(dlsym(RTLD_DEFAULT, "gtk_widget_hide"));
    // Both are needed: a bar hidden without the signal would never be shown again. Returning here
    // leaves the bar visible and the stored position unrepeated.
    if (!connect || !hide) return;
    // Needs the bar that CreateMenu has set.
    hide(GetMenuBar()->GetHandle());
    connect(GetHandle(), "map-event", reinterpret_cast<void*>(&OnFrameMapped), this, nullptr, 0);
}

namespace {

int OnFrameMapped(void*, void*, void* data) {
    auto* frame = static_cast<CMainFrame*>(data);
    // Put off to the event loop, so that the bar and the move come after GTK has finished with the
    // map event.
    frame->CallAfter([frame] { frame->FinishMapped(); });
    // Zero tells GTK that the event is not consumed, so its other handlers still run.
    return 0;
}

}  // namespace

void CMainFrame::FinishMapped() {
    using Show = void (*)(void*);
    static const auto show = reinterpret_cast<Show>(dlsym(RTLD_DEFAULT, "gtk_widget_show"));
    if (show) show(GetMenuBar()->GetHandle());
    if (!mappedPosition_ || IsMaximized()) return;
    const wxPoint at = *mappedPosition_;
    // Emptied so that the move happens once: a later map event, as after the window was hidden,
    // must not undo where the user has put the frame.
    mappedPosition_.reset();
    Move(at);
}

void CMainFrame::CreateMenu() {
    const auto u = [](const char* s) { return wxString::FromUTF8(s); };
    auto* file = new wxMenu;
    file->Append(kCmdGetInfo, u("データ情報取得(&I)"));
    file->Append(kCmdDownloadData, u("データ吸い上げ(&G) ..."));
    file->Append(kCmdDeleteData, u("データ削除(&D) ..."));
    file->AppendSeparator();
    file->Append(kCmdRegisterUnits, u("子機登録(&R) ..."));
    file->AppendSeparator();
    file->Append(kCmdAppExit, u("終了(&X)"));
    auto* looks = new wxMenu;
    // Marked with the radio mark, but not as a radio group: GTK keeps one item of a group
    // always on, while the default style (214) is none of these four.
    using DrawAsRadio = void (*)(void*, int);
    static const auto drawAsRadio =
        reinterpret_cast<DrawAsRadio>(dlsym(RTLD_DEFAULT, "gtk_check_menu_item_set_draw_as_radio"));
    for (const LookItem& l : kLooks) {
        wxMenuItem* item = looks->AppendCheckItem(l.id, u(l.text));
        // Without the GTK function or the native item the entry keeps its check mark, which works
        // the same.
        if (drawAsRadio && item->GetMenuItem()) drawAsRadio(item->GetMenuItem(), 1);
    }
    auto* view = new wxMenu;
    view->Append(kCmdDisplayItems, u("表示項目設定(&D) ..."));
    view->Append(kCmdResetDisplayItems, u("表示項目の初期化(&I)"));
    view->AppendSeparator();
    view->Append(kCmdSettings, u("詳細設定(&S) ..."));
    view->AppendSeparator();
    view->AppendSubMenu(looks, u("アプリケーションの外観(&A)"));
    // GTK has no system menu, so the About box sits in the program's own menu.
    auto* help = new wxMenu;
    help->Append(kCmdHelp, u("ヘルプ(&H)..."));
    help->Append(kCmdGuide, u("操作ガイド(&O)..."));
    help->AppendSeparator();
    help->Append(kCmdAppAbout, u("バージョン情報(&A)..."));
    auto* bar = new wxMenuBar;
    bar->Append(file, u("ファイル(&F)"));
    bar->Append(view, u("表示(&V)"));
    bar->Append(help, u("ヘルプ(&H)"));
    SetMenuBar(bar);
}

void CMainFrame::BindCommands() {
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_TIMER, &CMainFrame::OnWaitTimer, this, CloseProtocol::kWaitTimerId);
    Bind(wxEVT_TIMER, &CMainFrame::OnCloseTimer, this, CloseProtocol::kCloseTimerId);

    // Exit goes through Close, so it meets the same question and waiting as the window's own close
    // button.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, kCmdAppExit);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { CAboutDlg(this).ShowModal(); }, kCmdAppAbout);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { view_->OnGetDataInfo(); }, kCmdGetInfo);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { view_->OnDownload(); }, kCmdDownloadData);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { view_->OnDelete(); }, kCmdDeleteData);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { view_->OnDisplayItems(); }, kCmdDisplayItems);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { view_->ResetDisplayItems(); }, kCmdResetDisplayItems);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnSettings(); }, kCmdSettings);
    Bind(
        wxEVT_MENU, [](wxCommandEvent&) { StartProgram(wxGetApp().ProgramDir() + "/HubCfgTool"); },
        kCmdRegisterUnits);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OpenHelpFile(kHelpBookManager); }, kCmdHelp);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OpenHelpFile(kHelpBookGuide); }, kCmdGuide);
    // The command id is itself the style number, so one handler serves the whole range and
    // ApplyLook takes the id unchanged.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& e) { ApplyLook(e.GetId()); }, kLookFirst, kLookLast);

    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& e) {
            // The count comes first, so with nothing selected the list of models is not built.
            e.Enable(view_->SelectedCount() > 0 && DownloadEnabled(view_->SelectedModels()));
        },
        kCmdDownloadData);
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& e) { e.Enable(DeleteEnabled(view_->SelectedCount())); },
        kCmdDeleteData);
    Bind(
        wxEVT_UPDATE_UI,
        [](wxUpdateUIEvent& e) { e.Enable(RegistrationEnabled(wxGetApp().flags)); },
        kCmdRegisterUnits);
    // A click toggles a check item by itself, even the one already chosen; this sets the marks
    // from look_ again. With style 214 none of the four is marked.
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(e.GetId() == look_); }, kLookFirst,
        kLookLast);
}

void CMainFrame::ApplyLook(int look) {
    wxBusyCursor wait;
    look_ = look;
    // The desktop's theme draws the frame; a new style only redraws it.
    Refresh(true);
    Update();
    WriteApplicationLook(AppProfile(), look);
}

void CMainFrame::OnSettings() {
    nq::Profile& profile = AppProfile();
    const int before = settings::Get(profile, settings::kAutoGetInfo, 0);
    CSettings dialog(this, wxGetApp().ProgramDir());
    dialog.ShowModal();
    // Read back from the profile instead of the dialog's result, so Cancel needs no case of its
    // own: with 1 before and after, PollAfterSettings gives None.
    const int after = settings::Get(profile, settings::kAutoGetInfo, 0);
    switch (PollAfterSettings(before, after, view_->IsListEmpty())) {
        case PollChange::Stop:
            view_->StopPollTimer();
            break;
        case PollChange::Start:
            view_->StartPollTimer();
            break;
        case PollChange::None:
            break;
    }
}

void CMainFrame::OpenHelpFile(unsigned fileNameId) {
    ShowHelpContext(
        nq::codepage::utf8ToWide(wxGetApp().ProgramDir()) + L"/" + kvx844dc::LoadText(fileNameId),
        kHelpTopicStart);
}

void CMainFrame::OnClose(wxCloseEvent& event) {
    // Without this, a second click on the close button during the wait would ask the user again.
    if (event.CanVeto() && ClosePending()) {
        event.Veto();  // already asked: the window goes once the operation has stopped
        return;
    }
    // A close that cannot be vetoed goes ahead whatever the view is doing, so the Veto below is
    // reached only where it is allowed.
    if (!event.CanVeto() || close_.MayCloseNow(view_->Busy())) {
        FinishClose();
        return;
    }
    // Refused whatever the answer: No leaves the frame open, Yes only starts the wait. An
    // operation that ends while the question is open is noticed at the first tick.
    event.Veto();
    if (!confirmClose()) return;
    close_.Confirmed();
    waitTimer_.Start(CloseProtocol::kWaitIntervalMs);
}

void CMainFrame::OnWaitTimer(wxTimerEvent&) {
    if (!close_.OperationHasStopped(view_->Busy())) return;
    waitTimer_.Stop();
    // Started in the same handler that stops the wait timer, so no event comes between them to
    // find ClosePending false.
    closeTimer_.StartOnce(CloseProtocol::kCloseDelayMs);
}

void CMainFrame::OnCloseTimer(wxTimerEvent&) {
    // ClosePending must be false by the time Close arrives, or OnClose would veto it as already
    // asked. If the view is busy even then, MayCloseNow refuses and the user is asked again.
    closeTimer_.Stop();
    // Closes now: the close was requested.
    CallAfter([this] { Close(); });
}

// The timers stop first, since a save can show a message whose event loop would let a tick in and
// start a new read. The placement is taken while the window still exists, and Destroy comes last
// because the saves go through view_.
void CMainFrame::FinishClose() {
    waitTimer_.Stop();
    closeTimer_.Stop();
    view_->StopPollTimer();
    view_->SaveColumnLayout();
    StorePlacement();
    view_->SaveOwnFiles();
    nq::ui::closeHelpWindows();  // help lives in the program, as HTML Help's window did
    Destroy();
}

void CMainFrame::StorePlacement() {
    const wxRect r = GetScreenRect();
    const wxSize screen = wxGetDisplaySize();
    // The size is that of the primary screen: a frame from 1000 to 2200 on a screen 1920 wide is
    // stored as the default rectangle.
    const FramePlacement p = PlacementToStore({r.x, r.y, r.x + r.width, r.y + r.height},
                                              IsMaximized(), IsIconized(), screen.x, screen.y);
    WriteFramePlacement(AppProfile(), p);
}
