/*
 * Builds the update checker's dialog and serves as the window behind both the check and the
 * background flow. RunModal asks the flow how to start, then runs either a modal dialog or a
 * hidden window on its own event loop. The check calls back into CheckStarted, ReplyArriving,
 * SessionClosed, ShowResults and ConnectionFailed, which move the button, progress and list along
 * and pass the outcome to the flow. Timers are shared by id: two belong to the window's own
 * display and the rest go to the flow. List rows lead to records through rows_, which must stay in
 * step with the list control.
 */
#include "window/NqUpdateToolDlg_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/hyperlink.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <ctime>

#include "about/AboutDlg_ui.h"
#include "common/MessageBox_ui.h"
#include "common/UpdateToolIcons_ui.h"
#include "nq/codepage.h"
#include "nq/process.h"
#include "nq/textformat.h"
#include "nq/ui/app.h"
#include "settings/KeyChord_ui.h"
#include "settings/Settings_ui.h"
#include "text/LoadResText.h"
#include "window/TrayIcon_ui.h"

namespace {

// The mark of a newer record in the list, 30 x 10 pixels.
wxBitmap NewMark() {
    wxBitmap bitmap(30, 10);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxRED_BRUSH);
    dc.Clear();
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(wxFont(wxFontInfo(6).Bold()));
    // The text is centred by halving what is left over: a text 20 pixels wide starts at x = (30 -
    // 20) / 2 = 5.
    const wxSize text = dc.GetTextExtent("NEW");
    dc.DrawText("NEW", (30 - text.x) / 2, (10 - text.y) / 2);
    // The bitmap must be released from the drawing context before it is used elsewhere, such as in
    // the image list.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// One step per second of waiting. The first tick shows 0, so the bar is full at tick 151 and stays
// there.
constexpr int kProgressRange = 150;
// What a report list's cell keeps beside its text, both sides together.
constexpr int kCellMargins = 16;

}  // namespace

