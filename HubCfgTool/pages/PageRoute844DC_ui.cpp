/*
 * Draws the wireless route page and turns its mouse and button input into calls on PageRoute844DC.
 * The splitter and the tree queue command events to the panel, whose handlers call the page; the
 * page answers through the view methods, which fill, enable or place the controls. The tree window
 * works directly on the page's TCRoute, and its items point at that object's nodes, so they are
 * rebuilt after a drop. The panel shares ownership of the page and detaches itself as the view
 * when destroyed.
 */
#include "pages/PageRoute844DC_ui.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/utils.h>

#include "app/UiHelpers.h"
#include "dialogs/DlgSignalTest_ui.h"
#include "grid/DlgProperty_ui.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

// These are queued, not handled in place, so the page reacts after the control that sent one has
// finished its own mouse or tree handling.
wxDEFINE_EVENT(EVT_ROUTE_SPLITTER_MOVE, wxCommandEvent);
wxDEFINE_EVENT(EVT_ROUTE_SPLITTER_DONE, wxCommandEvent);
wxDEFINE_EVENT(EVT_ROUTE_DROPPED, wxCommandEvent);
wxDEFINE_EVENT(EVT_ROUTE_SIGNAL_PROGRESS, wxCommandEvent);

namespace {

constexpr unsigned kTextSignalTest = 2353;  // "電波強度の確認"

// The pictures: a sign per picture group in the left half, the signal strip (no bar, then one
// to four bars) in the right.
const wxColour kGroupColours[kPictureGroups] = {
    {40, 90, 200},    // the base unit
    {230, 130, 20},   // a repeater and whatever has no picture of its own
    {30, 160, 60},    // the remote units
    {200, 170, 0},    // the KVX-832
    {120, 120, 120},  // the KVX-835
};

// Draws a sign into the 16-pixel cell starting at x: a rectangle for the base unit, a triangle for
// the default group and a circle for the rest, told apart by colour.
void DrawKind(wxDC& dc, int group, int x) {
    dc.SetPen(wxPen(kGroupColours[group].ChangeLightness(60)));
    dc.SetBrush(wxBrush(kGroupColours[group]));
    switch (group) {
        case kPicturesBaseUnit:
            dc.DrawRectangle(x + 2, 3, 12, 10);
            break;
        case kPicturesDefault: {
            const wxPoint tri[] = {{x + 8, 2}, {x + 14, 13}, {x + 2, 13}};
            dc.DrawPolygon(3, tri);
            break;
        }
        default:
            dc.DrawCircle(x + 8, 8, 6);
            break;
    }
}

// The four bars are 3, 6, 9 and 12 pixels high, stand on the same bottom edge and start at x 17,
// 21, 25 and 29, inside the 32-pixel picture. With bars at 2, the two shortest are dark and the
// others white.
void DrawStrip(wxDC& dc, int bars) {
    dc.SetPen(wxPen(wxColour(60, 60, 60)));
    for (int i = 0; i < 4; ++i) {
        dc.SetBrush(i < bars ? wxBrush(wxColour(20, 20, 20)) : *wxWHITE_BRUSH);
        const int h = 3 + 3 * i;
        dc.DrawRectangle(17 + 4 * i, 15 - h, 3, h);
    }
}

// A node's image number is used as an index into this list, so the order of the loops matters:
// picture k of group g lands at g * kPicturesPerGroup + k.
wxImageList* MakeRouteImages() {
    auto* images = new wxImageList(32, 16, true, kPictureGroups * kPicturesPerGroup);
    for (int g = 0; g < kPictureGroups; ++g) {
        for (int k = 0; k < kPicturesPerGroup; ++k) {
            wxBitmap bmp(32, 16, 32);
            {
                // The inner block destroys the dc, which releases the bitmap, before the bitmap is
                // added to the list.
                wxMemoryDC dc(bmp);
                dc.SetBackground(*wxWHITE_BRUSH);
                dc.Clear();
                // Picture 0 has the sign in the middle and no strip, picture 1 the sign at the
                // left with the right half blank. From picture 2 on the strip shows k - 1 dark
                // bars, so picture 3 shows two.
                if (k == 0) {
                    DrawKind(dc, g, 8);
                } else {
                    DrawKind(dc, g, 0);
                    if (k >= 2) DrawStrip(dc, k - 1);
                }
            }
            images->Add(bmp);
        }
    }
    return images;
}

wxBitmap LayoutPicture(bool sideBySide) {
    wxBitmap bmp(20, 20, 32);
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(2, 2, 16, 16);
    if (sideBySide)
        dc.DrawLine(10, 2, 10, 18);
    else
        dc.DrawLine(2, 10, 18, 10);
    // The dc still exists at the return, so the bitmap has to be taken out of it by hand before a
    // caller uses it.
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

// The tree control owns this object and deletes it with its item. The node belongs to the TCRoute
// and is merely pointed at, so an item must not be used after its node is gone.
class NodeData : public wxTreeItemData {
  public:
    explicit NodeData(const TCRoute::Node* n) : node(n) {}
    const TCRoute::Node* node;
};

// The table's cells take their background from their level.
class SignalStore : public wxDataViewListStore {
  public:
    explicit SignalStore(const LCSignalStrength& list) : list_(list) {}
    // The shade is worked out from the cell's text and column whenever the cell is drawn, so no
    // colour is stored with the row. Returning true makes the control use the attribute.
    bool GetAttrByRow(unsigned row, unsigned col, wxDataViewItemAttr& attr) const override {
        wxVariant value;
        GetValueByRow(value, row, col);
        attr.SetBackgroundColour(list_.ShadeColour(
            SignalCellShade(static_cast<int>(col), value.GetString().ToStdWstring())));
        return true;
    }

  private:
    const LCSignalStrength& list_;
};

}  // namespace

// Offsets are measured in the bar's own coordinates from the point of the press. Pressed at x 2
// and moved to 12, it posts 10; once the page has moved the bar by 10, the mouse is at 2 again and
// the next offset starts from 0. That is why the page can add each offset to its current position.
WndSplitter::WndSplitter(wxWindow* parent)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(5, 5), wxFULL_REPAINT_ON_RESIZE) {
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        dragging_ = true;
        startX_ = e.GetX();
        startY_ = e.GetY();
        // The bar is a few pixels wide, so without the capture the drag would stop as soon as the
        // mouse left it.
        if (!HasCapture()) CaptureMouse();
    });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
        SetCursor(
            wxCursor(orientation == kRouteSideBySideLayout ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS));
        if (dragging_)
            Post(EVT_ROUTE_SPLITTER_MOVE,
                 orientation == kRouteSideBySideLayout ? e.GetX() - startX_ : e.GetY() - startY_);
    });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
        if (dragging_) {
            Post(EVT_ROUTE_SPLITTER_DONE,
                 orientation == kRouteSideBySideLayout ? e.GetX() - startX_ : e.GetY() - startY_);
            dragging_ = false;
        }
        if (HasCapture()) ReleaseMouse();
    });
    // wxWidgets expects a window that captures the mouse to handle this event. The drag ends
    // without a final event, and the bar stays where the last move put it.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { dragging_ = false; });
}

