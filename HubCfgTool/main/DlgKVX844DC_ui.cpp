/*
 * Builds the settings window as a dialog around one panel, which holds the page list, the page
 * book and the button row. Clicks and selections go from the panel into logic_, and logic_ answers
 * through the SheetView methods the panel implements. The dialog hands the parameter base and the
 * connection to the logic while it is constructed, and the first page is activated only when the
 * dialog is first shown. Esc, the close box, a cancel command and the logic's own close request
 * all end in RequestClose.
 */
#include "main/DlgKVX844DC_ui.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/simplebook.h>
#include <wx/utils.h>

#include "app/MessageHelpers.h"
#include "app/SheetKVX844DC.h"
#include "main/AboutDlg844DC_ui.h"
#include "main/HubCfgToolApp_ui.h"
#include "pages/PageRemoteUnit844DC_ui.h"
#include "params/PrmBase.h"

namespace {

// Paired by index with kButtonTexts, so both arrays must keep the same order and length.
constexpr int kButtonIds[] = {kSheetApply, kSheetUndo, kSheetClose, kSheetHelp, kSheetGuide};
// The English window texts, replaced by the captions of the string table.
const wchar_t* const kButtonTexts[] = {L"APPLY", L"UNDO", L"CLOSE", L"HELP", L"GUIDE"};

// Gives null when the running application is of another class, so callers test the result before
// they ask for the font.
CHubCfgTool844DCJPApp* App() {
    return dynamic_cast<CHubCfgTool844DCJPApp*>(wxTheApp);
}

}  // namespace

SheetKVX844DCWnd::SheetKVX844DCWnd(wxWindow* parent, bool noCollector)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL) {
    logic_.SetView(this);
    navigation_ = new wxListBox(this, wxID_ANY, wxDefaultPosition,
                                wxSize(SheetNavigationWidth(), -1), 0, nullptr, wxLB_SINGLE);
    book_ = new wxSimplebook(this, wxID_ANY);
    InstallSheetPages();
    // Each turn adds one entry to the book, the list, pageWindows_ and the logic, so one index
    // means the same page in all four. That is why a page without controls still gets a panel.
    for (auto& page : MakeSheetKVX844DCPages(noCollector)) {
        // A page without controls of its own yet is an empty panel.
        wxWindow* window = CreateSheetPageWindow(book_, page);
        if (!window) window = new wxPanel(book_, 407);
        book_->AddPage(window, page->Caption());
        navigation_->Append(page->Caption());
        pageWindows_.push_back(window);
        // The raw pointer is taken before the page is moved into logic_; the move hands over
        // ownership and leaves the page object where it is.
        window->Bind(wxEVT_SIZE, [this, p = page.get()](wxSizeEvent& e) {
            e.Skip();
            p->OnSize();
        });
        page->initialised = true;
        logic_.AddPage(std::move(page));
    }
    for (std::size_t i = 0; i < std::size(kButtonIds); ++i) {
        auto* b = new wxButton(this, kButtonIds[i], kButtonTexts[i]);
        b->SetLabel(SheetButtonCaption(kButtonIds[i]));
        b->Bind(wxEVT_BUTTON, &SheetKVX844DCWnd::OnButtonClicked, this);
        buttons_[kButtonIds[i]] = b;
    }
    // GUIDE is wider by 16 pixels, as in the original layout.
    buttons_[kSheetGuide]->SetMinSize(buttons_[kSheetGuide]->GetBestSize() + wxSize(16, 0));

    navigation_->Bind(wxEVT_LISTBOX, &SheetKVX844DCWnd::OnNavigation, this);
    // Enter does nothing anywhere in the sheet; a right click on the list does nothing either.
    Bind(wxEVT_CHAR_HOOK, &SheetKVX844DCWnd::OnCharHook, this);
    navigation_->Bind(wxEVT_RIGHT_UP, [](wxMouseEvent&) {});
    navigation_->Bind(wxEVT_RIGHT_DOWN, [](wxMouseEvent&) {});
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        LayoutControls();
    });
    // Comes last, when the controls that the SheetView methods work on exist.
    logic_.OnInitDialog();
}

