#include "app/MainFrame_ui.h"

#include <wx/artprov.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include "app/CurvexStartup.h"
#include "dialogs/ViewDialogs_ui.h"
#include "nq/codepage.h"
#include "nq/handover.h"
#include "nq/paths.h"
#include "nq/ui/help.h"
#include "text/CurvexText.h"
#include "view/CommandIds_ui.h"
#include "view/CurvexView_ui.h"
#include "view/ViewCommands.h"

using namespace curvex;

namespace {

// The tool bar's state as the framework kept it: one section per bar.
constexpr const wchar_t* kBarSection = L"ToolBar-Bar0";

// Each dropped file opens like a file from the command line, in the order dropped.
class DropTarget : public wxFileDropTarget {
  public:
    explicit DropTarget(CMainFrame* frame) : frame_(frame) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override {
        std::vector<std::string> paths;
        for (const wxString& f : files) {
            const std::string path = f.utf8_string();
            // The hand-over's limit applies to drops as well: such a path is passed by.
            if (path.size() > nq::handover::kMaxPathBytes) continue;
            paths.push_back(path);
        }
        // After the drop has finished, in the order dropped: each open may ask its question
        // in a modal box.
        frame_->CallAfter([frame = frame_, paths] {
            for (const std::string& p : paths) frame->View()->OpenInTurn(p);
        });
        return true;
    }

  private:
    CMainFrame* frame_;
};

// A recent file as the menu shows it: the path, shortened from the front beyond 30 characters.
wxString RecentLabel(std::size_t i, const std::string& path) {
    wxString p = wxString::FromUTF8(path);
    if (p.length() > RecentFileList::kDisplayLength) {
        const wxString name = p.AfterLast('/');
        p = name.length() + 4 >= RecentFileList::kDisplayLength
                ? name
                : "..." + p.Right(RecentFileList::kDisplayLength - 3);
    }
    p.Replace("&", "&&");
    return wxString::Format("&%zu %s", i + 1, p);
}

wxArtID ArtOf(int command) {
    using namespace cmd;
    switch (command) {
        case kOpen:
            return wxART_FILE_OPEN;
        case kSaveAll:
            return wxART_FILE_SAVE;
        case kDataList:
            return wxART_REPORT_VIEW;
        case kZoomIn:
            return wxART_PLUS;
        case kZoomOut:
            return wxART_MINUS;
        case kUndoZoom:
            return wxART_UNDO;
        case kPrint:
            return wxART_PRINT;
        case kHelpFinder:
            return wxART_HELP;
        default:
            return wxART_MISSING_IMAGE;
    }
}

}  // namespace

