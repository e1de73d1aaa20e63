#pragma once
// The view's behaviour apart from its window: what each command does, and what a drag with the
// left button does over the graph (a zoom box, or cursor A or B by its handle). The window hands
// it the commands and the button's press, moves and release in its own pixels, and does what it
// is asked through ViewHost: repaint, hold the mouse, open a dialog, run a document command.
#include <cstddef>
#include <cstdint>

#include "graph/ChannelSlot.h"
#include "graph/GraphInteraction.h"
#include "graph/GraphScale.h"
#include "settings/ViewSettings.h"
#include "view/ViewCommands.h"

namespace curvex {

// Where the view's parts lie, in its client pixels: its layout, and the cursors' handles where
// the last paint put them.
struct ViewGeometry {
    Rect graph{36, 18, 37, 19};
    Rect handleA, handleB;         // on the strip under the plot
    Rect buttonLeft, buttonRight;  // the cursors' step buttons
    Rect leftAxis, rightAxis;      // the two scales: with both in use a click picks the reference
};

// What the view shows; the window owns it.
struct ViewData {
    ChannelSlots& slots;
    AxisRange& left;
    AxisRange& right;
    CursorTimes& cursors;
    ListSwitches& switches;
    std::uint8_t& activeAxis;  // 1 the left scale, 2 the right
};

// The window's parts that decide a command's state besides the data.
struct WindowParts {
    bool dataListWindow = false;
    bool dataListVisible = false;
    bool toolBarShown = true;
    bool statusBarShown = true;
};

// The mouse pointer over the view.
enum class Pointer { Normal, Cross, PointLeft, PointRight };

// What the controller asks of the view's window.
class ViewHost {
  public:
    virtual ~ViewHost() = default;
    virtual WindowParts Parts() const = 0;

    // Painting: the view (later), the drag over the kept picture, and after a change of what is
    // shown the graph at once with the cursors pulled in, the channel list and the cursor text.
    virtual void RepaintView() = 0;
    virtual void RepaintDrag() = 0;
    virtual void Redraw() = 0;
    // The cursors have new times: the channel list's cursor columns and the cursor text follow.
    virtual void CursorsMoved() = 0;
    virtual void ColourInfoList() = 0;

    // The mouse.
    virtual void TakeFocus() = 0;
    virtual void HoldMouse() = 0;
    virtual void ReleaseMouseHold() = 0;
    virtual void SetPointer(Pointer pointer) = 0;

    // The commands' work.
    virtual void OpenFromDialog() = 0;
    virtual void OpenRecentFile(std::size_t index) = 0;
    virtual void SaveAll() = 0;
    virtual void SaveAs() = 0;
    virtual void SaveShownRange() = 0;
    virtual void ExportText() = 0;
    virtual void PrintDataList() = 0;
    virtual void Print(int command) = 0;  // print, print without the dialog, preview, set-up
    virtual void CopyView() = 0;
    virtual void ToggleDataList() = 0;
    virtual void ToggleUnit() = 0;
    virtual void EditColours() = 0;
    virtual void EditCalcRange() = 0;
    virtual void EditRecordConditions() = 0;
    virtual void DeleteChannels() = 0;
    virtual void SortChannels() = 0;
    virtual void EditFullScale() = 0;
    virtual void EditOversea() = 0;
};

class ViewController {
  public:
    // What a drag with the left button is doing.
    enum class Drag { None, ZoomBox, CursorA, CursorB };

    ViewController(ViewData data, const ViewGeometry& geometry, ViewHost& host)
        : data_(data), geometry_(geometry), host_(host) {}

    // A command of the menus, the tool bar, the context menu or the keys; one that is not
    // enabled (its key pressed anyway) does nothing.
    void DoCommand(int command);
    CommandUi CommandState(int command) const;

    // The left button pressed, the mouse moved and the button released at a point of the view;
    // Cancel when the window lost the mouse in between.
    void Press(Point p);
    void Move(Point p);
    void Release(Point p);
    void Cancel();

    Drag DragState() const { return drag_; }
    // The zoom box's corners while one is dragged.
    Point BoxPress() const { return press_; }
    Point BoxCurrent() const { return current_; }
    // Where cursor B (or A) is drawn: at its time, or where it is being dragged.
    int CursorDrawX(bool b) const;

    // The axis whose time range the cursors and the scroll bars follow.
    const AxisRange& Reference() const;
    AxisRange& Reference();

  private:
    void StepCursors(bool toRight);
    bool InPlot(Point p) const;

    ViewData data_;
    const ViewGeometry& geometry_;
    ViewHost& host_;
    Drag drag_ = Drag::None;
    Point press_, current_;
    int dragX_ = 0;
};

}  // namespace curvex