// The check and the flow receive this window before its controls exist, so neither may call back
// into it until the constructor is done. The two lambdas read and write the startup setting only
// when the flow asks.
CNqUpdateToolDlg::CNqUpdateToolDlg(UpdateControlValues& values, wxWindow* parent)
    : wxDialog(parent, IDD, values.windowTitle, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      values_(values),
      versions_(values, TheUpdateLog()),
      check_(values, TheUpdateLog(), *this),
      flow_(values, TheUpdateLog(), *this,
            {[this] { return ReadStartupSetting(values_); },
             [this](std::uint32_t v) { return WriteStartupSetting(values_, v); }}) {
    checkButton_ = new wxButton(this, IDC_CHECK, LoadResText(503));
    // The button holds either caption at one size: "中止" would otherwise shrink it.
    const wxSize stop = checkButton_->GetBestSize();
    // Text 504 is the caption of a button ready to start a check, and it stays on after the
    // measuring. Text 503 replaces it while a check can be stopped.
    checkButton_->SetLabel(LoadResText(504));
    wxSize both = checkButton_->GetBestSize();
    both.IncTo(stop);
    checkButton_->SetMinSize(both);
    list_ = new wxListView(this, IDC_LIST, wxDefaultPosition, wxSize(560, 150),
                           wxLC_REPORT | wxLC_SINGLE_SEL);
    explanation_ = new wxTextCtrl(this, IDC_EXPLANATION, wxString(), wxDefaultPosition,
                                  wxSize(560, 80), wxTE_MULTILINE | wxTE_READONLY);
    details_ = new wxGenericHyperlinkCtrl(this, IDC_DETAILS, L"選択したアップデート内容の詳細",
                                          wxString());
    download_ = new wxGenericHyperlinkCtrl(this, IDC_DOWNLOAD,
                                           L"選択したアップデートを\nダウンロードする", wxString());
    details_->SetToolTip(LoadResText(1004));
    download_->SetToolTip(LoadResText(1009));
    settingsButton_ = new wxButton(this, IDC_SETTINGS, L"設定 ...");
    about_ = new wxGenericHyperlinkCtrl(this, IDC_ABOUT, L"このソフトウェアについて", wxString());
    progress_ = new wxGauge(this, IDC_PROGRESS, kProgressRange, wxDefaultPosition, wxSize(200, -1));
    counter_ = new wxStaticText(this, IDC_COUNTER, wxString(), wxDefaultPosition, wxSize(60, -1),
                                wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    testMode_ = new wxCheckBox(this, IDC_TEST_MODE, L"Test Mode");
    testLabel_ = new wxStaticText(this, IDC_TEST_LABEL, L"http://");
    testHost_ = new wxTextCtrl(this, IDC_TEST_HOST, wxString(), wxDefaultPosition, wxSize(200, -1));
    // These stay hidden until the key chord calls ShowTestControls. Their row reserves no space,
    // unlike the links, so the window is first fitted without them.
    for (wxWindow* w : std::initializer_list<wxWindow*>{testMode_, testLabel_, testHost_})
        w->Hide();
    auto* close = new wxButton(this, wxID_CANCEL, L"閉じる");
    close->SetDefault();

    // A link or the progress that hides keeps its place, so that nothing else moves.
    auto* links = new wxBoxSizer(wxHORIZONTAL);
    links->Add(details_, 0, wxALIGN_CENTER_VERTICAL | wxRESERVE_SPACE_EVEN_IF_HIDDEN);
    links->AddSpacer(24);
    links->Add(download_, 0, wxALIGN_CENTER_VERTICAL | wxRESERVE_SPACE_EVEN_IF_HIDDEN);
    links->AddStretchSpacer();
    links->Add(progress_, 0, wxALIGN_CENTER_VERTICAL | wxRESERVE_SPACE_EVEN_IF_HIDDEN);
    links->Add(counter_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 4);
    auto* test = new wxBoxSizer(wxHORIZONTAL);
    test->Add(testMode_, 0, wxALIGN_CENTER_VERTICAL);
    test->Add(testLabel_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 12);
    test->Add(testHost_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 2);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(checkButton_);
    buttons->Add(settingsButton_, 0, wxLEFT, 8);
    buttons->Add(about_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 16);
    buttons->AddStretchSpacer();
    buttons->Add(close);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(list_, 1, wxEXPAND | wxALL, 8);
    top->Add(explanation_, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(links, 0, wxEXPAND | wxALL, 8);
    top->Add(test, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);
    SetIcon(UpdateToolIcon(kProgramIcon));

    Bind(wxEVT_BUTTON, &CNqUpdateToolDlg::OnCheck, this, IDC_CHECK);
    Bind(wxEVT_BUTTON, &CNqUpdateToolDlg::OnSettings, this, IDC_SETTINGS);
    Bind(wxEVT_BUTTON, &CNqUpdateToolDlg::OnCloseButton, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CNqUpdateToolDlg::OnClose, this);
    // Bound without an id, so every timer made by Timer() arrives in the one handler, which tells
    // them apart by id.
    Bind(wxEVT_TIMER, &CNqUpdateToolDlg::OnTimer, this);
    list_->Bind(wxEVT_LIST_ITEM_SELECTED, &CNqUpdateToolDlg::OnRowSelected, this);
    // The handlers do not skip the event, which keeps the link controls from opening their own,
    // empty address.
    details_->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) { OnLink(LinkKind::Details); });
    download_->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) { OnLink(LinkKind::Download); });
    about_->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) { ShowAboutBox(); });
    chord_ = std::make_unique<KeyChordWatch>(this, [this] { ShowTestControls(); });

    // Read each time the check asks for it rather than once here, so a proxy changed later is
    // picked up.
    check_.SetProxySource([this] { return ReadProxySettings(values_); });
    check_.SetVersionReset([this](const UpdateRecord& r) { versions_.ResetStoredVersion(r); });
    SetUpWindow();
}

// Sources of late calls go first: the presence announcement, the key watch, the timers and the
// tray icon. The records are stored last but still in the destructor's body, because check_ and
// versions_ must be alive for it.
CNqUpdateToolDlg::~CNqUpdateToolDlg() {
    presence_.withdraw();
    chord_.reset();
    for (auto& [id, timer] : timers_) timer->Stop();
    if (tray_) tray_->RemoveIcon();
    tray_.reset();
    // What this window listed counts as shown, whether or not the user looked at it.
    for (const UpdateRecord& r : check_.Records()) versions_.StoreShownVersion(r);
}

