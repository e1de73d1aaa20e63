/*
 * Drives the curve window: input changes shared state, and painting shows that state. Mouse drags
 * and commands go to controller_, which works on the slots, ranges and cursors kept here and calls
 * back through ViewHost; scroll bars shift the axis ranges directly. A load goes the other way, as
 * the document calls OnSlotsReplaced to clear the old state and UpdateAllViews to lay out, range
 * and refill. PaintTo redraws a cached picture when it is out of date, then puts cursors, zoom box
 * and markers over it and brings the scroll bars and cursor text up to date. The data-list window
 * is refilled lazily behind dataListStale_, and dropped files queue up until no modal dialog is
 * open.
 */
#include "view/CurvexView_ui.h"

#include <wx/app.h>
#include <wx/cmndata.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>

#include "NqDataWin/CDataWin.h"
#include "graph/ChannelInfo.h"
#include "nq/log.h"
#include "nq/paths.h"
#include "nq/registry.h"
#include "text/CurvexText.h"
#include "text/CurvexText_ui.h"
#include "view/CommandIds_ui.h"
#include "view/DataWinTarget.h"
#include "view/NQListView_ui.h"

using namespace curvex;

namespace {

// The id of the data-list window's message to the view (a registered message's number).
constexpr unsigned kDataListMessage = 0xC0DA;
// In pixels. LayoutView also uses it for the least height of the block below the graph: 9 * 12 +
// 20 = 128.
constexpr int kViewFontHeight = 12;
constexpr const char* kModule = "Curvex";

// The folder part of a path ("/" for a file at the root).
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    // A bare file name has no folder; DialogFolder passes over the empty result. "/data/a" gives
    // "/data", and "/a" gives "/".
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Asks for a fixed-pitch font by pixel height (width 0 leaves the width to the font), because the
// cursor text and the channel list share one look.
wxFont ViewFont() {
    wxFont f(wxFontInfo(wxSize(0, kViewFontHeight))
                 .Family(wxFONTFAMILY_MODERN)
                 .FaceName("Noto Sans Mono CJK JP"));
    // Without the named face the program still needs a usable font, so the family alone is asked
    // for, at 9 points.
    if (!f.IsOk()) f = wxFont(wxFontInfo(9).Family(wxFONTFAMILY_MODERN));
    return f;
}

// A small picture with a text, white taken as transparent: the unit captions over the scales.
wxBitmap TextBitmap(const wxString& text, const wxColour& ink) {
    // A memory DC can measure text only with a bitmap selected, so a 1 x 1 one serves until the
    // real size is known.
    wxBitmap probe(1, 1);
    wxMemoryDC m(probe);
    m.SetFont(wxFont(wxFontInfo(7)));
    const wxSize size = m.GetTextExtent(text);
    // One pixel of margin on each side; the text is drawn at (1, 1) to match.
    wxBitmap bmp(size.x + 2, size.y + 2);
    m.SelectObject(bmp);
    m.SetBackground(*wxWHITE_BRUSH);
    m.Clear();
    m.SetFont(wxFont(wxFontInfo(7)));
    m.SetTextForeground(ink);
    m.DrawText(text, 1, 1);
    // The bitmap must be out of the DC before a mask is built from it.
    m.SelectObject(wxNullBitmap);
    // The bitmap takes ownership of the mask. Since white becomes transparent, a white ink would
    // leave nothing to see.
    bmp.SetMask(new wxMask(bmp, *wxWHITE));
    return bmp;
}

// The 11 x 11 handle of a cursor with its letter, or a step button with its arrow.
wxBitmap HandleBitmap(const wxString& letter, std::uint32_t face, std::uint32_t ink, int w) {
    // The width varies because cursor handles are 11 wide and step buttons 15; the height of 11
    // matches the cursor strip.
    wxBitmap bmp(w, 11);
    wxMemoryDC m(bmp);
    m.SetBackground(wxBrush(ColourOf(face)));
    m.Clear();
    m.SetFont(wxFont(wxFontInfo(wxSize(0, 10)).Bold()));
    m.SetTextForeground(ColourOf(ink));
    const wxSize t = m.GetTextExtent(letter);
    // Centres the text: a 9-pixel-wide arrow in a 15-pixel button starts at (15 - 9) / 2 = 3.
    m.DrawText(letter, (w - t.x) / 2, (11 - t.y) / 2);
    m.SelectObject(wxNullBitmap);
    return bmp;
}

// Counts the modal dialogs and message boxes open in the program, so that files dropped or
// handed over meanwhile wait for them to close.
class ModalCount : public wxModalDialogHook {
  public:
    // Creates and registers the one hook on first use. It is not deleted, so a view's destructor
    // can still reach the waiters list late in the program's shutdown.
    static ModalCount& Get() {
        static ModalCount* hook = [] {
            auto* h = new ModalCount;
            h->Register();
            return h;
        }();
        return *hook;
    }
    // Depth of nested dialogs, not a flag: a question asked from within a dialog makes it 2.
    int open = 0;
    std::vector<wxWindow*> waiters;  // views with files waiting

