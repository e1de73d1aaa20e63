/*
 * Turns wxWidgets events into calls on the control's logic object and draws what that logic
 * returns. On a paint the client rectangle goes in, a list of steps comes back, and Replay carries
 * them out in list order, using bitmaps drawn in code when the window is built. Mouse events run
 * the logic's pretranslate before the handler for their type; timer ticks go to timerTick. The
 * link to the control is a plain pointer that Detach clears, so event handlers test it first and a
 * window that outlives its control stays inert.
 */
#include "Graph1Wnd_ui.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include <functional>

#include "Graph1Ctrl.h"
#include "nq/codepage.h"
#include "nq/ui/comhost.h"

namespace plotctl {

namespace {

wxColour colour(std::uint32_t c) {
    // Only the low 24 bits pass, so a value with a flag in its top byte is read as plain
    // blue-green-red: 0x80000005 becomes 0x000005.
    return nq::ui::colourFromOle(c & 0xFFFFFF);
}

wxPenStyle penStyle(int gdi) {
    switch (gdi) {
        case 1:
            return wxPENSTYLE_SHORT_DASH;
        case 2:
            return wxPENSTYLE_DOT;
        case 3:
            return wxPENSTYLE_DOT_DASH;
        // Dash-dot-dot shares the dash-dot style, so pen styles 3 and 4 look the same on screen.
        case 4:
            return wxPENSTYLE_DOT_DASH;
        case 5:
            return wxPENSTYLE_TRANSPARENT;
        default:
            return wxPENSTYLE_SOLID;
    }
}

// The control's bitmaps: channel buttons (27 × 18, raised, the channel number, and pressed),
// the arrows (12 × 10) and the markers (11 × 11, the letters A and B).
wxBitmap paintBitmap(int w, int h, const std::function<void(wxDC&)>& draw) {
    wxBitmap bmp(w, h);
    wxMemoryDC dc(bmp);
    dc.SetBackground(wxBrush(wxColour(212, 208, 200)));
    dc.Clear();
    draw(dc);
    // The bitmap must be deselected from the memory DC before it is returned and drawn elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

// DrawLine leaves out its end point, so the second pair of lines runs to h and w to reach the last
// pixel. At 27 × 18 the top edge covers x 0 to 25 and the right edge, at x 26, covers y 0 to 17.
// Pressing swaps the light and dark sides.
void raised(wxDC& dc, int w, int h, bool down) {
    dc.SetPen(wxPen(down ? wxColour(128, 128, 128) : *wxWHITE));
    dc.DrawLine(0, 0, w - 1, 0);
    dc.DrawLine(0, 0, 0, h - 1);
    dc.SetPen(wxPen(down ? *wxWHITE : wxColour(64, 64, 64)));
    dc.DrawLine(w - 1, 0, w - 1, h);
    dc.DrawLine(0, h - 1, w, h - 1);
}

std::map<int, wxBitmap> makeBitmaps() {
    std::map<int, wxBitmap> m;
    wxFont small(wxFontInfo(7).Bold());
    for (int c = 0; c < kChannels; ++c) {
        for (bool down : {false, true}) {
            // The callback captures down by reference, which holds because paintBitmap runs it
            // before returning.
            m[down ? bitmaps::kButtonPressed[c] : bitmaps::kButton[c]] =
                paintBitmap(27, 18, [&](wxDC& dc) {
                    raised(dc, 27, 18, down);
                    dc.SetFont(small);
                    dc.SetTextForeground(*wxBLACK);
                    // A pressed button's number moves one pixel right and down with the face.
                    dc.DrawLabel(wxString::Format("%d", c + 1),
                                 wxRect(down ? 1 : 0, down ? 1 : 0, 27, 18), wxALIGN_CENTRE);
                });
        }
    }
    for (bool up : {true, false}) {
        m[up ? bitmaps::kUp : bitmaps::kDown] = paintBitmap(12, 10, [&](wxDC& dc) {
            raised(dc, 12, 10, false);
            dc.SetPen(*wxBLACK_PEN);
            dc.SetBrush(*wxBLACK_BRUSH);
            if (up) {
                wxPoint p[3] = {wxPoint(3, 6), wxPoint(8, 6), wxPoint(5, 3)};
                dc.DrawPolygon(3, p);
            } else {
                wxPoint p[3] = {wxPoint(3, 3), wxPoint(8, 3), wxPoint(5, 6)};
                dc.DrawPolygon(3, p);
            }
        });
    }
    for (bool a : {true, false}) {
        m[a ? bitmaps::kMarkerA : bitmaps::kMarkerB] = paintBitmap(11, 11, [&](wxDC& dc) {
            raised(dc, 11, 11, false);
            dc.SetFont(small);
            dc.SetTextForeground(*wxBLACK);
            dc.DrawLabel(a ? "A" : "B", wxRect(0, 0, 11, 11), wxALIGN_CENTRE);
        });
    }
    return m;
}

// Reads which buttons are held at the time of the event, not which one caused it; on a left-up
// event, left is already false.
MouseKeys keysOf(const wxMouseEvent& e) {
    MouseKeys k;
    k.left = e.LeftIsDown();
    k.right = e.RightIsDown();
    k.middle = e.MiddleIsDown();
    k.shift = e.ShiftDown();
    k.ctrl = e.ControlDown();
    k.alt = e.AltDown();
    return k;
}

}  // namespace

Graph1Wnd::Graph1Wnd(CGraph1Ctrl& ctrl, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                     const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, "Graph1"),
      ctrl_(&ctrl),
      timer_(this, kArrowTimer),
      bitmaps_(makeBitmaps()) {
    // wxAutoBufferedPaintDC in OnPaint requires this background style, which also stops a separate
    // background erase.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &Graph1Wnd::OnPaint, this);
    for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MOTION, wxEVT_LEFT_DCLICK,
                      wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP})
        Bind(type, &Graph1Wnd::OnMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &Graph1Wnd::OnCaptureLost, this);
    // The id must match the one timer_ was constructed with, or the ticks never reach OnTimer.
    Bind(wxEVT_TIMER, &Graph1Wnd::OnTimer, this, kArrowTimer);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        if (ctrl_) {
            const wxSize sz = GetClientSize();
            ctrl_->logic().resize(Rect{0, 0, sz.x, sz.y});
            // Only a later size event marks the control modified; the initial resize at the end of
            // the constructor does not.
            ctrl_->logic().modified = true;
        }
        e.Skip();
    });
    const wxSize sz = GetClientSize();
    ctrl.logic().resize(Rect{0, 0, sz.x, sz.y});
}