// Once, from the constructor: not wx's InitDialog, which runs again at every Show and ShowModal
// and would add the columns again and put back the first explanation over a check's.
void CNqUpdateToolDlg::SetUpWindow() {
    SetTitle(values_.windowTitle);
    SetUpList();
    counter_->SetLabel(wxString());
    explanation_->SetValue(LoadResText(1016));
    progress_->Hide();
    counter_->Hide();
    // The layout must come before the columns are sized, since their widths derive from the list's
    // client width.
    Layout();
    SizeListColumns();
}

void CNqUpdateToolDlg::SetUpList() {
    list_->AppendColumn(LoadResText(500), wxLIST_FORMAT_LEFT);
    list_->AppendColumn(LoadResText(501), wxLIST_FORMAT_LEFT);
    list_->AppendColumn(LoadResText(502), wxLIST_FORMAT_LEFT);
    // Holds a single image, so index 0 is the "NEW" mark that ShowResults gives to newer rows.
    // AssignImageList hands ownership to the list, so nothing here deletes it.
    auto* images = new wxImageList(30, 10, false, 1);
    images->Add(NewMark());
    list_->AssignImageList(images, wxIMAGE_LIST_SMALL);
}

// Shares the width out as 64, 18 and 18 percent, less a pixel each. A width of 556 gives 354, 99
// and 99. If the date needs 110, it takes the missing 11 from the subject, giving 343, 99 and 110,
// so the total does not grow.
void CNqUpdateToolDlg::SizeListColumns() {
    const int width = list_->GetClientSize().x;
    int subject = width * 64 / 100 - 1;
    const int version = width * 18 / 100 - 1;
    int date = width * 18 / 100 - 1;
    // The widest date of a non-Japanese system ("Sep 28 2088"), with the cell's margins, is
    // whole; the subject gives up what it needs.
    int widest = list_->GetTextExtent(LoadResText(502)).x;
    // Month names differ in width, so all twelve are measured; day 28 exists in each of them. Noon
    // with the daylight saving flag left open keeps mktime from slipping to a neighbouring day.
    for (int month = 0; month < 12; ++month) {
        std::tm tm{};
        tm.tm_year = 2088 - 1900;
        tm.tm_mon = month;
        tm.tm_mday = 28;
        tm.tm_hour = 12;
        tm.tm_isdst = -1;
        widest = std::max(widest, list_->GetTextExtent(FormatUpdateDate(std::mktime(&tm))).x);
    }
    const int needed = widest + FromDIP(kCellMargins);
    if (date < needed) {
        subject -= needed - date;
        date = needed;
    }
    list_->SetColumnWidth(0, subject);
    list_->SetColumnWidth(1, version);
    list_->SetColumnWidth(2, date);
}

// Returns when the window is finished with, or at once when the flow decides that the program
// ends. SetUp has to run first, as it may ask questions and change the start argument.
void CNqUpdateToolDlg::RunModal() {
    switch (flow_.SetUp()) {
        case SetUpOutcome::Ends:
            return;
        case SetUpOutcome::Manual:
            // The request comes on the listener's thread; queued on the dialog itself, it goes
            // with the dialog should that close first.
            presence_.announce(values_.windowTitle, true,
                               [this] { CallAfter([this] { nq::ui::raiseWindow(this); }); });
            ShowModal();
            return;
        case SetUpOutcome::Background:
            break;
    }
    // Hidden, the window runs on its timers in a loop of its own: a modal loop would end the
    // moment the window is hidden.
    presence_.announce(values_.windowTitle, false, {});
    wxGUIEventLoop loop;
    // Lets OnClose end the loop. The loop lives on this stack frame, so the pointer is cleared as
    // soon as Run returns. A window opened later by ShowAsManualWindow goes on in this same loop
    // and is not modal.
    backgroundLoop_ = &loop;
    loop.Run();
    backgroundLoop_ = nullptr;
}

// Translates the selected row into an index into the check's records. Without a selection the row
// is -1 and the result is empty, as it is for a row beyond rows_.
std::optional<std::size_t> CNqUpdateToolDlg::SelectedRecord() const {
    const long row = list_->GetFirstSelected();
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return std::nullopt;
    return rows_[row].record;
}

