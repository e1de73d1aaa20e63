/*
 * Gives the tools page its window, the base unit reset its wait dialog, and the file requests
 * their wx dialogs. ToolsPageWnd builds the buttons, forwards their clicks to the page logic and
 * serves as its view from construction to destruction. When the logic asks for a reset,
 * DlgInitKVX844DC runs the operation on a worker thread while a timer moves the bar on the window
 * thread. The worker reaches the window only through CallAfter, and the dialog joins it before
 * ShowModal returns.
 */
#include "pages/PageTools844DC_ui.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <future>

#include "app/AppStartup.h"
#include "dialogs/FuncBase.h"
#include "dialogs/FuncSerialize.h"
#include "grid/DlgProperty_ui.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

struct ButtonText {
    int id;
    unsigned text;
};
// The order here is the order of creation; the positions come from LayoutControls.
constexpr ButtonText kButtonTexts[] = {
    {kToolsRemoteInfo, 2612},       {kToolsInitRemote, 2613},       {kToolsRepeaterInfo, 2614},
    {kToolsInitRepeater, 2165},     {kToolsInitBaseUnit, 2166},     {kToolsRecStop, 2632},
    {kToolsSaveRegistration, 2638}, {kToolsSendRegistration, 2639},
};
constexpr unsigned kTextRegistrationGroup = 2641;
constexpr int kButtonWidth = 300;
constexpr int kMessageControl = 535;
constexpr int kBarControl = 524;

// "description\npattern\n..." as wx wants it: "description|pattern|...".
wxString Wildcard(const std::wstring& filter) {
    // The escape character 0 keeps wxSplit from treating backslashes specially. Empty pieces are
    // dropped, so "Data\n*.dat\n" becomes "Data|*.dat" without a trailing bar, and an empty filter
    // becomes "*".
    wxString out;
    for (const wxString& piece : wxSplit(wxString(filter), '\n', 0)) {
        if (piece.empty()) continue;
        if (!out.empty()) out += "|";
        out += piece;
    }
    return out.empty() ? wxString("*") : out;
}

class WxFileDialogs : public FileDialogPresenter {
  public:
    std::wstring ChooseSaveFile(const FileDialogRequest& r) override {
        // The caller asks before replacing a file, in the program's own words.
        return Choose(r, wxFD_SAVE);
    }
    std::wstring ChooseOpenFile(const FileDialogRequest& r) override {
        return Choose(r, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    }

  private:
    // An empty string means the user cancelled.
    static std::wstring Choose(const FileDialogRequest& r, long style) {
        wxFileDialog dlg(static_cast<wxWindow*>(r.owner), r.title, r.initialFolder, wxString(),
                         Wildcard(r.filter), style);
        if (dlg.ShowModal() != wxID_OK) return {};
        return dlg.GetPath().ToStdWstring();
    }
};

}  // namespace

void InstallFileDialogs() {
    SetFileDialogPresenter(std::make_shared<WxFileDialogs>());
}

// page_ is bound through pageRef_, as the parameter is empty once moved from. Holding the shared
// pointer keeps the page alive as long as its window.
ToolsPageWnd::ToolsPageWnd(wxWindow* parent, std::shared_ptr<PageTools844DC> page)
    : wxPanel(parent, 407), pageRef_(std::move(page)), page_(*pageRef_) {
    SetFont(AppDialogFont());
    // A throwaway button, used only to measure the height in the dialog font; it is destroyed when
    // the constructor ends.
    wxButton cancel(this, wxID_CANCEL);
    const int height = 2 * cancel.GetBestSize().y;
    cancel.Hide();
    for (const ButtonText& b : kButtonTexts) {
        // The box has to exist before the two buttons it frames, so it is made on reaching the
        // first of them.
        if (b.id == kToolsSaveRegistration)
            group_ = new wxStaticBox(this, wxID_ANY, LoadText(kTextRegistrationGroup));
        auto* button = new wxButton(this, b.id, LoadText(b.text) + L"...", wxDefaultPosition,
                                    wxSize(kButtonWidth, height));
        buttons_[b.id] = button;
        button->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { page_.OnButton(e.GetId()); });
    }
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        LayoutControls();
    });
    // Comes after the loop because SetView sets button states by id, and an id not yet in buttons_
    // is ignored.
    page_.SetView(this);
    LayoutControls();
}

// Others may still hold the page after the window goes, so its pointer to this view is cleared.
ToolsPageWnd::~ToolsPageWnd() {
    page_.SetView(nullptr);
}