  protected:
    int Enter(wxDialog*) override {
        ++open;
        // wxID_NONE lets the dialog show as usual; another value would be taken as its result
        // without showing it.
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {
        // Another hook may have kept a dialog from showing without this one seeing it enter.
        if (open > 0) --open;
        // Closing an inner dialog leaves the count above zero, so the waiting files stay put until
        // the outermost one closes.
        if (open > 0 || waiters.empty()) return;
        // After the dialog has gone: the waiting files may ask questions of their own.
        wxTheApp->CallAfter([] {
            // Walks a copy, because OpenInTurn ends in OpenWaiting, which takes a view out of
            // waiters once its queue is empty and would upset the loop. The empty path adds no
            // file and just restarts the queue.
            for (wxWindow* w : std::vector<wxWindow*>(Get().waiters))
                if (auto* view = dynamic_cast<CCurvexView*>(w)) view->OpenInTurn({});
        });
    }
};

}  // namespace

// The order matters: settings and slot colours come first, since the list, the data window and the
// handle bitmaps read them; then the child windows; then the event handlers; and the first layout
// last, when the controls it sizes exist.
CCurvexView::CCurvexView(wxWindow* parent)
    : wxPanel(parent, wxID_ANY), profile_(CurvexProfile()), prompter_(MakeDialogPrompter()) {
    // wxAutoBufferedPaintDC in OnPaint requires this style; it also keeps the system from erasing
    // the background first, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    doc_ = std::make_unique<CCurvexDoc>(graph_.Slots(), *this, profile_);

    settings_ = ReadViewSettings(profile_);
    graph_.backgroundColour = settings_.colours.background;
    graph_.gridColour = settings_.colours.grid;
    graph_.zoomColour = settings_.colours.zoomBox;
    graph_.SetPenWidths(settings_.pens.curveScreen, settings_.pens.gridScreen,
                        settings_.pens.curvePaper, settings_.pens.gridPaper);
    // Must run before SetUpInfoList and SetChannelColor, which copy the slot colours onward.
    for (int i = 0; i < kSlotCount; ++i) {
        graph_.Slots()[i].colour = settings_.colours.channels[i];
        graph_.Slots()[i].name = DefaultSlotName(i);
    }
    switches_ = ReadListSwitches(profile_);

    hbar_ = new wxScrollBar(this, 1001, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    vbar_ = new wxScrollBar(this, 1002, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
    cursorText_ = new wxTextCtrl(this, 1021, {}, wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP | wxBORDER_NONE);
    cursorText_->SetFont(ViewFont());
    graph_.scrollBarWidth = 14;

    std::string why;
    ModalCount::Get();  // counting from the start: a message box may be open at the first drop
    // May come back null, with the reason in why; hence the null checks on list_ throughout the
    // view.
    list_ = CNQListView::Create(this, 1211, &why);
    if (list_) {
        list_->OnSwap = [this](int a, int b) { OnSwap(a, b); };
        // The list is drawn in the view font, as the cursor text is.
        list_->SetFont(ViewFont());
        SetUpInfoList();
    } else {
        // The viewer works without its channel list; the log says why it is missing.
        nq::log::write(nq::log::Level::Warning, kModule, "no channel list: %s (settings store %s)",
                       why.c_str(), nq::reg::storePath().c_str());
    }

    // The window is given the address of dataWinExists_, so that flag has to live as long as the
    // window does. The destructor sets it to 0 before ending the window.
    dataWin_ = new CDataWin(this, "Curvex_DataWinDLL", kDataListMessage, &dataWinExists_, 8, false);
    if (dataWin_->GetSafeHwnd()) {
        // Set only once there is a real window handle. Code that uses the data list tests this
        // flag as well as the pointer.
        dataWinExists_ = 1;
        dataWin_->SetCallerTitle("Curvex");
        std::array<std::uint32_t, 8> colours;
        for (int i = 0; i < kSlotCount; ++i) colours[i] = graph_.Slots()[i].colour;
        dataWin_->SetChannelColor(colours.data());
        dataWin_->DeleteKetaMenu(true);
        dataWin_->ShowButton(0);
    }

    captionC_ = TextBitmap(wxString::FromUTF8("[ﾟC,%]"), *wxBLACK);
    captionF_ = TextBitmap(wxString::FromUTF8("[ﾟF,%]"), *wxBLACK);
    captionP_ = TextBitmap("[hPa]", *wxBLACK);
    MakeHandleBitmaps();
    leftButton_ = HandleBitmap(wxString::FromUTF8("◀"), 0xC0C0C0, 0, 15);
    rightButton_ = HandleBitmap(wxString::FromUTF8("▶"), 0xC0C0C0, 0, 15);

    Bind(wxEVT_PAINT, &CCurvexView::OnPaint, this);
    Bind(wxEVT_SIZE, &CCurvexView::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CCurvexView::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CCurvexView::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CCurvexView::OnLeftUp, this);
    // The system can take the capture away in mid-drag; no button-up will follow then, so the drag
    // is dropped here. wxWidgets demands this handler of a window that captures the mouse.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { controller_.Cancel(); });
    Bind(wxEVT_CONTEXT_MENU, &CCurvexView::OnContextMenu, this);
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) {
        // GTK raises no context-menu event for a click on a plain panel.
        wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, GetId(), ClientToScreen(e.GetPosition()));
        OnContextMenu(menu);
    });
    // The thumb events and the line and page events share one handler per bar, which tells them
    // apart by event type.
    hbar_->Bind(wxEVT_SCROLL_LINEUP, &CCurvexView::OnHScroll, this);
    hbar_->Bind(wxEVT_SCROLL_LINEDOWN, &CCurvexView::OnHScroll, this);
    hbar_->Bind(wxEVT_SCROLL_PAGEUP, &CCurvexView::OnHScroll, this);
    hbar_->Bind(wxEVT_SCROLL_PAGEDOWN, &CCurvexView::OnHScroll, this);
    hbar_->Bind(wxEVT_SCROLL_THUMBTRACK, &CCurvexView::OnHScroll, this);
    hbar_->Bind(wxEVT_SCROLL_THUMBRELEASE, &CCurvexView::OnHScroll, this);
    vbar_->Bind(wxEVT_SCROLL_LINEUP, &CCurvexView::OnVScroll, this);
    vbar_->Bind(wxEVT_SCROLL_LINEDOWN, &CCurvexView::OnVScroll, this);
    vbar_->Bind(wxEVT_SCROLL_PAGEUP, &CCurvexView::OnVScroll, this);
    vbar_->Bind(wxEVT_SCROLL_PAGEDOWN, &CCurvexView::OnVScroll, this);
    vbar_->Bind(wxEVT_SCROLL_THUMBTRACK, &CCurvexView::OnVScroll, this);
    vbar_->Bind(wxEVT_SCROLL_THUMBRELEASE, &CCurvexView::OnVScroll, this);
    Bind(NQ_EVT_DATAWIN_MESSAGE, &CCurvexView::OnDataListMessage, this, kDataListMessage);
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        // CommandOfWxId gives 0 for an id that stands for no view command, and then nothing runs.
        if (const int command = CommandOfWxId(e.GetId())) DoCommand(command);
    });
    // The cursor text keeps the focus, also after a click in the graph, and GTK's text view
    // moves its caret with the arrow keys before the menus see them: the view's arrow, Home
    // and End keys are taken here, on their way to whichever child has the focus.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        // Stays 0 for keys the view does not take; they go on to the focused child through Skip
        // below.
        int key = 0;
        switch (e.GetKeyCode()) {
            case WXK_HOME:
            case WXK_NUMPAD_HOME:
                key = kKeyHome;
                break;
            case WXK_END:
            case WXK_NUMPAD_END:
                key = kKeyEnd;
                break;
            case WXK_LEFT:
            case WXK_NUMPAD_LEFT:
                key = kKeyLeft;
                break;
            case WXK_RIGHT:
            case WXK_NUMPAD_RIGHT:
                key = kKeyRight;
                break;
            case WXK_UP:
            case WXK_NUMPAD_UP:
                key = kKeyUp;
                break;
            case WXK_DOWN:
            case WXK_NUMPAD_DOWN:
                key = kKeyDown;
                break;
            default:
                break;
        }
        // Ctrl and Shift, alone or together, are passed on to choose the command. Another modifier
        // rules the key out: Alt+Left leaves command at 0, so the key is skipped.
        const int mods = e.GetModifiers();
        const int command =
            key && !(mods & ~(wxMOD_CONTROL | wxMOD_SHIFT))
                ? CommandOfNavigationKey(key, mods & wxMOD_CONTROL, mods & wxMOD_SHIFT)
                : 0;
        if (!command) return e.Skip();
        // The menus' road, so that the frame's own handling (context help) applies.
        wxWindow* top = wxGetTopLevelParent(this);
        wxCommandEvent menu(wxEVT_MENU, WxIdOf(command));
        menu.SetEventObject(this);
        (top ? top : this)->GetEventHandler()->ProcessEvent(menu);
    });
    // The bars need their real sizes before UpdateScrollBars, which works out page and position
    // from their lengths.
    LayoutView();
    UpdateCursorText();
    UpdateScrollBars();
}