// wxQueueEvent takes ownership of the event, so it is not deleted here.
void WndSplitter::Post(const wxEventType& type, int offset) {
    auto* e = new wxCommandEvent(type, GetId());
    e->SetInt(offset);
    e->SetEventObject(this);
    wxQueueEvent(GetParent(), e);
}

// Holds a reference to the page's tree, not a copy: a drop changes the very object that the page
// later stores and applies.
TCRouteWnd::TCRouteWnd(wxWindow* parent, TCRoute& logic)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxBORDER_SIMPLE),
      logic_(logic) {
    // AssignImageList hands the images to the control, which deletes them.
    AssignImageList(MakeRouteImages());
    Bind(wxEVT_TREE_BEGIN_DRAG, [this](wxTreeEvent& e) {
        OnBeginDrag(e.GetItem());
        // wxTreeCtrl refuses a drag unless the event is allowed, so an item without a node cannot
        // be dragged.
        if (dragged_) e.Allow();
    });
    Bind(wxEVT_TREE_END_DRAG, [this](wxTreeEvent& e) { OnEndDrag(e.GetItem()); });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
        // Lets the tree control go on with its own handling of the mouse during the drag.
        e.Skip();
        if (!dragged_) return;
        int flags = 0;
        const wxTreeItemId over = HitTest(e.GetPosition(), flags);
        // Asks the same class that carries out the drop, so the cursor shows beforehand whether
        // the node under the mouse can take the dragged one. Over empty space that node is null.
        SetCursor(wxCursor(TCRoute::DropAllowed(dragged_, NodeOf(over)) ? wxCURSOR_ARROW
                                                                        : wxCURSOR_NO_ENTRY));
        if (!over.IsOk()) return;
        // Above the drag's start the tree scrolls up, below it down.
        const wxTreeItemId next =
            e.GetPosition().y < dragStartY_ ? GetPrevVisible(over) : GetNextVisible(over);
        // Bringing the neighbouring item into view scrolls the tree step by step as the mouse
        // moves towards its edge.
        if (next.IsOk()) EnsureVisible(next);
        if (highlighted_.IsOk() && highlighted_ != over) SetItemDropHighlight(highlighted_, false);
        SetItemDropHighlight(over, true);
        highlighted_ = over;
    });
}