SheetKVX844DCWnd::~SheetKVX844DCWnd() {
    // logic_ is a member and outlives this body, so it has to let go of the view before the panel
    // is torn down.
    logic_.SetView(nullptr);
}

wxButton* SheetKVX844DCWnd::Button(int id) const {
    const auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

wxWindow* SheetKVX844DCWnd::PageWindow(int index) const {
    return index >= 0 && index < static_cast<int>(pageWindows_.size())
               ? pageWindows_[static_cast<std::size_t>(index)]
               : nullptr;
}

// Sizes everything from HELP's best size. With a client area of 600 by 400 and HELP at 80 by 25, w
// is 85 and y is 370: HELP, CLOSE, UNDO and APPLY land at x 515, 430, 345 and 260, and GUIDE at 5
// with a width of 96. The max calls keep a very small window from producing negative sizes.
void SheetKVX844DCWnd::LayoutControls() {
    const wxSize client = GetClientSize();
    const wxSize help = buttons_[kSheetHelp]->GetBestSize();
    const int w = help.x + 5;
    const int y = client.y - help.y - 5;
    const int listWidth = SheetNavigationWidth();
    navigation_->SetSize(1, 1, std::max(0, listWidth - 2), std::max(0, y - 7));
    book_->SetSize(listWidth, 0, std::max(0, client.x - listWidth - 2), std::max(0, y - 5));
    int x = client.x - w;
    for (int id : {kSheetHelp, kSheetClose, kSheetUndo, kSheetApply}) {
        buttons_[id]->SetSize(x, y, help.x, help.y);
        x -= w;
    }
    buttons_[kSheetGuide]->SetSize(5, y, help.x + 16, help.y);
    logic_.OnResized();
}

void SheetKVX844DCWnd::ShowButton(int id, bool show) {
    if (wxButton* b = Button(id)) b->Show(show);
}

void SheetKVX844DCWnd::EnableButton(int id, bool enable) {
    if (wxButton* b = Button(id)) b->Enable(enable);
}

void SheetKVX844DCWnd::EnableNavigation(bool enable) {
    navigation_->Enable(enable);
    navigation_->Refresh();
}

void SheetKVX844DCWnd::ShowPage(int index) {
    if (index < 0 || index >= static_cast<int>(book_->GetPageCount())) return;
    // ChangeSelection, unlike SetSelection, sends no page change events.
    book_->ChangeSelection(static_cast<std::size_t>(index));
    if (navigation_->GetSelection() != index) navigation_->SetSelection(index);
}

// wx counts nested busy cursors; the flag lets repeated calls with the same state count once, so a
// single false restores the pointer.
void SheetKVX844DCWnd::SetBusyCursor(bool busy) {
    if (busy == busyCursor_) return;
    busyCursor_ = busy;
    if (busy)
        wxBeginBusyCursor();
    else
        wxEndBusyCursor();
}

bool SheetKVX844DCWnd::AskYesNoWarning(const std::wstring& title, const std::wstring& text) {
    // The leading :: selects the free function; without it the method would call itself.
    return ::AskYesNoWarning(title, text);
}

void SheetKVX844DCWnd::PostCloseRequest() {
    // Deferred to the event loop, so the logic code that asked for the close returns before the
    // dialog starts to end.
    CallAfter([this] {
        if (auto* dlg = dynamic_cast<DlgKVX844DC*>(GetParent())) dlg->RequestClose();
    });
}

void SheetKVX844DCWnd::OnNavigation(wxCommandEvent& event) {
    const int index = event.GetSelection();
    if (index != logic_.ActiveIndex()) logic_.SetActivePage(index);
}

void SheetKVX844DCWnd::OnButtonClicked(wxCommandEvent& event) {
    logic_.OnButton(event.GetId());
}

void SheetKVX844DCWnd::OnCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) return;
    event.Skip();
}