// The cursor colours are baked into the pictures, so this has to run again whenever those colours
// change.
void CCurvexView::MakeHandleBitmaps() {
    handleBitmapA_ =
        HandleBitmap("A", settings_.colours.cursor, settings_.colours.cursorSecond, 11);
    handleBitmapB_ =
        HandleBitmap("B", settings_.colours.cursor, settings_.colours.cursorSecond, 11);
}

CCurvexView::~CCurvexView() {
    auto& waiters = ModalCount::Get().waiters;
    // A deferred call from ModalCount may still be to come; it walks waiters, so a destroyed view
    // must not be left there.
    waiters.erase(std::remove(waiters.begin(), waiters.end(), this), waiters.end());
    // The data-list window goes first; its flag stops it telling this view anything more.
    if (dataWin_) {
        dataWinExists_ = 0;
        dataWin_->EndDataList();
        dataWin_ = nullptr;
    }
    // Colours and list switches are written back at the end of the view's life, so profile_ must
    // still be alive here.
    WriteColours(profile_, settings_.colours);
    WriteColumnSection(profile_, switches_);
    // The list's swap handler captures this view, so the list goes while the view is still whole.
    list_.reset();
}

// ---- layout and paint ----

void CCurvexView::LayoutView() {
    const wxSize client = GetClientSize();
    const int W = client.x, H = client.y;
    // A view not yet at its real size (GTK passes a new frame through 2 x 1 pixels) keeps the
    // layout it has: scroll bars sized below their minimum each log a GTK warning.
    if (W < 100 || H < 100) return;
    // The right margin holds the 14-pixel vertical bar, plus the pressure scale when a slot uses
    // the right axis. That scale ends at gr + 46, which is W - 6 with a margin of 52.
    const int R = UsesRightAxis(graph_.Slots()) ? 52 : 18;
    // The channel list shows its header and all eight rows; the graph gives up the height.
    const int listHeight = list_ && list_->Window() ? list_->FullHeight() : 0;
    // Height of the block under the cursor text, at least 128 pixels. With H = 600, W = 800, no
    // right axis and a list no taller than 122, L is 128 and the graph spans x 36 to 782 and y 18
    // to 404.
    const int L = std::max(9 * kViewFontHeight + 20, listHeight + 6);
    // The lower bounds 37 and 19 keep the graph at least one pixel wide and high however small the
    // window is.
    geometry_.graph = {36, 18, std::max(37, W - R), std::max(19, H - L - 68)};
    const int gl = geometry_.graph.left, gt = geometry_.graph.top, gr = geometry_.graph.right,
              gb = geometry_.graph.bottom;
    // Sits above the graph: top 4 plus height 14 ends at 18, where the graph begins.
    hbar_->SetSize(36, 4, std::max(1, W - 36 - R), 14);
    vbar_->SetSize(W - R + 1, 18, 14, std::max(1, H - L - 86));
    graph_.scrollBarWidth = 14;
    // The strip for the cursor handles lies just below the graph, 11 pixels high, with the step
    // buttons outside its two ends.
    strip_ = {36, gb + 1, gr, gb + 12};
    // Starting places only: DrawCursor moves both handle rectangles to the cursors when channels
    // are in use.
    geometry_.handleA = {36, gb + 1, 47, gb + 12};
    geometry_.handleB = {gr - 11, gb + 1, gr, gb + 12};
    geometry_.buttonLeft = {21, gb + 1, 36, gb + 12};
    geometry_.buttonRight = {gr, gb + 1, gr + 15, gb + 12};
    geometry_.leftAxis = {8, gt + 2, gl - 4, gb - 2};
    geometry_.rightAxis = {gr + 14 + 8, gt + 2, gr + 14 + 32, gb - 2};
    // The text's 28 pixels end at H - L, exactly where the channel list begins.
    cursorText_->SetSize(36, H - L - 28, std::max(1, W - 2 - 36), 28);
    if (list_ && list_->Window())
        list_->Window()->SetSize(36, H - L, std::max(1, W - 36 - R + 14), L - 6);
}

