/*
 * Turns menu commands, keys and mouse gestures into changes of the graph data, and tells the host
 * what to refresh or which dialog to run. DoCommand first asks CommandState, which builds a fresh
 * ViewState from the slots, axes and window parts. A drag runs from Press through Move to Release
 * or Cancel, with drag_ saying which kind is under way. Moves change only the drag's own
 * coordinates; cursor times and axis ranges change at Release.
 */
#include "view/ViewController.h"

#include <algorithm>

namespace curvex {

namespace {

// The right and bottom edges are outside: a rectangle from 0 to 10 contains 9 but not 10, so two
// areas that share an edge never both claim a point.
bool Inside(const Rect& r, Point p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

const AxisRange& ViewController::Reference() const {
    return ReferenceAxis(data_.slots, data_.left, data_.right);
}

AxisRange& ViewController::Reference() {
    // Finds which axis the free function chose by comparing addresses, then returns the writable
    // member. This relies on ReferenceAxis returning a reference to one of its arguments and not a
    // copy.
    return &ReferenceAxis(data_.slots, data_.left, data_.right) == &data_.left ? data_.left
                                                                               : data_.right;
}

CommandUi ViewController::CommandState(int command) const {
    const WindowParts parts = host_.Parts();
    ViewState s;
    s.anyInUse = AnySlotInUse(data_.slots);
    s.zoomed = data_.left.Zoomed() || data_.right.Zoomed();
    s.dataListWindow = parts.dataListWindow;
    s.dataListVisible = parts.dataListVisible;
    for (int i = 0; i < kSlotCount; ++i) {
        s.inUse[i] = data_.slots[i].inUse != 0;
        s.shown[i] = data_.slots[i].shown != 0;
    }
    s.toolBarShown = parts.toolBarShown;
    s.statusBarShown = parts.statusBarShown;
    return CommandStateOf(command, s);
}

void ViewController::StepCursors(bool toRight) {
    // The qualifier is needed because this method's own name hides the free function. The host
    // hears of it only when that function returns true.
    if (curvex::StepCursors(data_.slots, Reference(), toRight, data_.cursors)) host_.CursorsMoved();
}

void ViewController::DoCommand(int command) {
    using namespace cmd;
    // Print without the dialog has no menu entry; it goes where print goes.
    if (command == kPrintDirect) {
        // This has to come before the general check, which would refuse kPrintDirect because it
        // has no row in the command table.
        if (CommandState(kPrint).enabled) host_.Print(command);
        return;
    }
    // Commands can arrive by routes other than an enabled menu entry, so the rule is tested again
    // here; the cases below can count on it.
    if (!CommandState(command).enabled) return;
    if (command >= kRecentFile1 && command < kRecentFile1 + 8) {
        host_.OpenRecentFile(static_cast<std::size_t>(command - kRecentFile1));
        return;
    }
    if (command >= kChannel1 && command < kChannel1 + kSlotCount) {
        // The check above has passed, so this slot is in use; an unused slot's shown flag is never
        // toggled here.
        ChannelSlot& s = data_.slots[command - kChannel1];
        s.shown = s.shown ? 0 : 1;
        host_.RepaintView();
        return;
    }
    AxisRange& left = data_.left;
    AxisRange& right = data_.right;
    const int W = geometry_.graph.width(), H = geometry_.graph.height();
    const auto redrawIf = [&](bool changed) {
        if (changed) host_.Redraw();
    };
    switch (command) {
        case kOpen:
            return host_.OpenFromDialog();
        case kColours:
            return host_.EditColours();
        case kCalcRange:
            return host_.EditCalcRange();
        case kRecordConditions:
            return host_.EditRecordConditions();
        case kDeleteChannels:
            return host_.DeleteChannels();
        case kSort:
            return host_.SortChannels();
        case kFullScale:
            return host_.EditFullScale();
        case kOversea:
            return host_.EditOversea();
        case kCopy:
            return host_.CopyView();
        case kPrint:
        case kPrintPreview:
        case kPrintSetup:
            return host_.Print(command);
        case kSaveAll:
            return host_.SaveAll();
        case kSaveAs:
            return host_.SaveAs();
        case kSaveShownRange:
            return host_.SaveShownRange();
        case kTextExport:
            return host_.ExportText();
        case kPrintDataList:
            return host_.PrintDataList();
        case kDataList:
            return host_.ToggleDataList();
        case kUnitSwitch:
            return host_.ToggleUnit();
        case kZoomIn:
            return redrawIf(ZoomIn(data_.slots, left, right));
        case kZoomOut:
            return redrawIf(ZoomOut(data_.slots, left, right));
        case kUndoZoom:
            UndoZoom(data_.slots, left, right, data_.cursors);
            return host_.Redraw();
        case kCursorLeft:
        case kCursorRight:
            return StepCursors(command == kCursorRight);
        case kGraphLeft:
        case kGraphRight:
            // The step is one pixel less than the plot's width: with W = 500, left passes -499 and
            // right 499.
            return redrawIf(ShiftTimeZoomed(left, right, command == kGraphLeft ? 1 - W : W - 1));
        case kGraphUp:
        case kGraphDown:
            // Up is the positive direction here: with H = 300, up passes 299 and down -299.
            return redrawIf(ShiftValueZoomed(left, right, command == kGraphUp ? H - 1 : 1 - H));
        case kHome:
        case kEnd:
            return redrawIf(
                ShiftTimeZoomed(left, right, command == kHome ? -kHomeEndPixels : kHomeEndPixels));
        case kColourView:
            // A value other than 1 counts as off and becomes 1.
            data_.switches.colourView = data_.switches.colourView == 1 ? 0 : 1;
            return host_.ColourInfoList();
        default:
            return;
    }
}

// ---- the drag ----

bool ViewController::InPlot(Point p) const {
    // Unlike Inside, all four edges count, so a zoom box can start on or reach the plot's last
    // column and row.
    const Rect& g = geometry_.graph;
    return p.x >= g.left && p.x <= g.right && p.y >= g.top && p.y <= g.bottom;
}

int ViewController::CursorDrawX(bool b) const {
    // While a handle is being dragged its line follows the mouse, as the stored cursor time
    // doesn't change until Release.
    if (drag_ == (b ? Drag::CursorB : Drag::CursorA)) return dragX_;
    return CursorX(b ? data_.cursors.b : data_.cursors.a, Reference(), geometry_.graph.left,
                   geometry_.graph.right);
}

void ViewController::Press(Point p) {
    host_.TakeFocus();
    // Focus is taken even with an empty graph, but with no slot in use nothing else reacts.
    if (!AnySlotInUse(data_.slots)) return;
    // The handle grabbed last lies on top and is found first.
    const bool bFirst = data_.cursors.bOnTop;
    for (bool b : {bFirst, !bFirst}) {
        if (Inside(b ? geometry_.handleB : geometry_.handleA, p)) {
            drag_ = b ? Drag::CursorB : Drag::CursorA;
            data_.cursors.bOnTop = b;
            // A handle can be gripped beyond the plot's edge: with a plot from 100 to 600, a press
            // at 95 starts the line at 100.
            dragX_ = std::clamp(p.x, geometry_.graph.left, geometry_.graph.right);
            host_.HoldMouse();
            return;
        }
    }
    if (Inside(geometry_.buttonLeft, p)) return StepCursors(false);
    if (Inside(geometry_.buttonRight, p)) return StepCursors(true);
    // Choosing the active axis makes sense only when both are in use; the value is 1 for left and
    // 2 for right.
    if (UsesLeftAxis(data_.slots) && UsesRightAxis(data_.slots) &&
        (Inside(geometry_.leftAxis, p) || Inside(geometry_.rightAxis, p))) {
        data_.activeAxis = Inside(geometry_.leftAxis, p) ? 1 : 2;
        host_.RepaintView();
        return;
    }
    if (InPlot(p)) {
        drag_ = Drag::ZoomBox;
        // Both corners start at the press, so the box is empty until Move accepts a second point.
        press_ = current_ = p;
        host_.SetPointer(Pointer::Cross);
        host_.HoldMouse();
    }
}

void ViewController::Move(Point p) {
    switch (drag_) {
        case Drag::ZoomBox:
            // A box stays at least a pixel wide and high, and inside the plot.
            if (InPlot(p) && p.x != press_.x && p.y != press_.y) {
                // A rejected point leaves the last accepted corner in place, so the box holds
                // still while the mouse is outside the plot.
                current_ = p;
                host_.RepaintDrag();
            }
            return;
        case Drag::CursorA:
        case Drag::CursorB:
            dragX_ = std::clamp(p.x, geometry_.graph.left, geometry_.graph.right);
            host_.RepaintDrag();
            return;
        case Drag::None:
            break;
    }
    // The same condition as in Press, so the pointing hand appears only where a click would switch
    // the axis.
    const bool bothAxes = UsesLeftAxis(data_.slots) && UsesRightAxis(data_.slots);
    if (bothAxes && Inside(geometry_.leftAxis, p))
        host_.SetPointer(Pointer::PointLeft);
    else if (bothAxes && Inside(geometry_.rightAxis, p))
        host_.SetPointer(Pointer::PointRight);
    else
        host_.SetPointer(Pointer::Normal);
}

void ViewController::Release(Point p) {
    const Drag was = drag_;
    // Cleared before the host is called, so a repaint started from there no longer draws the drag.
    drag_ = Drag::None;
    switch (was) {
        case Drag::ZoomBox:
            host_.ReleaseMouseHold();
            host_.SetPointer(Pointer::Normal);
            // The box runs from the press to the release point itself, not to current_. When no
            // zoom results, the plain repaint removes the drawn box.
            if (ZoomWithBox(data_.slots, geometry_.graph, press_, p, data_.left, data_.right,
                            data_.cursors))
                host_.Redraw();
            else
                host_.RepaintView();
            return;
        case Drag::CursorA:
        // The release position is snapped to a cursor time and stored before CursorsMoved, so the
        // host reads the new value.
        case Drag::CursorB:
            (was == Drag::CursorB ? data_.cursors.b : data_.cursors.a) = SnapCursorTime(
                data_.slots, Reference(), geometry_.graph.left, geometry_.graph.right, p.x);
            host_.ReleaseMouseHold();
            host_.CursorsMoved();
            return;
        case Drag::None:
            return;
    }
}

// Drops the drag without applying it: the cursor times and axis ranges stay as they were, and the
// repaint removes the box or moved line.
void ViewController::Cancel() {
    drag_ = Drag::None;
    host_.RepaintView();
}

}  // namespace curvex