// Creates the timer on first use and keeps it until the window goes. Starting an id again
// therefore restarts the same timer instead of adding a second one.
wxTimer& CNqUpdateToolDlg::Timer(int id) {
    std::unique_ptr<wxTimer>& timer = timers_[id];
    if (!timer) timer = std::make_unique<wxTimer>(this, id);
    return *timer;
}

bool CNqUpdateToolDlg::TimerRunning(int id) const {
    // Looks the id up with find, because indexing would insert an empty entry that the
    // destructor's loop would then dereference.
    const auto it = timers_.find(id);
    return it != timers_.end() && it->second->IsRunning();
}

// Takes the same path as a real tick, at once. OnTimer stops a one-shot timer first, so one that
// was still pending does not fire again later.
void CNqUpdateToolDlg::FireTimer(int id) {
    wxTimerEvent event(Timer(id));
    OnTimer(event);
}

void CNqUpdateToolDlg::OnTimer(wxTimerEvent& event) {
    const int id = event.GetId();
    // The background start timer runs a whole check inside this call, so other timers can arrive
    // nested while it waits. Exceptions are caught here so that none escapes into the event loop.
    try {
        // Every timer but the progress counter fires once.
        if (id != IDT_PROGRESS) Timer(id).Stop();
        if (id == IDT_STOP_BUTTON)
            OnStopButtonTimer();
        else if (id == IDT_PROGRESS)
            OnProgressTimer();
        else
            flow_.OnTimer(id);
    } catch (const std::exception& e) {
        wxLogError("timer %d: %s", id, e.what());
    }
}

void CNqUpdateToolDlg::OnCheck(wxCommandEvent&) {
    try {
        ApplyTestMode();
        // The same call starts a check when idle and stops one that is running, so the button
        // needs only one handler.
        check_.StartUpdateCheck();
    } catch (const std::exception& e) {
        wxLogError("update check: %s", e.what());
    }
}

void CNqUpdateToolDlg::ApplyTestMode() {
    if (testMode_->GetValue())
        check_.SetTestHost(testHost_->GetValue().ToStdWstring());
    else
        check_.SetTestHost(std::nullopt);
}

void CNqUpdateToolDlg::ShowTestControls() {
    for (wxWindow* w : std::initializer_list<wxWindow*>{testMode_, testLabel_, testHost_})
        w->Show();
    // The controls had no space reserved, so the window has to grow to take in their row.
    Layout();
    Fit();
}

void CNqUpdateToolDlg::OnSettings(wxCommandEvent&) {
    CSettings settings(this, values_);
    settings.ShowModal();
}

void CNqUpdateToolDlg::ShowAboutBox() {
    CAboutDlg about(this, values_);
    about.ShowModal();
}

void CNqUpdateToolDlg::OnClose(wxCloseEvent&) {
    // A check waits inside this window's events: stop it, so that it ends with the window.
    if (check_.state() != UpdateCheck::Idle) check_.StartUpdateCheck();
    if (tray_) tray_->RemoveIcon();
    tray_.reset();
    // A modal window ends ShowModal in RunModal. The background window is only hidden, and leaving
    // its loop lets RunModal return. The object itself is not destroyed here.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
    if (backgroundLoop_) backgroundLoop_->Exit();
}

// Escape comes here too, as a click of the cancel button.
void CNqUpdateToolDlg::OnCloseButton(wxCommandEvent&) {
    // Goes through the close event, so that a running check is stopped and the tray icon removed
    // in OnClose whichever way the window is closed.
    Close();
}

// Runs two seconds after CheckStarted disabled the button; until then a second click cannot stop
// the check just begun.
void CNqUpdateToolDlg::OnStopButtonTimer() {
    checkButton_->SetLabel(LoadResText(503));
    checkButton_->Enable();
}

void CNqUpdateToolDlg::OnProgressTimer() {
    // The bar and counter appear with the first tick, so a check that ends within a second never
    // shows them.
    if (!progress_->IsShown() || !counter_->IsShown()) {
        progress_->Show();
        counter_->Show();
        Layout();
    }
    // Capped because the steps go on counting past the gauge's range. At the first tick the bar
    // stands at 0 while the counter reads "- 1 -".
    progress_->SetValue(std::min(progressSteps_, kProgressRange));
    ++progressSteps_;
    ++progressSeconds_;
    counter_->SetLabel(nq::text::format(L"- %d -", {progressSeconds_}));
}