// Rebuilds all items from the given tree, expanded. Without a root the control is left empty. Item
// ids from before the call are no longer valid.
void TCRouteWnd::Show(const TCRoute& logic) {
    Freeze();
    DeleteAllItems();
    if (const TCRoute::Node* root = logic.Root()) {
        const wxTreeItemId id = AddRoot(root->text, root->image, root->image, new NodeData(root));
        for (const auto& c : root->children) Add(id, *c);
        ExpandAll();
    }
    Thaw();
}

void TCRouteWnd::Add(const wxTreeItemId& parent, const TCRoute::Node& node) {
    const wxTreeItemId id =
        AppendItem(parent, node.text, node.image, node.image, new NodeData(&node));
    for (const auto& c : node.children) Add(id, *c);
}

// Null for a position without an item, such as the space below the last one.
const TCRoute::Node* TCRouteWnd::NodeOf(const wxTreeItemId& item) const {
    if (!item.IsOk()) return nullptr;
    auto* data = dynamic_cast<NodeData*>(GetItemData(item));
    return data ? data->node : nullptr;
}

// Searches the items with its own stack in place of recursion, and returns an invalid id when no
// item carries the node.
wxTreeItemId TCRouteWnd::ItemOf(const TCRoute::Node* node) const {
    std::vector<wxTreeItemId> stack;
    if (GetRootItem().IsOk()) stack.push_back(GetRootItem());
    while (!stack.empty()) {
        const wxTreeItemId id = stack.back();
        stack.pop_back();
        if (NodeOf(id) == node) return id;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId c = GetFirstChild(id, cookie); c.IsOk(); c = GetNextChild(id, cookie))
            stack.push_back(c);
    }
    return {};
}

void TCRouteWnd::OnBeginDrag(const wxTreeItemId& item) {
    dragged_ = NodeOf(item);
    // The starting height decides the direction of scrolling while the mouse moves.
    dragStartY_ = ScreenToClient(wxGetMousePosition()).y;
}

// The drag's state, cursor and highlight are cleared before the drop is tried, so a refused drop
// leaves nothing behind. On an accepted one the tree is redrawn first, and then the page is told
// through EVT_ROUTE_DROPPED.
void TCRouteWnd::OnEndDrag(const wxTreeItemId& target) {
    const TCRoute::Node* dragged = dragged_;
    dragged_ = nullptr;
    SetCursor(wxNullCursor);
    if (highlighted_.IsOk()) SetItemDropHighlight(highlighted_, false);
    highlighted_ = wxTreeItemId();
    if (!dragged || !logic_.Drop(dragged, NodeOf(target))) return;
    // The items go after the drag's own handling has finished with them.
    CallAfter([this] {
        Show(logic_);
        auto* e = new wxCommandEvent(EVT_ROUTE_DROPPED, GetId());
        e->SetEventObject(this);
        wxQueueEvent(GetParent(), e);
    });
}

LCSignalStrength::LCSignalStrength(wxWindow* parent)
    : PUListCtrl(parent, kSignalTestList, wxDefaultPosition, wxDefaultSize,
                 wxDV_SINGLE | wxDV_HORIZ_RULES | wxDV_VERT_RULES) {
    auto* store = new SignalStore(*this);
    AssociateModel(store);
    // AssociateModel takes its own reference. Dropping the one from new leaves the control as the
    // owner, and the store goes away with it.
    store->DecRef();
}

wxColour LCSignalStrength::ShadeColour(SignalShade shade) const {
    switch (shade) {
        case SignalShade::kStrong:
            return strongColour;
        case SignalShade::kWeak:
            return weakColour;
        default:
            return noSignalColour;
    }
}