DlgKVX844DC::DlgKVX844DC(wxWindow* parent, std::shared_ptr<PrmBase> prmBase, bool noCollector)
    : wxDialog(parent, 401, GetAppTitle(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX),
      prmBase_(std::move(prmBase)) {
    if (CHubCfgTool844DCJPApp* app = App()) SetFont(app->DialogFont());
    // Dialog units depend on the font, so the font is set first. With base units of 8 by 16 this
    // gives 902 by 628 pixels.
    SetSize(ConvertDialogToPixels(wxSize(451, 314)));
    sheet_ = new SheetKVX844DCWnd(this, noCollector);
    if (CHubCfgTool844DCJPApp* app = App()) sheet_->SetFont(app->DialogFont());
    SetIcon(AppIcon());
    // The About entry lives in the dialog's own menu, opened by a right click on the sheet
    // outside its controls.
    if (!AboutMenuText().empty()) {
        sheet_->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
            wxMenu menu;
            menu.Append(kAboutCommand, AboutMenuText());
            // Returns once the menu is dismissed, so the menu can live on the stack.
            PopupMenu(&menu);
        });
        Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { AboutDlg844DC(this).ShowModal(); },
            kAboutCommand);
    }
    sheet_->Logic().SetPrmBase(prmBase_);
    sheet_->Logic().connection = ConnectionFromPrmBase(prmBase_.get());
    // Reads the connection stored on the line above, so it cannot come earlier.
    UpdateCaption();

    Bind(wxEVT_SIZE, &DlgKVX844DC::OnSize, this);
    Bind(wxEVT_SHOW, &DlgKVX844DC::OnShow, this);
    Bind(wxEVT_CLOSE_WINDOW, &DlgKVX844DC::OnClose, this);
    Bind(wxEVT_BUTTON, &DlgKVX844DC::OnCancel, this, wxID_CANCEL);
    // Turns off the dialog's built-in Esc handling, leaving the key to the hook below.
    SetEscapeId(wxID_NONE);
    // Esc reaches the close handler, as IDCANCEL did.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE)
            RequestClose();
        else
            e.Skip();
    });
    CentreOnScreen();
}

void DlgKVX844DC::UpdateCaption() {
    SetTitle(MainDialogCaption(sheet_->Logic().connection));
}

// The checks run in this order so that QueryClose is not consulted while navigation is locked, and
// the help window stays open when the close is refused.
void DlgKVX844DC::RequestClose() {
    SheetSettings& logic = sheet_->Logic();
    if (!logic.NavigationEnabled()) return;
    if (!logic.QueryClose()) return;
    // The help window the application's help object opened ends with the program.
    if (auto help = std::dynamic_pointer_cast<AppHelp844DC_JP>(TheAppHelp()))
        help->CloseHelpWindow();
    // EndModal is valid only for a dialog run with ShowModal; otherwise the window is just hidden.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}

void DlgKVX844DC::OnSize(wxSizeEvent& event) {
    event.Skip();
    // A minimised dialog leaves the sheet at its last size.
    if (sheet_ && !IsIconized()) sheet_->SetSize(GetClientSize());
}

void DlgKVX844DC::OnShow(wxShowEvent& event) {
    event.Skip();
    // Only the first show activates page 0, after the sheet has its real size; showing the dialog
    // again keeps the current page.
    if (event.IsShown() && firstShow_ && sheet_) {
        firstShow_ = false;
        sheet_->SetSize(GetClientSize());
        sheet_->Logic().SetActivePage(0);
    }
}

void DlgKVX844DC::OnClose(wxCloseEvent& event) {
    // Vetoed because RequestClose decides whether the dialog ends, and ends it itself.
    if (event.CanVeto()) event.Veto();
    RequestClose();
}

void DlgKVX844DC::OnCancel(wxCommandEvent&) {
    RequestClose();
}