Rect CCurvexView::HandleRect(bool b) const {
    return b ? geometry_.handleB : geometry_.handleA;
}

void CCurvexView::OnSize(wxSizeEvent& e) {
    LayoutView();
    Refresh();
    // Lets the default size handling go on as well.
    e.Skip();
}

// Draws the cursor's line and, as a side effect, records where its handle now is. PaintTo places
// the handle bitmaps from that record, so both cursors must go through here first.
void CCurvexView::DrawCursor(wxDC& dc, bool b) {
    const int x = controller_.CursorDrawX(b);
    dc.SetPen(wxPen(ColourOf(settings_.colours.cursor), 1));
    dc.DrawLine(x, geometry_.graph.top, x, geometry_.graph.bottom);
    Rect& h = b ? geometry_.handleB : geometry_.handleA;
    // Centres the 11-pixel handle on the cursor but keeps it inside the strip: with a strip from
    // 36 to 782, a cursor at 36 puts it at 36 instead of 31, and one at 782 at 771. The inner max
    // keeps the bounds in order, as std::clamp requires, when the strip is narrower than a handle.
    const int left = std::clamp(x - 5, strip_.left, std::max(strip_.left, strip_.right - 11));
    h = {left, strip_.top, left + 11, strip_.top + 11};
}

void CCurvexView::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    // A repaint for any other reason than the data list's message wipes its markers.
    if (!markersFromMessage_) markers_ = {0, 0};
    // A message keeps its markers through one paint; the paint after that clears them unless a new
    // message has come.
    markersFromMessage_ = false;
    PaintTo(dc);
}

// Draws just what the cached picture holds. Anything that follows the mouse must stay out of it,
// or it would remain on screen until the next rebuild.
void CCurvexView::PaintPicture(wxDC& dc) {
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const ChannelSlots& slots = graph_.Slots();
    if (UsesLeftAxis(slots))
        dc.DrawBitmap(graph_.UnitFlag() == 1 ? captionF_ : captionC_, geometry_.graph.left - 32, 4,
                      true);
    if (UsesRightAxis(slots)) dc.DrawBitmap(captionP_, geometry_.rightAxis.left - 4, 4, true);

    graph_.PaintLeftScale(dc, geometry_.graph);
    graph_.PaintRightScale(dc, geometry_.graph);
    // The extra pixel takes in the graph's right and bottom edges; the clip keeps curves off the
    // scales.
    dc.SetClippingRegion(geometry_.graph.left, geometry_.graph.top, geometry_.graph.width() + 1,
                         geometry_.graph.height() + 1);
    graph_.PaintCurves(dc, geometry_.graph);
    // The strip and buttons lie outside the graph and would be cut away if the clip stayed on.
    dc.DestroyClippingRegion();

    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(ColourOf(graph_.backgroundColour)));
    dc.DrawRectangle(strip_.left, strip_.top, strip_.width(), strip_.height());
    dc.DrawBitmap(leftButton_, geometry_.buttonLeft.left, geometry_.buttonLeft.top);
    dc.DrawBitmap(rightButton_, geometry_.buttonRight.left, geometry_.buttonRight.top);
}