Graph1Wnd::~Graph1Wnd() {
    timer_.Stop();
    // wxWidgets does not allow a window to be destroyed while it holds the mouse capture.
    if (HasCapture()) ReleaseMouse();
}

void Graph1Wnd::Detach() {
    ctrl_ = nullptr;
    timer_.Stop();
}

// The HasCapture tests make repeated calls harmless: wxWidgets expects captures and releases to
// pair up, and a release without a capture is an error.
void Graph1Wnd::Capture(bool on) {
    if (on && !HasCapture())
        CaptureMouse();
    else if (!on && HasCapture())
        ReleaseMouse();
}

void Graph1Wnd::PostKeyDown() {
    // Pending calls die with the window; a detached window has no control to ask.
    CallAfter([this] {
        // lastPos is read when the deferred call runs, so it reflects any mouse movement handled
        // in between.
        if (ctrl_) ctrl_->logic().pretranslate(Message::KeyDown, ctrl_->logic().lastPos);
    });
}

void Graph1Wnd::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void Graph1Wnd::Draw(wxDC& dc) {
    if (!ctrl_) return;
    const wxSize sz = GetClientSize();
    Replay(dc, ctrl_->logic().paint(Rect{0, 0, sz.x, sz.y}));
}

void Graph1Wnd::Replay(wxDC& dc, const Drawing& d) {
    wxFont labelFont;
    // No font exists yet; -1 differs from any real height, so the first text step builds one.
    // Later steps rebuild it only when their height changes.
    int labelHeight = -1;
    for (const Step& s : d) {
        const wxRect r(s.rect.left, s.rect.top, s.rect.width(), s.rect.height());
        switch (s.kind) {
            case Step::Kind::Fill:
                dc.SetPen(*wxTRANSPARENT_PEN);
                dc.SetBrush(wxBrush(colour(s.brush)));
                dc.DrawRectangle(r);
                break;
            case Step::Kind::Rectangle:
            case Step::Kind::Xor:
                dc.SetPen(wxPen(colour(s.pen), s.penWidth));
                dc.SetBrush(s.hollowBrush ? *wxTRANSPARENT_BRUSH : wxBrush(colour(s.brush)));
                dc.DrawRectangle(r);
                break;
            case Step::Kind::Line:
                // A width below 1 is raised to 1.
                dc.SetPen(wxPen(colour(s.pen), std::max(1, s.penWidth), penStyle(s.penStyle)));
                dc.DrawLine(s.x1, s.y1, s.x2, s.y2);
                break;
            case Step::Kind::Text: {
                if (s.fontHeight != labelHeight) {
                    labelHeight = s.fontHeight;
                    // The labels' face with its Japanese name, at the pixel height asked for.
                    labelFont = wxFont(wxFontInfo(wxSize(0, std::max(1, labelHeight)))
                                           .FaceName(wxString::FromUTF8("ＭＳ Ｐゴシック")));
                }
                dc.SetFont(labelFont);
                // Text steps carry their colour in the pen field.
                dc.SetTextForeground(colour(s.pen));
                dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
                wxString text(nq::codepage::toWide(s.text, nq::codepage::kCp932).c_str());
                dc.DrawLabel(text, r, wxALIGN_CENTRE_HORIZONTAL | wxALIGN_TOP);
                break;
            }
            case Step::Kind::Bitmap: {
                auto it = bitmaps_.find(s.bitmap);
                // A bitmap id missing from the map draws nothing.
                if (it != bitmaps_.end()) dc.DrawBitmap(it->second, s.x1, s.y1, false);
                break;
            }
        }
    }
}

