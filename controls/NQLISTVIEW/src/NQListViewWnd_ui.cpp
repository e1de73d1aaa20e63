#include "NQListViewWnd_ui.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/settings.h>

#include "NQListViewCtrl.h"
#include "nq/codepage.h"
#include "nq/ui/comhost.h"

namespace nqlistview {

namespace {

constexpr int kDividerSlop = 3;

// Cursor 201: a hollow rectangle of 19 by 12 pixels at the top left standing for the carried
// row, hot spot at the origin.
wxCursor makeDragCursor() {
    wxImage img(32, 32);
    img.SetRGB(wxRect(0, 0, 32, 32), 255, 255, 255);
    img.SetMaskColour(255, 255, 255);
    for (int x = 0; x < 19; ++x) {
        img.SetRGB(x, 0, 0, 0, 0);
        img.SetRGB(x, 11, 0, 0, 0);
    }
    for (int y = 0; y < 12; ++y) {
        img.SetRGB(0, y, 0, 0, 0);
        img.SetRGB(18, y, 0, 0, 0);
    }
    img.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 0);
    img.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 0);
    return wxCursor(img);
}

Rect toRect(const wxRect& r) {
    return Rect{r.x, r.y, r.x + r.width, r.y + r.height};
}
wxRect toWx(const Rect& r) {
    return wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Cell texts are drawn with prefix processing, as the list's hosts expect of a Windows list:
// "&&" shows one "&", a single "&" underlines the character after it and is not shown itself
// (nor is one at the very end). Hosts double a "&" that must show.
struct PrefixedText {
    wxString text;
    int underlined = -1;  // index into text, or -1
};

PrefixedText processPrefixes(const wxString& raw) {
    PrefixedText out;
    for (auto it = raw.begin(); it != raw.end(); ++it) {
        if (*it != '&') {
            out.text += *it;
            continue;
        }
        if (++it == raw.end()) break;
        if (*it != '&' && out.underlined < 0) out.underlined = static_cast<int>(out.text.length());
        out.text += *it;
    }
    return out;
}

}  // namespace

NQListViewWnd::NQListViewWnd(CNQListViewCtrl& ctrl, wxWindow* parent, wxWindowID id,
                             const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, "NQListView"),
      ctrl_(&ctrl),
      dragCursor_(makeDragCursor()) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The size the host gives at creation is no lower bound: the best size is the list's own.
    SetMinSize(wxDefaultSize);
    SetFont(nq::ui::fontFromDesc(ctrl.font()));
    Bind(wxEVT_PAINT, &NQListViewWnd::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &NQListViewWnd::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &NQListViewWnd::OnLeftUp, this);
    Bind(wxEVT_MOTION, &NQListViewWnd::OnMotion, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &NQListViewWnd::OnCaptureLost, this);
    // A double click on a header divider does not fit the column to its contents.
    Bind(wxEVT_LEFT_DCLICK, [](wxMouseEvent&) {});
}

NQListViewWnd::~NQListViewWnd() {
    if (HasCapture()) ReleaseMouse();
}

int NQListViewWnd::HeaderHeight() const {
    return GetCharHeight() + 8;
}
int NQListViewWnd::RowHeight() const {
    return GetCharHeight() + 4;
}

wxSize NQListViewWnd::DoGetBestClientSize() const {
    int width = 2;
    int items = 0;
    if (ctrl_) {
        for (const auto& c : ctrl_->state().columns()) width += c.width;
        items = ctrl_->state().itemCount();
    }
    // Two more for the border above the header and below the last row.
    return wxSize(width, HeaderHeight() + items * RowHeight() + 2);
}

wxRect NQListViewWnd::ItemRect(int n) const {
    int width = 0;
    if (ctrl_)
        for (const auto& c : ctrl_->state().columns()) width += c.width;
    return wxRect(1, HeaderHeight() + n * RowHeight(), width, RowHeight());
}

void NQListViewWnd::SetDragCursor(bool drag) {
    SetCursor(drag ? dragCursor_ : *wxSTANDARD_CURSOR);
}

void NQListViewWnd::Capture(bool on) {
    if (on && !HasCapture())
        CaptureMouse();
    else if (!on && HasCapture())
        ReleaseMouse();
}