// The scales, curves and the cursors' strip are kept as a picture until anything they show
// changes (data, scales, zoom, size, colours); a cursor drag or the zoom box repaints the
// picture and draws itself over it, instead of drawing every curve on every mouse motion.
void CCurvexView::PaintTo(wxDC& dc) {
    const wxSize size(std::max(1, GetClientSize().x), std::max(1, GetClientSize().y));
    // The graph answers for its own data, ranges and colours; the window's size and background are
    // checked here because they belong to the view.
    if (!picture_.IsOk() || picture_.GetSize() != size ||
        pictureBackground_ != GetBackgroundColour() ||
        !graph_.ScreenPictureCurrent(geometry_.graph)) {
        // A change of content alone reuses the bitmap; a new one is made just for a new size.
        if (!picture_.IsOk() || picture_.GetSize() != size) picture_ = wxBitmap(size, 24);
        wxMemoryDC picture(picture_);
        PaintPicture(picture);
        // The bitmap has to be released from this DC before it is drawn into another.
        picture.SelectObject(wxNullBitmap);
        pictureBackground_ = GetBackgroundColour();
        // Tells the graph that its present state is on the picture, so that the next paint can
        // skip the rebuild.
        graph_.ScreenPictureDrawn(geometry_.graph);
    }
    dc.DrawBitmap(picture_, 0, 0);

    if (AnyInUse()) {
        // Done before drawing, so that the lines and handles fall within the shown range after a
        // zoom or scroll.
        PullCursorsIntoShown(Reference(), cursors_);
        DrawCursor(dc, false);
        DrawCursor(dc, true);
        // The cursor grabbed last lies on top.
        const bool bTop = cursors_.bOnTop;
        dc.DrawBitmap(bTop ? handleBitmapA_ : handleBitmapB_,
                      (bTop ? geometry_.handleA : geometry_.handleB).left, strip_.top);
        dc.DrawBitmap(bTop ? handleBitmapB_ : handleBitmapA_,
                      (bTop ? geometry_.handleB : geometry_.handleA).left, strip_.top);
    }
    if (controller_.DragState() == ViewController::Drag::ZoomBox) {
        const Point press = controller_.BoxPress(), current = controller_.BoxCurrent();
        dc.SetPen(wxPen(ColourOf(graph_.zoomColour), 1));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        // The drag may run in either direction. From (200, 150) to (120, 190) the corner is (120,
        // 150) and the size 81 x 41, counting both end pixels.
        const int l = std::min(press.x, current.x), t = std::min(press.y, current.y);
        dc.DrawRectangle(l, t, std::abs(current.x - press.x) + 1,
                         std::abs(current.y - press.y) + 1);
    }
    dc.SetPen(wxPen(*wxWHITE, 2));
    for (int x : markers_)
        if (x) dc.DrawLine(x, geometry_.graph.top, x, geometry_.graph.bottom);
    // Both calls compare first and leave the controls alone when nothing has changed, so an
    // ordinary repaint costs little here.
    UpdateScrollBars();
    UpdateCursorText();
}

void CCurvexView::Redraw() {
    // The cursors are settled first, because the list and the cursor text filled below read them.
    PullCursorsIntoShown(Reference(), cursors_);
    Refresh();
    // Paints now instead of at the next idle moment, so the graph is not behind the texts that
    // follow.
    Update();
    FillInfoList();
    UpdateCursorText();
}

void CCurvexView::UpdateScrollBars() {
    const wxSize h = hbar_->GetSize(), v = vbar_->GetSize();
    const ScrollBarState s = ComputeScrollBars(Reference(), AnyInUse(), h.x, v.y);
    // Setting a bar again while its thumb is dragged could disturb the drag, so equal values end
    // here.
    if (s.hMax == bars_.hMax && s.hPage == bars_.hPage && s.hPos == bars_.hPos &&
        s.vMax == bars_.vMax && s.vPage == bars_.vPage && s.vPos == bars_.vPos &&
        s.hScale == bars_.hScale)
        return;
    bars_ = s;
    // The arguments are position, thumb, range and page. With nothing to scroll, page and range
    // can be 0, so the thumb is kept at 1 or more and the range no smaller than the thumb.
    hbar_->SetScrollbar(s.hPos, std::max(1, s.hPage), std::max(s.hMax, s.hPage),
                        std::max(1, s.hPage));
    vbar_->SetScrollbar(s.vPos, std::max(1, s.vPage), std::max(s.vMax, s.vPage),
                        std::max(1, s.vPage));
    // The thumb handlers measure movement from these positions, so they must always match what the
    // bars were last given.
    hPos_ = s.hPos;
    vPos_ = s.vPos;
}

void CCurvexView::UpdateCursorText() {
    std::string text = CursorText(AnyInUse(), cursors_, calc_.start, calc_.end);
    // The edit control of the window layer breaks lines at "\n" alone.
    for (std::size_t p; (p = text.find("\r\n")) != std::string::npos;) text.erase(p, 1);
    // The text is built in code page 932 and becomes Unicode only here, after the line ends are
    // fixed.
    const wxString value = FromCp932(text);
    // Runs at each paint, so an equal text is left alone to keep the user's selection and caret.
    // ChangeValue raises no text event.
    if (cursorText_->GetValue() != value) cursorText_->ChangeValue(value);
}

// ---- mouse ----

void CCurvexView::OnLeftDown(wxMouseEvent& e) {
    controller_.Press({e.GetPosition().x, e.GetPosition().y});
}

void CCurvexView::OnMotion(wxMouseEvent& e) {
    controller_.Move({e.GetPosition().x, e.GetPosition().y});
}

void CCurvexView::OnLeftUp(wxMouseEvent& e) {
    controller_.Release({e.GetPosition().x, e.GetPosition().y});
}

void CCurvexView::ReleaseMouseHold() {
    // The capture may already be lost, and wxWidgets asserts on a release without one.
    if (HasCapture()) ReleaseMouse();
}

void CCurvexView::SetPointer(Pointer pointer) {
    switch (pointer) {
        case Pointer::Normal:
            // The null cursor gives the window back its default pointer.
            SetCursor(wxNullCursor);
            break;
        case Pointer::Cross:
            SetCursor(wxCursor(wxCURSOR_CROSS));
            break;
        case Pointer::PointLeft:
            SetCursor(wxCursor(wxCURSOR_POINT_LEFT));
            break;
        case Pointer::PointRight:
            SetCursor(wxCursor(wxCURSOR_POINT_RIGHT));
            break;
    }
}