void CNqUpdateToolDlg::OnRowSelected(wxListEvent&) {
    const std::optional<std::size_t> record = SelectedRecord();
    if (!record || *record >= check_.Records().size()) return;
    const UpdateRecord& r = check_.Records()[*record];
    explanation_->SetValue(r.expln);
    const LinkVisibility links = LinksFor(r);
    details_->Show(links.details);
    download_->Show(links.download);
    Layout();
}

void CNqUpdateToolDlg::OnLink(LinkKind kind) {
    try {
        // The selection may be empty; OnLinkClicked receives that too and picks the message. The
        // message is shown before anything opens, and an empty target means that the message is
        // all.
        const LinkAction action = OnLinkClicked(kind, check_.Records(), SelectedRecord());
        DoMessageBox(nq::text::format(LoadResText(action.messageId), {action.subject}),
                     wxOK | wxICON_INFORMATION, this);
        if (!action.open.empty()) nq::process::openDocument(nq::codepage::wideToUtf8(action.open));
    } catch (const std::exception& e) {
        wxLogError("link: %s", e.what());
    }
}

// List and rows_ are emptied together, since a row number is only meaningful while both hold the
// same rows.
void CNqUpdateToolDlg::ClearResults() {
    list_->DeleteAllItems();
    rows_.clear();
}

void CNqUpdateToolDlg::CheckStarted() {
    checkButton_->Disable();
    counter_->SetLabel(wxString());
    explanation_->Clear();
    // Selecting a row in an earlier result may have hidden either link, so both come back for the
    // new check.
    details_->Show();
    download_->Show();
    Layout();
    progressSteps_ = 0;
    progressSeconds_ = 0;
    Timer(IDT_STOP_BUTTON).StartOnce(2000);
    Timer(IDT_PROGRESS).Start(1000);
}

void CNqUpdateToolDlg::CheckButtonReady() {
    // Stopped first: if it fired later, it would put the stop caption back on a button that is
    // ready to start.
    Timer(IDT_STOP_BUTTON).Stop();
    checkButton_->SetLabel(LoadResText(504));
    checkButton_->Enable();
}

void CNqUpdateToolDlg::ReplyArriving() {
    // The waiting is over, so the seconds stand still at their last value and the bar drops to
    // zero. Both stay visible until SessionClosed.
    Timer(IDT_PROGRESS).Stop();
    progress_->SetValue(0);
}

void CNqUpdateToolDlg::SessionClosed() {
    Timer(IDT_STOP_BUTTON).Stop();
    // Has to stop before the controls hide, because another tick would show them again.
    Timer(IDT_PROGRESS).Stop();
    progress_->SetValue(0);
    progress_->Hide();
    counter_->Hide();
    Layout();
    flow_.OnSessionClosed();
}

void CNqUpdateToolDlg::ConnectionFailed() {
    // In the background no message appears; the flow ends the program through its timers instead.
    if (IsBackgroundMode(values_)) {
        flow_.OnConnectionError();
        return;
    }
    DoMessageBox(nq::text::format(LoadResText(1012), {values_.productName}), wxOK | wxICON_NONE,
                 this);
}

void CNqUpdateToolDlg::ShowResults(const std::vector<UpdateRecord>& records) {
    const ResultDisplay display = BuildUpdateResults(
        records, IsBackgroundMode(values_), SystemLanguageIsJapanese(),
        [this](const UpdateRecord& r) { return versions_.CompareStoredVersion(r); },
        TheUpdateLog());
    // Replaces the mapping while the loop below only appends to the list, so the list must already
    // be empty. Appending in order keeps list row n equal to rows_[n], which SelectedRecord relies
    // on.
    rows_ = display.rows;
    for (const ResultRow& row : rows_) {
        const long at = list_->InsertItem(list_->GetItemCount(), row.subject, row.newer ? 0 : -1);
        list_->SetItem(at, 1, row.version);
        list_->SetItem(at, 2, row.date);
    }
    explanation_->SetValue(LoadResText(display.explanationId));
    // Comes last because the flow may arm a timer that asks about opening the window; outside
    // background mode it does nothing.
    flow_.OnResults(display.next);
}