CMainFrame::CMainFrame() {
    nq::Profile profile = CurvexProfile();
    const wxRect desk = wxDisplay(0u).GetClientArea();
    const FramePlacement p = ReadFramePlacement(profile, desk.width, desk.height);
    Create(nullptr, wxID_ANY, wxString::FromUTF8(kAppTitleUtf8), wxPoint(p.x, p.y),
           wxSize(p.width, p.height), wxDEFAULT_FRAME_STYLE, kWindowClass);

    // The size a start raises a smaller saved one to is also the least the user can make it:
    // the graph and all eight rows of the channel list fit in it.
    SetMinSize(wxSize(kMinFrameWidth, kMinFrameHeight));
    BuildMenus();
    BuildToolBar();
    // The message pane, then kana, caps lock, num lock and scroll lock.
    CreateStatusBar(5);
    const int widths[5] = {-1, 40, 40, 40, 40};
    GetStatusBar()->SetStatusWidths(5, widths);
    view_ = new CCurvexView(this);
    const bool barShown = profile.getInt(kBarSection, L"Visible", 1) != 0;
    view_->ToolBarShown = barShown;
    // GTK lays a first frame out at 2 x 1 pixels while its show waits for the window manager's
    // frame extents, and the menu bar and tool bar each log a warning of that size at every
    // start. They come in once the frame has its real size.
    GetMenuBar()->Show(false);
    GetToolBar()->Show(false);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        if (barsShown_ || GetClientSize().x < kRealWidth) return;
        barsShown_ = true;
        CallAfter([this] {
            GetMenuBar()->Show(true);
            GetToolBar()->Show(view_->ToolBarShown);
            SendSizeEvent();
        });
    });
    UpdateRecentFiles();
    SetDropTarget(new DropTarget(this));

    // Home and End have no menu entry; their keys reach the view through the frame's table.
    wxAcceleratorEntry keys[2] = {
        wxAcceleratorEntry(wxACCEL_NORMAL, WXK_HOME, WxIdOf(cmd::kHome)),
        wxAcceleratorEntry(wxACCEL_NORMAL, WXK_END, WxIdOf(cmd::kEnd)),
    };
    SetAcceleratorTable(wxAcceleratorTable(2, keys));

    Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        if (const int command = CommandOfWxId(e.GetId())) OnCommand(command);
    });
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        const int command = CommandOfWxId(e.GetId());
        if (!command) return e.Skip();
        const CommandUi ui = view_->CommandState(command);
        e.Enable(ui.enabled || helpMode_);
        if (e.IsCheckable()) e.Check(ui.checked);
    });
    // F1: the main window's topic, or in an open menu the highlighted entry's.
    nq::ui::bindHelpKey(
        this, [this] { WinHelp(0x20000 + 128); },
        [this](int wxId) { WinHelp(HelpContextOfCommand(CommandOfWxId(wxId))); });
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    // A file opened by a drop or a second start has entered the list meanwhile.
    Bind(wxEVT_MENU_OPEN, [this](wxMenuEvent& e) {
        if (e.GetMenu() == fileMenu_) UpdateRecentFiles();
        e.Skip();
    });
    Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        UpdateIndicators();
        e.Skip();
    });
    // Help mode: a click on a bar asks for that bar's topic.
    GetStatusBar()->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        if (!helpMode_) return e.Skip();
        helpMode_ = false;
        SetCursor(wxNullCursor);
        WinHelp(0x20000 + 59393);
    });
}

void CMainFrame::BuildMenus() {
    auto* bar = new wxMenuBar;
    for (const MenuDef& def : MainMenus()) {
        auto* menu = new wxMenu;
        for (int command : def.items) {
            if (command == 0) {
                menu->AppendSeparator();
                continue;
            }
            if (command == cmd::kRecentFile1) {
                fileMenu_ = menu;
                recentPosition_ = static_cast<int>(menu->GetMenuItemCount());
                continue;
            }
            const ViewCommand* c = FindCommand(command);
            const bool checkable =
                c->rule == Enable::DataList || c->rule == Enable::Channel || c->rule == Enable::Bar;
            if (checkable)
                menu->AppendCheckItem(WxIdOf(command), MenuLabel(c->text));
            else
                menu->Append(WxIdOf(command), MenuLabel(c->text));
        }
        bar->Append(menu, wxString::FromUTF8(def.title));
    }
    SetMenuBar(bar);
}

void CMainFrame::BuildToolBar() {
    wxToolBar* tb = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
    for (int command : ToolBarItems()) {
        if (!command) {
            tb->AddSeparator();
            continue;
        }
        const ViewCommand* c = FindCommand(command);
        wxString tip = MenuLabel(c->text).BeforeFirst('\t');
        tip.Replace("&", "");
        if (c->rule == Enable::DataList)
            tb->AddCheckTool(WxIdOf(command), tip,
                             wxArtProvider::GetBitmap(ArtOf(command), wxART_TOOLBAR), wxNullBitmap,
                             tip);
        else
            tb->AddTool(WxIdOf(command), tip,
                        wxArtProvider::GetBitmap(ArtOf(command), wxART_TOOLBAR), tip);
    }
    tb->Realize();
}