void CCurvexView::OnContextMenu(wxContextMenuEvent& e) {
    wxPoint p = e.GetPosition();
    // A menu opened from the keyboard carries no position and is put near the top left corner;
    // otherwise the position is in screen coordinates.
    p = p == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(p);
    wxMenu menu;
    for (int command : ContextMenuItems()) {
        // A 0 in the item list stands for a separator.
        if (!command) {
            menu.AppendSeparator();
            continue;
        }
        // The result is used at once, so a non-zero id in ContextMenuItems must be one that
        // FindCommand knows.
        const ViewCommand* c = FindCommand(command);
        const CommandUi ui = CommandState(command);
        // The data-list item carries a tick for whether that window is shown, so it has to be made
        // as a check item.
        wxMenuItem* item = c->rule == Enable::DataList
                               ? menu.AppendCheckItem(WxIdOf(command), MenuLabel(c->text))
                               : menu.Append(WxIdOf(command), MenuLabel(c->text));
        item->Enable(ui.enabled);
        if (item->IsCheckable()) item->Check(ui.checked);
    }
    // The chosen item arrives as a menu event at the handler bound in the constructor. The call
    // lasts until the menu closes, so the local menu lives long enough.
    PopupMenu(&menu, p);
}

// ---- scrolling ----

void CCurvexView::OnHScroll(wxScrollEvent& e) {
    // Turns the scroll into a distance in graph pixels. Lines move 2; pages move one less than the
    // width, leaving a pixel of overlap. A thumb moved 10 units with a page of 100 over a
    // 700-pixel graph gives 700 * 10 / 100 = 70.
    const int W = geometry_.graph.width();
    const wxEventType type = e.GetEventType();
    double pixels = 0;
    if (type == wxEVT_SCROLL_LINEUP)
        pixels = -2;
    else if (type == wxEVT_SCROLL_LINEDOWN)
        pixels = 2;
    else if (type == wxEVT_SCROLL_PAGEUP)
        pixels = 1 - W;
    else if (type == wxEVT_SCROLL_PAGEDOWN)
        pixels = W - 1;
    else if (bars_.hPage > 0)
        pixels = double(W) * (e.GetPosition() - hPos_) / bars_.hPage;
    // Shifts both axes' ranges in place; false means that nothing moved, so no redraw is needed.
    if (ShiftTimeZoomed(graph_.LeftRange(), graph_.RightRange(), pixels)) {
        PullCursorsIntoShown(Reference(), cursors_);
        Refresh();
        // The immediate paint also refreshes hPos_ through UpdateScrollBars, so the next thumb
        // event is measured from the new place.
        Update();
        // The cursors may have moved into the new range: the list's cursor columns follow.
        FillInfoList();
        UpdateCursorText();
    }
}

void CCurvexView::OnVScroll(wxScrollEvent& e) {
    // Works as OnHScroll does but with the signs turned round, because values grow upwards while
    // pixels and bar positions grow downwards. The time range does not change, so the cursors need
    // no pulling.
    const int H = geometry_.graph.height();
    const wxEventType type = e.GetEventType();
    double pixels = 0;
    if (type == wxEVT_SCROLL_LINEUP)
        pixels = 1;
    else if (type == wxEVT_SCROLL_LINEDOWN)
        pixels = -1;
    else if (type == wxEVT_SCROLL_PAGEUP)
        pixels = H - 1;
    else if (type == wxEVT_SCROLL_PAGEDOWN)
        pixels = 1 - H;
    else if (bars_.vPage > 0)
        pixels = -(double(H) * (e.GetPosition() - vPos_) / bars_.vPage);
    if (ShiftValueZoomed(graph_.LeftRange(), graph_.RightRange(), pixels)) {
        Refresh();
        Update();
        FillInfoList();
    }
}

// ---- the data list ----

bool CCurvexView::DataListVisible() const {
    return dataWinExists_ && dataWin_ && dataWin_->IsWindowVisible();
}

// Without a data window this returns 0 and leaves the list marked stale; a negative result also
// leaves it stale, after telling the user.
int CCurvexView::RefreshDataList() {
    if (!dataWinExists_ || !dataWin_) return 0;
    DataWinTarget target(*dataWin_);
    const int r =
        FillDataList(graph_.Slots(), calc_.start, calc_.end, graph_.UnitFlag() == 1, target);
    if (r < 0) {
        prompter_->ShowMessage(this, Text(DocText::DataListFailed), false);
        return r;
    }
    // Cleared only after a successful fill, so a failed one is tried again at the next need.
    dataListStale_ = false;
    dataWin_->Redraw();
    return 0;
}

void CCurvexView::MarkDataListStale() {
    dataListStale_ = true;
    // A hidden list is just marked; ToggleDataList or RefillDataListIfStale fills it when it is
    // wanted.
    if (DataListVisible()) {
        RefreshDataList();
        if (wxWindow* top = wxGetTopLevelParent(this)) top->Raise();
    }
}

bool CCurvexView::RefillDataListIfStale() {
    if (!dataListStale_) return true;
    // RefreshDataList also gives 0 when there is no data window, so true does not prove that one
    // exists; SaveListToText checks that first.
    return RefreshDataList() == 0;
}

void CCurvexView::ToggleDataList() {
    if (!dataWinExists_ || !dataWin_) return;
    if (!dataWin_->IsWindowVisible()) {
        // Filled before it is shown, so old values never flash up. With no channel in use the list
        // stays stale.
        if (dataListStale_ && AnyInUse()) RefreshDataList();
        dataWin_->MovePosition();
        dataWin_->Show(1);
    } else {
        dataWin_->Show(0);
    }
}