void NQListViewWnd::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void NQListViewWnd::Draw(wxDC& dc) {
    const wxSize sz = GetClientSize();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.Clear();
    if (!ctrl_) return;
    ListViewState& st = ctrl_->state();
    // Until the first column comes, the control shows nothing of the list.
    if (!st.columnsReady()) return;
    st.beginPaint(Rect{0, 0, sz.x, sz.y});
    dc.SetFont(GetFont());

    // The single-line border.
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, sz.x, sz.y);

    // The header: centred headings between dividers.
    const int hh = HeaderHeight();
    int x = 1;
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    for (const auto& c : st.columns()) {
        wxRect r(x, 1, c.width, hh - 1);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.DrawRectangle(r);
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
        dc.DrawLine(r.GetRight(), r.y, r.GetRight(), r.GetBottom());
        dc.DrawLine(r.x, r.GetBottom(), r.GetRight() + 1, r.GetBottom());
        wxDCClipper clip(dc, r);
        wxString text = wxControl::Ellipsize(wxString(c.heading.c_str()), dc, wxELLIPSIZE_END,
                                             std::max(0, c.width - 4));
        dc.DrawLabel(text, r, wxALIGN_CENTRE);
        x += c.width;
    }

    const std::uint32_t ambientBack = ctrl_->ambientBackColor();
    const std::uint32_t ambientFore = ctrl_->ambientForeColor();
    for (int n = 0; n < st.itemCount(); ++n) {
        wxRect item = ItemRect(n);
        if (item.y >= sz.y) break;
        RowPaint p = st.layoutRow(n, toRect(item));
        for (const auto& cp : p.cells) {
            wxRect r = toWx(cp.rect);
            if (cp.back) {
                std::uint32_t b = *cp.back == kNoColour ? ambientBack : *cp.back;
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.SetBrush(wxBrush(nq::ui::colourFromOle(b)));
                dc.DrawRectangle(r);
            }
            dc.SetTextForeground(
                nq::ui::colourFromOle(cp.fore == kNoColour ? ambientFore : cp.fore));
            dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
            if (!cp.text.empty() && r.width > 0) {
                wxDCClipper clip(dc, r);
                const PrefixedText shown = processPrefixes(
                    wxString(nq::codepage::toWide(cp.text, nq::codepage::kCp932).c_str()));
                const wxString text = wxControl::Ellipsize(shown.text, dc, wxELLIPSIZE_END, r.width,
                                                           wxELLIPSIZE_FLAGS_EXPAND_TABS);
                const int underlined = text == shown.text ? shown.underlined : -1;
                dc.DrawLabel(text, r,
                             (cp.centred ? wxALIGN_CENTRE_HORIZONTAL : wxALIGN_LEFT) | wxALIGN_TOP,
                             underlined);
            }
        }
        if (p.frame) {
            const wxRect r = toWx(p.cells.front().rect);
            // The frame colour is a plain RGB value; before the host sets one it is black.
            const std::uint32_t fc = st.frameColor().value_or(0) & 0x00FFFFFFu;
            dc.SetPen(wxPen(nq::ui::colourFromOle(fc), 1));
            dc.DrawLine(r.x, r.y - 1, r.GetRight() + 1, r.y - 1);
            dc.DrawLine(r.x, r.y, r.x, r.GetBottom() + 1);
            dc.DrawLine(r.GetRight(), r.y, r.GetRight(), r.GetBottom() + 1);
        }
        if (n == selected_ && !p.cells.empty()) {
            // The selected item carries the focus rectangle, once per item (GTK's drawing has
            // no inverting raster operation).
            dc.SetPen(wxPen(nq::ui::colourFromOle(ambientFore), 1, wxPENSTYLE_DOT));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.DrawRectangle(item);
        }
    }
}

int NQListViewWnd::DividerAt(int px, int py) const {
    if (!ctrl_ || py < 0 || py >= HeaderHeight()) return -1;
    int x = 1, found = -1;
    const auto& cols = ctrl_->state().columns();
    for (std::size_t i = 0; i < cols.size(); ++i) {
        x += cols[i].width;
        if (std::abs(px - x) <= kDividerSlop) found = static_cast<int>(i);
    }
    return found;
}

void NQListViewWnd::OnLeftDown(wxMouseEvent& e) {
    if (!ctrl_) return;
    SetFocus();
    ListViewState& st = ctrl_->state();
    const int divider = st.columnsReady() ? DividerAt(e.GetX(), e.GetY()) : -1;
    if (divider >= 0 && !st.gripRect().contains(e.GetX(), e.GetY())) {
        resizing_ = divider;
        resizeStartX_ = e.GetX();
        resizeStartWidth_ = st.columns()[divider].width;
        Capture(true);
        return;
    }
    st.press(e.GetX(), e.GetY());
    if (!st.dragArmed() && e.GetY() >= HeaderHeight()) {
        int n = (e.GetY() - HeaderHeight()) / RowHeight();
        if (n < st.itemCount() && ItemRect(n).Contains(e.GetPosition()) && n != selected_) {
            selected_ = n;
            Refresh();
        }
    }
}

void NQListViewWnd::OnMotion(wxMouseEvent& e) {
    if (!ctrl_) return;
    ListViewState& st = ctrl_->state();
    if (resizing_ >= 0) {
        // Tracking goes on while the divider moves; the width counts at the release.
        st.trackColumnWidth(resizing_, resizeStartWidth_ + e.GetX() - resizeStartX_);
        Refresh();
        return;
    }
    if (st.columnsReady() && !st.dragArmed() && DividerAt(e.GetX(), e.GetY()) >= 0 &&
        !st.gripRect().contains(e.GetX(), e.GetY())) {
        SetCursor(wxCursor(wxCURSOR_SIZEWE));
        return;
    }
    st.move(e.GetX(), e.GetY());
}

void NQListViewWnd::OnLeftUp(wxMouseEvent& e) {
    if (!ctrl_) return;
    ListViewState& st = ctrl_->state();
    if (resizing_ >= 0) {
        int c = resizing_;
        resizing_ = -1;
        Capture(false);
        st.setColumnWidth(c, resizeStartWidth_ + e.GetX() - resizeStartX_);
        return;
    }
    st.release(e.GetX(), e.GetY());
}

void NQListViewWnd::OnCaptureLost(wxMouseCaptureLostEvent&) {
    resizing_ = -1;
    // The drag ends without a drop, as a move away from the strip ends it.
    if (ctrl_) ctrl_->state().move(-1, -1);
}

}  // namespace nqlistview