void CMainFrame::UpdateRecentFiles() {
    if (!fileMenu_ || !view_) return;
    for (int i = 0; i < recentShown_; ++i) fileMenu_->Destroy(wxID_FILE1 + i);
    const RecentFileList& list = view_->Document().RecentFiles();
    recentShown_ = static_cast<int>(std::min<std::size_t>(list.size(), RecentFileList::kSize));
    for (int i = 0; i < recentShown_; ++i)
        fileMenu_->Insert(recentPosition_ + i, wxID_FILE1 + i, RecentLabel(i, list[i]));
}

void CMainFrame::UpdateIndicators() {
    wxStatusBar* bar = GetStatusBar();
    if (!bar) return;
    auto set = [bar](int field, const char* text) {
        const wxString t = wxString::FromUTF8(text);
        if (bar->GetStatusText(field) != t) bar->SetStatusText(t, field);
    };
    // The kana state has no key state here; its pane stays empty.
    set(2, wxGetKeyState(WXK_CAPITAL) ? "CAP" : "");
    set(3, wxGetKeyState(WXK_NUMLOCK) ? "NUM" : "");
    set(4, wxGetKeyState(WXK_SCROLL) ? "SCRL" : "");
}

void CMainFrame::OnCommand(int command) {
    using namespace cmd;
    if (helpMode_ && command != kContextHelp) {
        // Context help: the chosen command's topic instead of the command.
        helpMode_ = false;
        SetCursor(wxNullCursor);
        WinHelp(HelpContextOfCommand(command));
        return;
    }
    switch (command) {
        case kOpen:
            OnOpen();
            break;
        case kExit:
            Close();
            break;
        case kHelpFinder:
            OnHelpFinder();
            break;
        case kContextHelp:
            helpMode_ = true;
            SetCursor(wxCursor(wxCURSOR_QUESTION_ARROW));
            break;
        case kAbout: {
            CAboutDlg dlg(this);
            dlg.ShowModal();
            break;
        }
        case kToolBar: {
            const bool show = !view_->ToolBarShown;
            if (barsShown_) GetToolBar()->Show(show);
            view_->ToolBarShown = show;
            SendSizeEvent();
            break;
        }
        case kStatusBar: {
            const bool show = !GetStatusBar()->IsShown();
            GetStatusBar()->Show(show);
            view_->StatusBarShown = show;
            SendSizeEvent();
            break;
        }
        default:
            view_->DoCommand(command);
            break;
    }
    UpdateRecentFiles();
}

void CMainFrame::OnOpen() {
    view_->OpenFromDialog();
}

void CMainFrame::OnClose(wxCloseEvent& e) {
    if (!view_->CanClose() && e.CanVeto()) {
        e.Veto();
        return;
    }
    nq::Profile profile = CurvexProfile();
    profile.writeInt(kBarSection, L"BarID", cmd::kToolBar);
    profile.writeInt(kBarSection, L"Visible", view_->ToolBarShown ? 1 : 0);
    // The placement as the frame goes: its rectangle on the screen.
    const wxRect r = GetRect();
    SaveFramePlacement(profile, {r.x, r.y, r.width, r.height});
    nq::ui::closeHelpWindows();  // help lives in the program, as HTML Help's window did
    e.Skip();
}

namespace {
void HelpFailed(wxWindow* parent) {
    wxMessageBox(wxString(nq::codepage::toWide(Text(StartText::HelpFailed), nq::codepage::kCp932)),
                 wxString::FromUTF8(kAppTitleUtf8), wxOK, parent);
}
}  // namespace

void CMainFrame::OnHelpFinder() {
    ShowHelpTopic(HelpTopicFor(0x10000 + cmd::kHelpFinder));
}

void CMainFrame::ShowHelpTopic(int topic) {
    const std::wstring file = nq::codepage::utf8ToWide(HelpFilePath(nq::paths::programDir()));
    if (!nq::ui::showHelpContext(file, topic)) HelpFailed(this);
}

void CMainFrame::WinHelp(unsigned contextId) {
    ShowHelpTopic(HelpTopicFor(contextId));
}