void Graph1Wnd::OnMouse(wxMouseEvent& e) {
    if (!ctrl_) return;
    Graph1Logic& l = ctrl_->logic();
    const Point p{e.GetX(), e.GetY()};
    const MouseKeys k = keysOf(e);
    const wxEventType t = e.GetEventType();
    // Every message passes the pre-translation before its handler, as on the original window.
    Message m = Message::Other;
    // A double click is pretranslated as a button press but then goes to leftDoubleClick, not
    // leftDown. Right-button events pass as Other.
    if (t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_DCLICK)
        m = Message::LButtonDown;
    else if (t == wxEVT_LEFT_UP)
        m = Message::LButtonUp;
    else if (t == wxEVT_MOTION)
        m = Message::MouseMove;
    l.pretranslate(m, p);
    if (t == wxEVT_LEFT_DOWN)
        l.leftDown(p, k);
    else if (t == wxEVT_LEFT_UP)
        l.leftUp(p, k);
    else if (t == wxEVT_MOTION)
        l.mouseMove(p, k);
    else if (t == wxEVT_LEFT_DCLICK)
        l.leftDoubleClick(p);
    else if (t == wxEVT_RIGHT_DOWN)
        l.rightDown(p, k);
    else if (t == wxEVT_RIGHT_UP)
        l.rightUp(p, k);
}

// wxWidgets requires a window that captures the mouse to handle this event. The capture is already
// gone, so nothing is released here; the zoom drag just ends without a left-up.
void Graph1Wnd::OnCaptureLost(wxMouseCaptureLostEvent&) {
    if (ctrl_) ctrl_->logic().zoomDrag = false;
}

void Graph1Wnd::OnTimer(wxTimerEvent&) {
    if (ctrl_) ctrl_->logic().timerTick();
}

}  // namespace plotctl