// ---- the background flow's window ----

void CNqUpdateToolDlg::StartTimer(int id, int milliseconds) {
    Timer(id).StartOnce(milliseconds);
}

void CNqUpdateToolDlg::HideWindow() {
    // Only a visible window updates the rectangle, so the repeated hide from the timer leaves it
    // alone. A window that was never shown has none yet and takes its current one.
    if (IsShown()) remembered_ = GetRect();
    if (remembered_.IsEmpty()) remembered_ = GetRect();
    Hide();
}

bool CNqUpdateToolDlg::AskYesNo(const std::wstring& text) {
    // While hidden the question stands on its own, above everything.
    return DoMessageBox(text, wxYES_NO | wxICON_NONE | wxSTAY_ON_TOP, IsShown() ? this : nullptr) ==
           wxID_YES;
}

void CNqUpdateToolDlg::Inform(const std::wstring& text) {
    DoMessageBox(text, wxOK | wxICON_INFORMATION, IsShown() ? this : nullptr);
}

void CNqUpdateToolDlg::MoveToTopLeft() {
    // The client area leaves out panels and taskbars, so the corner is not covered by them.
    const wxRect area = wxDisplay(static_cast<unsigned>(0)).GetClientArea();
    Move(area.GetTopLeft());
}

void CNqUpdateToolDlg::BecomeToolWindow() {
    SetWindowStyleFlag(GetWindowStyleFlag() | wxFRAME_NO_TASKBAR);
}

bool CNqUpdateToolDlg::AddTrayIcon(int image) {
    if (!UpdateTrayIcon::Available()) return false;
    // The icon's exit choice goes to the flow, which removes the icon and posts the close. If the
    // image cannot be shown the object is dropped, and the flow carries on as on a desktop without
    // a notification area.
    tray_ = std::make_unique<UpdateTrayIcon>([this] { flow_.OnTrayExit(); });
    if (tray_->ShowImage(image)) return true;
    tray_.reset();
    return false;
}

void CNqUpdateToolDlg::SetTrayImage(int image) {
    if (tray_) tray_->ShowImage(image);
}

void CNqUpdateToolDlg::RemoveTrayIcon() {
    if (tray_) tray_->RemoveIcon();
    // Not deleted here: this may run inside the icon's own menu handler.
    if (tray_) CallAfter([this] { tray_.reset(); });
}

void CNqUpdateToolDlg::PostClose() {
    // Queued so that the timer or menu handler that asked for it can return first. The flow calls
    // RemoveTrayIcon before this, so the icon's deletion is already ahead in the queue.
    CallAfter([this] { Close(); });
}

// Returns only when the check has ended, which RunCheck depends on. It catches nothing itself: an
// exception passes through the flow to the handler in OnTimer.
void CNqUpdateToolDlg::StartCheck() {
    ApplyTestMode();
    check_.StartUpdateCheck();
}

void CNqUpdateToolDlg::ShowAsManualWindow() {
    // Centred where the hidden window stood, kept on the screen.
    const wxRect was = remembered_.IsEmpty() ? GetRect() : remembered_;
    const wxRect area = wxDisplay(static_cast<unsigned>(0)).GetClientArea();
    // The remembered top-left corner becomes the new centre. A window of 600 x 400 remembered at
    // (800, 500) goes to (500, 300); one remembered at (0, 0) would go to (-300, -200) and is
    // pulled back below.
    wxRect shown(was.x - was.width / 2, was.y - was.height / 2, was.width, was.height);
    // The inner max keeps the upper bound from falling under the lower one, which clamp does not
    // allow. With an area from 0 to 1023 and a width of 1200 the bound would be -177, so 0 is used
    // and the left edge stays visible.
    shown.x = std::clamp(shown.x, area.x, std::max(area.x, area.GetRight() - shown.width));
    shown.y = std::clamp(shown.y, area.y, std::max(area.y, area.GetBottom() - shown.height));
    SetSize(shown);
    Show();
    nq::ui::raiseWindow(this);
    // Takes the place of the announcement made in RunModal without a callback, so that a request
    // to raise the window now reaches it.
    presence_.announce(values_.windowTitle, true,
                       [this] { CallAfter([this] { nq::ui::raiseWindow(this); }); });
}