void CCurvexView::OnDataListMessage(CDataWinMessageEvent& e) {
    // The message's two parameters become two x positions in the graph; PaintTo draws no line for
    // a 0.
    markers_ = {MarkerX(e.WParam(), Reference(), geometry_.graph),
                MarkerX(e.LParam(), Reference(), geometry_.graph)};
    // Set before the repaint is asked for, since OnPaint would otherwise wipe the new markers.
    markersFromMessage_ = true;
    Refresh(false);
}

// ---- the channel list ----

void CCurvexView::SetUpInfoList() {
    if (!list_) return;
    list_->SetSortFlag(0);
    // Rows and columns must exist before the texts and colours below are set in them.
    for (short row = 0; row < kSlotCount; ++row) list_->InsertItemInit(row);
    for (short c = 0; c < kInfoColumns; ++c)
        list_->InsertColumnInit(c, kInfoColumnsTable[c].width, kInfoColumnsTable[c].heading);
    for (short row = 0; row < kSlotCount; ++row) {
        // Slots count from 0 in the code but from 1 for the user.
        list_->SetItemText(0, row, std::to_string(row + 1));
        list_->SetItemBackColor(0, row, graph_.backgroundColour);
        list_->SetItemForeColor(0, row, graph_.Slots()[row].colour);
    }
    list_->SetItemRectColor(0x808080);
    ColourInfoList();
}

void CCurvexView::ClearInfoRow(int row) {
    if (!list_) return;
    // Starts at column 1, because column 0 holds the fixed slot number written by SetUpInfoList.
    for (short c = 1; c < kInfoColumns; ++c) list_->SetItemText(c, static_cast<short>(row), "");
}

void CCurvexView::FillInfoList() {
    if (!list_) return;
    for (int i = 0; i < kSlotCount; ++i) {
        const ChannelSlot& s = graph_.Slots()[i];
        // An unused slot's row is blanked, so values from an earlier load do not linger.
        if (!s.inUse) {
            ClearInfoRow(i);
            continue;
        }
        // The texts depend on both cursors, the calculation range and the unit, so a change to one
        // of these has to be followed by FillInfoList.
        const InfoRow row = InfoRowTexts(s, i, cursors_.a, cursors_.b, calc_.start, calc_.end,
                                         graph_.UnitFlag() == 1);
        for (short c = 1; c < kInfoColumns; ++c)
            list_->SetItemText(c, static_cast<short>(i), row[c]);
    }
}

// Column 0 takes the slot's colour in both modes and acts as the key to the curves; the other
// columns take it only with colourView at 1 and are black otherwise.
void CCurvexView::ColourInfoList() {
    if (!list_) return;
    for (short row = 0; row < kSlotCount; ++row) {
        const std::uint32_t colour = graph_.Slots()[row].colour;
        list_->SetItemBackColor(0, row, graph_.backgroundColour);
        for (short c = 0; c < kInfoColumns; ++c)
            list_->SetItemForeColor(c, row, switches_.colourView == 1 || c == 0 ? colour : 0);
    }
}

void CCurvexView::OnSwap(int n1, int n2) {
    // A refused swap leaves the document unmodified and the lists untouched.
    if (!SwapSlots(graph_.Slots(), n1, n2)) return;
    // Also for a row dropped on itself: the user moved something, as far as the list knows.
    SetModified();
    FillInfoList();
    MarkDataListStale();
    // MarkDataListStale fills just a visible list; this call fills a hidden one too.
    RefreshDataList();
    Refresh();
}

// ---- commands ----

void CCurvexView::CursorsMoved() {
    Refresh();
    FillInfoList();
    UpdateCursorText();
}

void CCurvexView::ToggleUnit() {
    // The flag is 1 for Fahrenheit and 0 otherwise, so this flips between the two.
    const int flag = graph_.UnitFlag() == 1 ? 0 : 1;
    graph_.SetUnitFahrenheit(flag);
    // The ranges are set again for the new unit. The nullptr stands where AfterLoad passes calc_,
    // so the user's calculation range survives a change of unit.
    ApplyFullRanges(graph_.Slots(), settings_.scale, flag == 1, geometry_.graph.width(),
                    graph_.LeftRange(), graph_.RightRange(), nullptr, &cursors_);
    MarkDataListStale();
    FillInfoList();
    RefreshDataList();
    Refresh();
    UpdateCursorText();
}

WindowParts CCurvexView::Parts() const {
    return {dataWinExists_ && dataWin_ && dataWin_->GetSafeHwnd(), DataListVisible(), ToolBarShown,
            StatusBarShown};
}

void CCurvexView::DoCommand(int command) {
    // The controller decides what the command means and calls back through ViewHost, for instance
    // to ToggleUnit or SaveAll.
    controller_.DoCommand(command);
}

void CCurvexView::OpenRecentFile(std::size_t index) {
    doc_->OpenRecentFile(index);
}

void CCurvexView::SaveAll() {
    doc_->OnSaveAll();
}

void CCurvexView::SaveAs() {
    doc_->OnSaveAs();
}

void CCurvexView::SaveShownRange() {
    doc_->OnSaveShownRange();
}

void CCurvexView::ExportText() {
    doc_->OnTextExport();
}

void CCurvexView::PrintDataList() {
    doc_->OnPrintDataList();
}

bool CCurvexView::CanClose() {
    // An unmodified document closes without a question.
    if (!doc_->IsModified()) return true;
    // A document with no title yet is asked about under the program's name.
    switch (prompter_->AskToSave(
        this, doc_->GetTitle().empty() ? std::string(kAppTitleUtf8) : doc_->GetTitle())) {
        case wxYES:
            // The answer is the save's own result, so a save that fails or is given up keeps the
            // window open.
            return doc_->OnSaveDocument(doc_->m_strPath);
        case wxNO:
            return true;
        default:
            return false;
    }
}

