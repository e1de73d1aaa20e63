// The data-list window on wxWidgets: a modeless dialog with a virtual report list over the
// shared table, so that tens of thousands of rows cost no more than the rows in view.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include <algorithm>
#include <array>

#include "DataListTable.h"
#include "DataListText.h"
#include "NqDataWin/CDataWin.h"
#include "nq/codepage.h"

wxDEFINE_EVENT(NQ_EVT_DATAWIN_MESSAGE, CDataWinMessageEvent);

// The wxEvent base takes the id before the type, the reverse of this constructor's own parameters.
CDataWinMessageEvent::CDataWinMessageEvent(wxEventType type, int id, std::time_t wParam,
                                           std::time_t lParam)
    : wxEvent(id, type), wParam_(wParam), lParam_(lParam) {}

namespace {

// Fill appends these two columns before the channel columns, and both cell callbacks subtract this
// count to get a channel index, so all three must change together.
constexpr int kFixedColumns = 2;  // row number, time
constexpr int kListWidth = 560, kListHeight = 420;

wxString fromAnsi(const std::string& bytes) {
    return wxString(nq::codepage::ansiToWide(bytes));
}

// The lowest byte is red: 0x00004080 gives red 0x80, green 0x40, blue 0.
wxColour fromColorref(std::uint32_t c) {
    return wxColour(static_cast<unsigned char>(c & 0xFF),
                    static_cast<unsigned char>((c >> 8) & 0xFF),
                    static_cast<unsigned char>((c >> 16) & 0xFF));
}

// The report list: rows [first, last) of the table, cells asked for as they come into view.
class DataWinList final : public wxListCtrl {
  public:
    // Keeps a reference to the table, not a copy, so the table must outlive every repaint of the
    // list.
    DataWinList(wxWindow* parent, const nqdatawin::DataListTable& table)
        : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(kListWidth, kListHeight),
                     wxLC_REPORT | wxLC_VIRTUAL | wxLC_HRULES | wxLC_VRULES),
          table_(table) {}

    // Rebuilds the columns and sets the row count; no cell text is stored. Column k +
    // kFixedColumns and attrs_[k] both belong to listedChannels()[k], so the loop adds to both in
    // the same order. Freezing hides the steps in between, when columns and row count do not match
    // yet.
    void Fill(std::size_t first, std::size_t last, const std::array<std::uint32_t, 8>& colours) {
        first_ = first;
        Freeze();
        DeleteAllColumns();
        AppendColumn("No.", wxLIST_FORMAT_RIGHT, 60);
        AppendColumn(wxString(L"日時"), wxLIST_FORMAT_LEFT, 150);
        attrs_.clear();
        for (int ch : table_.listedChannels()) {
            AppendColumn(fromAnsi(table_.heading(ch)), wxLIST_FORMAT_RIGHT, 110);
            wxItemAttr a;
            // The colour goes by channel number, not by column position, so channel 5 keeps its
            // colour when it is the only one listed.
            a.SetTextColour(fromColorref(colours[static_cast<std::size_t>(ch) % colours.size()]));
            attrs_.push_back(a);
        }
        SetItemCount(static_cast<long>(last - first));
        Thaw();
        Refresh();
    }

    std::size_t FirstRow() const { return first_; }

    // Item numbers count from the first listed row: with first_ at 100, item 0 shows "1" in the
    // number column but reads table row 100. The table can be cleared or refilled before the next
    // Fill while the list still has its old row count, so row and channel index are checked and a
    // stale cell comes out blank.
    wxString OnGetItemText(long item, long column) const override {
        std::size_t row = first_ + static_cast<std::size_t>(item);
        if (row >= table_.rowTimes().size()) return {};
        if (column == 0) return wxString::Format("%ld", item + 1);
        if (column == 1) return wxString(nqdatawin::timeText(table_.rowTimes()[row]));
        std::size_t k = static_cast<std::size_t>(column - kFixedColumns);
        if (k >= table_.listedChannels().size()) return {};
        std::string v = table_.valueText(row, table_.listedChannels()[k]);
        // The dashes mark a row time at which this channel has no sample, or a missing one.
        return v.empty() ? wxString("-----") : wxString(v);
    }

    wxItemAttr* OnGetItemColumnAttr(long, long column) const override {
        std::size_t k = static_cast<std::size_t>(column - kFixedColumns);
        // For the two fixed columns the subtraction wraps round to a huge k, and null gives them
        // the default look.
        if (column < kFixedColumns || k >= attrs_.size()) return nullptr;
        return &attrs_[k];
    }

  private:
    const nqdatawin::DataListTable& table_;
    std::size_t first_ = 0;
    // Mutable because the const callback above must return a non-const pointer. The list control
    // does not take ownership, so the entries stay here until the next Fill.
    mutable std::vector<wxItemAttr> attrs_;
};

}  // namespace