wxButton* ToolsPageWnd::Button(int id) const {
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

// Rows lie 5 pixels apart. With h = 50 they start at 5, 60, 115, 170, 225 and 280, the group box
// at 335, and its two buttons at 360 and 415. The box is 150 high and ends at 485, below the last
// button's end at 465.
void ToolsPageWnd::LayoutControls() {
    wxButton* first = Button(kToolsRemoteInfo);
    if (!first) return;
    const int h = first->GetSize().y;
    const int w = first->GetSize().x;
    const struct {
        int id, y;
    } rows[] = {{kToolsRemoteInfo, 5},
                {kToolsInitRemote, h + 10},
                {kToolsRecStop, 2 * h + 15},
                {kToolsRepeaterInfo, 3 * h + 20},
                {kToolsInitRepeater, 4 * h + 25},
                {kToolsInitBaseUnit, 5 * h + 30}};
    for (const auto& r : rows) Button(r.id)->Move(5, r.y);
    const int groupTop = 6 * h + 35;
    group_->SetSize(0, groupTop, w + 10, 3 * h);
    Button(kToolsSaveRegistration)->Move(5, groupTop + h / 2);
    Button(kToolsSendRegistration)->Move(5, groupTop + h / 2 + h + 5);
}

void ToolsPageWnd::EnableButton(int id, bool enable) {
    if (wxButton* b = Button(id)) b->Enable(enable);
}

// IsThisEnabled gives the button's own flag, where IsEnabled would also report false while a
// parent is disabled. The guard saves this value and later restores it.
bool ToolsPageWnd::IsButtonEnabled(int id) const {
    wxButton* b = Button(id);
    return b && b->IsThisEnabled();
}

bool ToolsPageWnd::RunInitBaseUnit(FuncInitializeKVX844DC& operation, const std::wstring& caption,
                                   const std::wstring& message) {
    DlgInitKVX844DC dialog(wxGetTopLevelParent(this), operation, caption, message);
    return dialog.ShowModal() == wxID_OK;
}

DlgInitKVX844DC::DlgInitKVX844DC(wxWindow* parent, FuncInitializeKVX844DC& operation,
                                 const std::wstring& caption, const std::wstring& message)
    : wxDialog(parent, 412, caption, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU),
      operation_(operation),
      timer_(this, 1) {
    SetFont(AppDialogFont());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    message_ = new wxStaticText(this, kMessageControl, message);
    bar_ = new wxGauge(this, kBarControl, 100, wxDefaultPosition, wxSize(280, -1));
    bar_->SetValue(0);
    sizer->Add(message_, 0, wxALL, 10);
    sizer->Add(bar_, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 10);
    // No Cancel: a reset that has begun cannot be called back.
    SetSizerAndFit(sizer);
    SetEscapeId(wxID_NONE);
    // Vetoes a close while the worker runs, unless the close cannot be refused.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        if (working_ && e.CanVeto())
            e.Veto();
        else
            e.Skip();
    });
    // Swallows Escape and lets other keys through.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() != WXK_ESCAPE) e.Skip();
    });
    Bind(wxEVT_TIMER, &DlgInitKVX844DC::OnTimer, this);
    CentreOnParent();
}

// A std::thread that is still joinable when destroyed ends the program, hence the join here too.
DlgInitKVX844DC::~DlgInitKVX844DC() {
    timer_.Stop();
    if (worker_.joinable()) worker_.join();
}

// The callback, the start time and working_ are all set before the thread starts, since the worker
// uses the operation at once and clears working_ when it finishes.
int DlgInitKVX844DC::ShowModal() {
    operation_.messages = 1;
    if (operation_.caption.empty()) operation_.caption = GetAppTitle();
    // The operation's messages are shown here, on the window thread, while the worker waits.
    operation_.onWindowThread = [this](const std::function<void()>& show) {
        std::promise<void> shown;
        CallAfter([&] {
            show();
            shown.set_value();
        });
        shown.get_future().wait();
    };
    start_ = std::chrono::steady_clock::now();
    timer_.Start(1000);
    working_ = true;
    worker_ = std::thread([this] { Work(); });
    const int result = wxDialog::ShowModal();
    timer_.Stop();
    if (worker_.joinable()) worker_.join();
    operation_.onWindowThread = nullptr;
    return result;
}

// Runs on the worker thread. Success fills the bar and leaves it full for a second before closing;
// failure closes the dialog at once with wxID_CANCEL.
void DlgInitKVX844DC::Work() {
    const bool ok = operation_.Execute();
    if (ok) {
        CallAfter([this] { bar_->SetValue(100); });
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
    working_ = false;
    CallAfter([this, ok] { EndModal(ok ? wxID_OK : wxID_CANCEL); });
}

void DlgInitKVX844DC::OnTimer(wxTimerEvent&) {
    // A tick that comes after success would otherwise pull the bar back from 100 to 95 or less.
    if (bar_->GetValue() >= 100) return;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start_);
    bar_->SetValue(InitBaseUnitProgress(static_cast<unsigned>(elapsed.count())));
}