// The columns come from the grid and are built anew on every call. wxDataViewListCtrl wants as
// many values as there are columns, so a row with 3 cells needs 4 titles, the first being for the
// name.
void LCSignalStrength::Fill(const SignalStrengthGrid& grid) {
    Freeze();
    DeleteAllItems();
    ClearColumns();
    for (const std::wstring& title : grid.columns) AppendTextColumn(title, -1, wxALIGN_CENTER);
    ListColumnWidths widths(*this, 0);
    SetColumnWidths(widths, grid.widths);
    for (const SignalStrengthRow& row : grid.rows) {
        wxVector<wxVariant> values;
        values.push_back(wxVariant(wxString(row.name)));
        for (const std::wstring& cell : row.cells) values.push_back(wxVariant(wxString(cell)));
        AppendItem(values, static_cast<wxUIntPtr>(row.serial));
    }
    Thaw();
}

RoutePageWnd::RoutePageWnd(wxWindow* parent, std::shared_ptr<PageRoute844DC> page)
    : wxPanel(parent, 407), pageRef_(std::move(page)), page_(*pageRef_) {
    SetFont(AppDialogFont());
    groups_ = new wxChoice(this, kRouteGroups);
    stacked_ = new wxBitmapButton(this, kRouteStacked, LayoutPicture(false));
    sideBySide_ = new wxBitmapButton(this, kRouteSideBySide, LayoutPicture(true));
    signalTest_ = new wxButton(this, kRouteSignalTest, LoadText(kTextSignalTest) + L"...");
    tree_ = new TCRouteWnd(this, page_.Tree());
    tree_->SetFont(AppDialogFont());
    table_ = new LCSignalStrength(this);
    table_->SetFont(AppDialogFont());
    splitter_ = new WndSplitter(this);

    groups_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { page_.OnGroupChanged(); });
    // The splitter has its own copy of the orientation, which picks its cursor and the axis it
    // measures. It must change together with the page's, or a drag would report the wrong
    // coordinate.
    stacked_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        splitter_->orientation = kRouteStackedLayout;
        page_.OnLayoutButton(kRouteStackedLayout);
    });
    sideBySide_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        splitter_->orientation = kRouteSideBySideLayout;
        page_.OnLayoutButton(kRouteSideBySideLayout);
    });
    signalTest_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { page_.OnSignalTest(); });
    Bind(EVT_ROUTE_SPLITTER_MOVE,
         [this](wxCommandEvent& e) { page_.OnSplitterDrag(e.GetInt(), false); });
    Bind(EVT_ROUTE_SPLITTER_DONE,
         [this](wxCommandEvent& e) { page_.OnSplitterDrag(e.GetInt(), true); });
    Bind(EVT_ROUTE_DROPPED, [this](wxCommandEvent&) { page_.OnTreeDropped(); });
    Bind(EVT_ROUTE_SIGNAL_PROGRESS, [this](wxCommandEvent&) { page_.OnSignalProgress(); });
    Bind(wxEVT_PAINT, &RoutePageWnd::OnPaint, this);
    // The page calls back as soon as it has a view, so all controls have to exist by now. The
    // Layout that follows places nothing if the panel is still below the minimum size.
    page_.SetView(this);
    page_.Layout();
}

RoutePageWnd::~RoutePageWnd() {
    // The shared page can outlive the panel; with a null view its methods return early or skip the
    // view.
    page_.SetView(nullptr);
}

// An unknown id gives null, which makes EnableControl do nothing and IsControlEnabled return
// false.
wxWindow* RoutePageWnd::Control(int id) const {
    switch (id) {
        case kRouteGroups:
            return groups_;
        case kRouteStacked:
            return stacked_;
        case kRouteSideBySide:
            return sideBySide_;
        case kRouteSignalTest:
            return signalTest_;
        default:
            return nullptr;
    }
}

void RoutePageWnd::SetGroups(const std::vector<std::wstring>& names) {
    groups_->Clear();
    for (const auto& n : names) groups_->Append(n);
    // The combo's width follows its longest name, beside its arrow and frame.
    constexpr int kArrowAndFrame = 40;
    // Starting from zero lets the combo box become narrower when the new names are shorter. A
    // longest name of 130 pixels gives 170, which LayoutInput still raises to the default button
    // width if that is larger.
    groupsWidth_ = 0;
    for (const auto& n : names)
        groupsWidth_ =
            std::max(groupsWidth_, groups_->GetTextExtent(wxString(n)).x + kArrowAndFrame);
    // The new width moves nothing by itself; the page has to ask for LayoutInput again and place
    // the controls.
    page_.Layout();
}