// All state of the window. It lives on the heap, so the table keeps its address for the list's
// reference, and it works without a dialog: the table is filled and saved the same way.
struct CDataWin::Impl {
    nqdatawin::DataListTable table;
    wxWindow* parent = nullptr;
    unsigned message = 0;
    int* exists = nullptr;
    // Turns null by itself when the dialog is destroyed, for instance along with its parent. The
    // raw pointers list and close are valid only while this is set, so check Alive() before using
    // them.
    wxWeakRef<wxDialog> dialog;
    DataWinList* list = nullptr;  // owned by the dialog
    wxButton* close = nullptr;
    std::array<std::uint32_t, 8> colours{};
    nqdatawin::ViewNotice notice;
    std::size_t last = 0;
    // What the dialog's idle handler reaches this through: the dialog's destruction is
    // deferred to the next idle time, after this is gone.
    std::shared_ptr<Impl*> self = std::make_shared<Impl*>(this);

    explicit Impl(int channels) : table(channels) {}

    bool Alive() const { return dialog.get() != nullptr; }

    // Builds the table if needed and hands its listed rows to the list; a failed build shows no
    // rows. Resetting the notice makes the next idle event report the times again, as the same row
    // positions may now stand for other data.
    void Fill() {
        if (!Alive()) return;
        auto [first, end] =
            table.ensureBuilt() ? table.listedRows() : std::pair<std::size_t, std::size_t>{0, 0};
        last = end;
        list->Fill(first, end, colours);
        notice.reset();
    }

    // Tells the parent the times in view when they changed, as the graph marks them.
    void TellView() {
        if (!Alive() || !dialog->IsShown() || parent == nullptr || exists == nullptr ||
            *exists == 0)
            return;
        // Runs on every idle event, so update() lets a message through only when the first or last
        // time in view has changed. The event is queued, and the parent handles it after this
        // handler has returned.
        std::int64_t t1 = 0, t2 = 0;
        if (notice.update(table, list->GetTopItem(), list->GetCountPerPage(), list->FirstRow(),
                          last, t1, t2))
            wxQueueEvent(parent, new CDataWinMessageEvent(
                                     NQ_EVT_DATAWIN_MESSAGE, static_cast<int>(message),
                                     static_cast<std::time_t>(t1), static_cast<std::time_t>(t2)));
    }
};