// ---- the document's side ----

bool CCurvexView::OpenFile(const std::string& path) {
    return doc_->OnOpenDocument(path);
}

void CCurvexView::OpenInTurn(const std::string& path) {
    // An empty path queues nothing; ModalCount uses that to restart a queue that had to wait.
    if (!path.empty()) waiting_.push_back(path);
    OpenWaiting();
}

// Opens queued files in order until the queue is empty or a dialog is open. Two files dropped
// while a message box shows find open at 1, so the view joins waiters; when the box closes, a
// deferred call comes back here, opens both and takes the view out again.
void CCurvexView::OpenWaiting() {
    ModalCount& modal = ModalCount::Get();
    auto& waiters = modal.waiters;
    // An open under way (its question in a modal loop) takes the files that come meanwhile.
    if (openingWaiting_) return;
    // Opening a file can ask a question, and its modal loop can deliver more drops; the flag makes
    // those calls return, leaving their files to this loop.
    openingWaiting_ = true;
    while (!waiting_.empty() && modal.open == 0) {
        const std::string path = waiting_.front();
        // Taken off the queue before the open, so that the file is not met a second time whatever
        // happens during it.
        waiting_.pop_front();
        OpenFile(path);
    }
    openingWaiting_ = false;
    const bool waits = !waiting_.empty();
    // Searched for after the loop, because opening files may change waiters and leave an earlier
    // iterator invalid. The view is listed once at most, and just while it has files waiting.
    const auto me = std::find(waiters.begin(), waiters.end(), this);
    if (waits && me == waiters.end()) waiters.push_back(this);
    if (!waits && me != waiters.end()) waiters.erase(me);
}

LoadMode CCurvexView::AskLoadMode(const std::string& path) {
    return prompter_->AskLoadMode(this, path);
}

void CCurvexView::ShowMessage(const std::string& text, Icon icon) {
    prompter_->ShowMessage(this, text, icon == Icon::Information);
}

void CCurvexView::ReportCannotOpen(const std::string& path) {
    prompter_->ShowCannotOpen(this, path);
}

void CCurvexView::OnSlotsReplaced() {
    // The list is emptied at once, as the slots' new contents are shown only when UpdateAllViews
    // runs.
    for (int row = 0; row < kSlotCount; ++row) ClearInfoRow(row);
    graph_.LeftRange() = AxisRange{};
    graph_.RightRange() = AxisRange{};
    // The calculation range of the data before means nothing for the new data: the after-load
    // step makes it the new data's range.
    calc_ = CalcRange{};
}

void CCurvexView::UpdateAllViews() {
    AfterLoad();
}

void CCurvexView::SetTitle(const std::string& title) {
    // Paths are the system's own (UTF-8).
    if (wxWindow* top = wxGetTopLevelParent(this))
        top->SetLabel(wxString::FromUTF8(title) + " - " + wxString::FromUTF8(kAppTitleUtf8));
}

std::optional<std::string> CCurvexView::AskSavePath(const SaveDialog& dialog) {
    auto path = prompter_->AskSavePath(this, dialog);
    // A cancelled dialog returns no path and leaves the remembered folder as it was.
    if (path) lastFolder_ = FolderOf(*path);
    return path;
}

std::string CCurvexView::DialogFolder() const {
    // With an error code is_directory does not throw, so a folder that has vanished or cannot be
    // read just gives way to the next choice.
    std::error_code ec;
    for (const std::string& folder :
         {doc_->m_strPath.empty() ? std::string() : FolderOf(doc_->m_strPath), lastFolder_})
        if (!folder.empty() && std::filesystem::is_directory(folder, ec)) return folder;
    return nq::paths::documentsDir();
}

bool CCurvexView::AskTextFormat(int& separator, int& range) {
    return prompter_->AskTextFormat(this, separator, range);
}

void CCurvexView::GraphTimeRange(bool shown, std::uint32_t& from, std::uint32_t& to) {
    // Times come from the controller's reference axis: its visible part when shown is true,
    // otherwise the full extent of its data.
    const AxisRange& r = Reference();
    from = shown ? r.shownStart : r.dataStart;
    to = shown ? r.shownEnd : r.dataEnd;
}

bool CCurvexView::SaveListToText(const std::string& path, double from, double to, int separator) {
    if (!dataWinExists_ || !dataWin_) return false;
    // The file is written from the data window's own contents, so a stale list has to be refilled
    // first; if that fails, no file is written.
    if (!RefillDataListIfStale()) return false;
    return dataWin_->SaveListToText(path, from, to, separator, 0, 1, 0,
                                    "< Measurement Data Text Output >");
}

void CCurvexView::AfterLoad() {
    graph_.SetUnitFahrenheit(graph_.UnitFlag());
    // The new channels may need the right axis, which changes the graph's width, and that width
    // goes into the ranges below.
    LayoutView();
    if (!doc_->m_strPath.empty()) {
        // Here calc_ is passed as well, so the range emptied by OnSlotsReplaced takes its values
        // from the new data.
        ApplyFullRanges(graph_.Slots(), settings_.scale, graph_.UnitFlag() == 1,
                        geometry_.graph.width(), graph_.LeftRange(), graph_.RightRange(), &calc_,
                        &cursors_);
        if (AnyInUse()) {
            MarkDataListStale();
            RefreshDataList();
        }
    }
    // Comes after the ranges, cursors and calculation range are set, since the row texts are
    // worked out from them.
    FillInfoList();
    UpdateCursorText();
    Refresh();
    Update();
}