void RoutePageWnd::SelectGroup(int index) {
    groups_->SetSelection(index);
}

int RoutePageWnd::GroupCount() const {
    return static_cast<int>(groups_->GetCount());
}

std::wstring RoutePageWnd::GroupText() const {
    return groups_->GetStringSelection().ToStdWstring();
}

void RoutePageWnd::ShowTree(const TCRoute& tree) {
    tree_->Show(tree);
}

void RoutePageWnd::ShowTable(const SignalStrengthGrid& grid) {
    table_->Fill(grid);
}

void RoutePageWnd::EnableControl(int id, bool enable) {
    if (wxWindow* w = Control(id)) w->Enable(enable);
}

bool RoutePageWnd::IsControlEnabled(int id) const {
    wxWindow* w = Control(id);
    // IsThisEnabled looks at the control's own flag and ignores a disabled parent, so the states
    // Apply saves and restores are the controls' own.
    return w && w->IsThisEnabled();
}

RouteLayoutInput RoutePageWnd::LayoutInput() const {
    RouteLayoutInput in;
    const wxSize client = GetClientSize();
    in.width = client.x;
    in.height = client.y;
    // The combo box has at least the size of a dialog's Cancel button, and room for the
    // longest group name beside its arrow.
    const wxSize cancel = wxButton::GetDefaultSize(const_cast<RoutePageWnd*>(this));
    in.groupsWidth = std::max(cancel.x, groupsWidth_);
    in.groupsHeight = std::max(cancel.y, groups_->GetBestSize().y);
    const wxSize b = stacked_->GetBestSize();
    in.buttonWidth = b.x;
    in.buttonHeight = b.y;
    const wxSize t = signalTest_->GetBestSize();
    in.testWidth = t.x;
    // When the layout buttons are taller than the combo box, the signal-test button takes their
    // height: 30 against 26 gives 30. Otherwise it keeps its own best height.
    in.testHeight = b.y > in.groupsHeight ? b.y : t.y;
    return in;
}

void RoutePageWnd::PlaceControls(const RouteLayout& l) {
    auto place = [](wxWindow* w, const RouteRect& r) {
        // A low page can give negative sizes, which wxWidgets would not take as plain lengths: a
        // splitter at 50 under 45-pixel buttons leaves the tree 50 - 45 - 10 = -5, placed as 0.
        w->SetSize(r.x, r.y, std::max(0, r.width), std::max(0, r.height));
    };
    place(groups_, l.groups);
    place(stacked_, l.stacked);
    place(sideBySide_, l.sideBySide);
    place(signalTest_, l.signalTest);
    place(tree_, l.tree);
    place(splitter_, l.splitter);
    place(table_, l.table);
}

// Queues the notice to the panel itself, so the sender does not wait for the refill. The index
// travels with the event, but the handler refills the whole page without reading it.
void RoutePageWnd::PostSignalProgress(std::intptr_t index) {
    auto* e = new wxCommandEvent(EVT_ROUTE_SIGNAL_PROGRESS, GetId());
    e->SetExtraLong(static_cast<long>(index));
    wxQueueEvent(this, e);
}

void RoutePageWnd::OnPaint(wxPaintEvent&) {
    // A paint handler has to create this dc even when it draws nothing, or the area stays marked
    // for repainting.
    wxPaintDC dc(this);
    if (!page_.IsModified()) return;
    // Unapplied changes: the tree is framed red.
    wxRect r = tree_->GetRect();
    // One pixel outside the tree, the frame falls on the panel's own surface and the child window
    // does not cover it.
    r.Inflate(1);
    dc.SetPen(wxPen(wxColour(255, 0, 0)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(r);
}

std::shared_ptr<PageSettings> MakeRoutePage() {
    return std::make_shared<PageRoute844DC>();
}

// Returns null for any page that is not a PageRoute844DC, which lets CreateSheetPageWindow go on
// to the other types.
wxWindow* CreateRoutePageWindow(wxWindow* book, const std::shared_ptr<PageSettings>& page) {
    auto route = std::dynamic_pointer_cast<PageRoute844DC>(page);
    return route ? new RoutePageWnd(book, std::move(route)) : nullptr;
}