// Builds the dialog hidden, fills it, and shows it last if asked. Without an application it stops
// before the dialog, and the window methods then do nothing because Alive() is false.
CDataWin::CDataWin(wxWindow* parent, const std::string& name, unsigned message, int* exists,
                   int channels, bool showAtOnce)
    : d_(std::make_unique<Impl>(channels)) {
    d_->parent = parent;
    d_->message = message;
    d_->exists = exists;
    if (wxTheApp == nullptr) return;
    auto* dlg =
        new wxDialog(parent, wxID_ANY, wxString(L"データ一覧"), wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, fromAnsi(name));
    d_->dialog = dlg;
    d_->list = new DataWinList(dlg, d_->table);
    d_->close = new wxButton(dlg, wxID_CLOSE, wxString(L"閉じる"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(d_->list, 1, wxEXPAND | wxALL, 4);
    sizer->Add(d_->close, 0, wxALIGN_RIGHT | wxALL, 4);
    dlg->SetSizerAndFit(sizer);
    // Hidden only after the fit: the sizer skips hidden items, so hiding it earlier would leave no
    // room for the button in the fitted size.
    d_->close->Hide();
    // The caller keeps the window for its whole life: closing only hides it.
    dlg->Bind(wxEVT_CLOSE_WINDOW, [dlg](wxCloseEvent& e) {
        if (!e.CanVeto()) {
            e.Skip();  // the application is ending: let the window go
            return;
        }
        e.Veto();
        dlg->Hide();
    });
    d_->close->Bind(wxEVT_BUTTON, [dlg](wxCommandEvent&) { dlg->Hide(); });
    // The handler holds its own reference to the shared pointer box, so the box can still be read
    // after the Impl is gone; the destructor sets its content to null.
    dlg->Bind(wxEVT_IDLE, [self = d_->self](wxIdleEvent& e) {
        if (*self) (*self)->TellView();
        e.Skip();
    });
    d_->Fill();
    if (showAtOnce) Show(1);
}

// Clears the back pointer first, so that no later idle event reaches this object. The table is
// still alive in this body, since d_ is released only after it.
CDataWin::~CDataWin() {
    *d_->self = nullptr;
    if (d_->Alive()) {
        d_->dialog->Hide();
        d_->list->SetItemCount(0);  // the list reads the table, which goes with this
        d_->dialog->Destroy();
    }
}

void CDataWin::SetCallerTitle(const std::string& caller) {
    if (d_->Alive()) d_->dialog->SetTitle(fromAnsi(caller) + wxString(L" - データ一覧"));
}

// Reads exactly eight values. They reach the screen with the next Redraw, because Fill builds the
// column attributes from them.
void CDataWin::SetChannelColor(const std::uint32_t* colours) {
    if (colours == nullptr) return;
    for (std::size_t i = 0; i < d_->colours.size(); ++i) d_->colours[i] = colours[i];
}

void CDataWin::DeleteKetaMenu(bool) {}

void CDataWin::ShowButton(int show) {
    if (!d_->Alive()) return;
    d_->close->Show(show != 0);
    // The sizer gives the button's space to the list or takes it back only when the layout is
    // redone.
    d_->dialog->Layout();
}

// This and the setters below only change the table. The list keeps its columns and row count until
// Redraw, so finish a refill with SetDWFinish and Redraw.
void CDataWin::PrepareDataSet() {
    d_->table.prepare();
}
void CDataWin::SetDWExist(int ch) {
    d_->table.setExist(ch);
}
void CDataWin::SetDecimalKeta(int decimals, int ch) {
    d_->table.setDecimals(ch, decimals);
}
void CDataWin::SetDWName(int ch, const std::string& name) {
    d_->table.setName(ch, name.c_str());
}
void CDataWin::SetDWUnit(int ch, const std::string& unit) {
    d_->table.setUnit(ch, unit.c_str());
}
void CDataWin::SetDWMode(int ch, int mode) {
    d_->table.setMode(ch, mode);
}
void CDataWin::SetDWTime(int ch, unsigned short interval, std::time_t start, int) {
    d_->table.setTime(ch, interval, start);
}

// Copying the samples can run out of memory; the exception ends here and the caller gets the same
// -1 as for a bad channel.
int CDataWin::SetDWData(int ch, unsigned long count, const double* values) {
    try {
        return d_->table.setData(ch, count, values);
    } catch (...) {
        return -1;
    }
}

int CDataWin::SetDWFinish(std::time_t start, int, std::time_t end, int) {
    try {
        return d_->table.finish(start, end);
    } catch (...) {
        return -1;
    }
}

// An exception while filling is dropped, so callers get no sign of it.
void CDataWin::Redraw() {
    try {
        d_->Fill();
    } catch (...) {
    }
}

void CDataWin::MovePosition() {
    if (!d_->Alive()) return;
    wxDialog* dlg = d_->dialog.get();
    wxSize size = dlg->GetSize();
    // A window that lies on no display falls back to the first one.
    int n = wxDisplay::GetFromWindow(d_->parent ? d_->parent : dlg);
    wxRect screen = wxDisplay(n == wxNOT_FOUND ? 0u : static_cast<unsigned>(n)).GetClientArea();
    wxPoint at = screen.GetTopLeft();
    if (d_->parent != nullptr) {
        wxWindow* top = wxGetTopLevelParent(d_->parent);
        wxRect r = (top ? top : d_->parent)->GetScreenRect();
        // Beside the parent's window when it fits there, else over its right part.
        at = wxPoint(r.GetRight() + 1, r.GetTop());
        // With a screen ending at 1919, a parent ending at 1500 and a dialog 600 wide, 1501 + 600
        // is too far right, so x becomes 1500 - 600 = 900.
        if (at.x + size.x > screen.GetRight()) at.x = r.GetRight() - size.x;
    }
    // The left and top limits are applied last, so a dialog larger than the screen still shows its
    // title bar and left edge.
    at.x = std::max(screen.GetLeft(), std::min(at.x, screen.GetRight() - size.x));
    at.y = std::max(screen.GetTop(), std::min(at.y, screen.GetBottom() - size.y));
    dlg->Move(at);
}

void CDataWin::Show(int show) {
    if (!d_->Alive()) return;
    if (show != 0) {
        // Without the reset, a window shown again at the same rows would tell the parent nothing,
        // as the times have not changed.
        d_->notice.reset();
        d_->dialog->Show(true);
        d_->dialog->Raise();
    } else {
        d_->dialog->Show(false);
    }
}

// Works from the table alone, so it needs no window; an exception is reported as false.
bool CDataWin::SaveListToText(const std::string& path, double start, double end, int separator,
                              int option1, int option2, int, const std::string& headerLine) {
    try {
        return nqdatawin::saveListText(
            d_->table, path.c_str(), start, end,
            nqdatawin::textOptions(separator, option1, option2, headerLine.c_str()));
    } catch (...) {
        return false;
    }
}

// The destructor is private, which makes this the way to end the object. Nothing may use the
// object after this call.
void CDataWin::EndDataList() {
    delete this;
}

wxDialog* CDataWin::GetSafeHwnd() const {
    return d_->dialog.get();
}

bool CDataWin::IsWindowVisible() const {
    return d_->Alive() && d_->dialog->IsShown();
}
