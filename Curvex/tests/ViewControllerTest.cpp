// The view's commands and its drag over the graph without a window: what each command asks the
// window to do, and the zoom box and cursor drags from press through move to release or cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/ViewController.h"

namespace curvex {
namespace {

// A window that notes what it is asked, one word each (and the argument where there is one).
class RecordingHost : public ViewHost {
  public:
    std::vector<std::string> calls;
    WindowParts parts;

    WindowParts Parts() const override { return parts; }
    void RepaintView() override { calls.push_back("RepaintView"); }
    void RepaintDrag() override { calls.push_back("RepaintDrag"); }
    void Redraw() override { calls.push_back("Redraw"); }
    void CursorsMoved() override { calls.push_back("CursorsMoved"); }
    void ColourInfoList() override { calls.push_back("ColourInfoList"); }
    void TakeFocus() override { calls.push_back("TakeFocus"); }
    void HoldMouse() override { calls.push_back("HoldMouse"); }
    void ReleaseMouseHold() override { calls.push_back("ReleaseMouseHold"); }
    void SetPointer(Pointer p) override {
        static const char* const names[] = {"Normal", "Cross", "PointLeft", "PointRight"};
        calls.push_back(std::string("SetPointer ") + names[static_cast<int>(p)]);
    }
    void OpenFromDialog() override { calls.push_back("OpenFromDialog"); }
    void OpenRecentFile(std::size_t i) override {
        calls.push_back("OpenRecentFile " + std::to_string(i));
    }
    void SaveAll() override { calls.push_back("SaveAll"); }
    void SaveAs() override { calls.push_back("SaveAs"); }
    void SaveShownRange() override { calls.push_back("SaveShownRange"); }
    void ExportText() override { calls.push_back("ExportText"); }
    void PrintDataList() override { calls.push_back("PrintDataList"); }
    void Print(int command) override { calls.push_back("Print " + std::to_string(command)); }
    void CopyView() override { calls.push_back("CopyView"); }
    void ToggleDataList() override { calls.push_back("ToggleDataList"); }
    void ToggleUnit() override { calls.push_back("ToggleUnit"); }
    void EditColours() override { calls.push_back("EditColours"); }
    void EditCalcRange() override { calls.push_back("EditCalcRange"); }
    void EditRecordConditions() override { calls.push_back("EditRecordConditions"); }
    void DeleteChannels() override { calls.push_back("DeleteChannels"); }
    void SortChannels() override { calls.push_back("SortChannels"); }
    void EditFullScale() override { calls.push_back("EditFullScale"); }
    void EditOversea() override { calls.push_back("EditOversea"); }
};

using Calls = std::vector<std::string>;

// A plot 1000 x 200 pixels at (36, 18) over 10,000 s of one temperature channel (values
// 0 .. 100), the cursor strip under it, the step buttons beside it and the two scales.
class CurvexViewController : public ::testing::Test {
  protected:
    void SetUp() override {
        UseSlot(0, kTypeCelsius);
        left.SetFullRange(1000000, 1010000, 100, 0);
        Scale(left);
        cursors = {1000000, 1010000, false};
        g.graph = {36, 18, 1036, 218};
        g.handleA = {36, 219, 47, 230};
        g.handleB = {1025, 219, 1036, 230};
        g.buttonLeft = {21, 219, 36, 230};
        g.buttonRight = {1036, 219, 1051, 230};
        g.leftAxis = {8, 20, 32, 216};
        g.rightAxis = {1058, 20, 1082, 216};
    }
    void UseSlot(int i, int type) {
        slots[i].inUse = 1;
        slots[i].shown = 1;
        slots[i].chType = static_cast<std::uint8_t>(type);
        slots[i].startTime = 1000000;
        slots[i].interval = 60;
        slots[i].samples.assign(167, 1200);
    }
    static void Scale(AxisRange& r) {
        r.secondsPerPixel = double(r.ShownSpan()) / 1000;
        r.valuePerPixel = r.ShownValueSpan() / 200;
    }
    void Zoom() {
        left.SetShownRange(1002000, 1004000, 80, 20);
        Scale(left);
    }
    Calls Take() {
        Calls c = std::move(host.calls);
        host.calls.clear();
        return c;
    }

    ChannelSlots slots;
    AxisRange left, right;
    CursorTimes cursors;
    ListSwitches switches;
    std::uint8_t activeAxis = 1;
    ViewGeometry g;
    RecordingHost host;
    ViewController c{{slots, left, right, cursors, switches, activeAxis}, g, host};
};

TEST_F(CurvexViewController, EachCommandAsksTheWindowForItsWork) {
    using namespace cmd;
    const struct {
        int command;
        bool zoomed;
        Calls calls;
    } cases[] = {
        {kOpen, false, {"OpenFromDialog"}},
        {kRecentFile1 + 3, false, {"OpenRecentFile 3"}},
        {kSaveAll, false, {"SaveAll"}},
        {kSaveAs, false, {"SaveAs"}},
        {kSaveShownRange, false, {"SaveShownRange"}},
        {kTextExport, false, {"ExportText"}},
        {kPrintDataList, false, {"PrintDataList"}},
        {kPrint, false, {"Print 57607"}},
        {kPrintPreview, false, {"Print 57609"}},
        {kPrintSetup, false, {"Print 57606"}},
        {kPrintDirect, false, {"Print 57608"}},  // no menu entry: enabled as print is
        {kCopy, false, {"CopyView"}},
        {kDataList, false, {"ToggleDataList"}},
        {kUnitSwitch, false, {"ToggleUnit"}},
        {kColours, false, {"EditColours"}},
        {kCalcRange, false, {"EditCalcRange"}},
        {kRecordConditions, false, {"EditRecordConditions"}},
        {kDeleteChannels, false, {"DeleteChannels"}},
        {kSort, false, {"SortChannels"}},
        {kFullScale, false, {"EditFullScale"}},
        {kOversea, false, {"EditOversea"}},
        {kColourView, false, {"ColourInfoList"}},
        {kChannel1, false, {"RepaintView"}},
        {kZoomIn, false, {"Redraw"}},
        {kZoomOut, true, {"Redraw"}},
        {kUndoZoom, true, {"Redraw"}},
        {kCursorLeft, false, {"CursorsMoved"}},
        {kCursorRight, false, {"CursorsMoved"}},
        {kGraphLeft, true, {"Redraw"}},
        {kGraphRight, true, {"Redraw"}},
        {kGraphUp, true, {"Redraw"}},
        {kGraphDown, true, {"Redraw"}},
        {kHome, true, {"Redraw"}},
        {kEnd, true, {"Redraw"}},
        // Enabled, with nothing to do: at the full range Home and End move nothing; the
        // frame's own commands are the frame's.
        {kHome, false, {}},
        {kEnd, false, {}},
        {kExit, false, {}},
        {kAbout, false, {}},
        {kToolBar, false, {}},
        {kHelpFinder, false, {}},
        {12345, false, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.command);
        SetUp();
        if (k.zoomed) Zoom();
        c.DoCommand(k.command);
        EXPECT_EQ(Take(), k.calls);
    }
}

TEST_F(CurvexViewController, CommandsThatAreNotEnabledDoNothing) {
    using namespace cmd;
    // With a channel but at the full range, the zoomed-only commands.
    for (int command : {kZoomOut, kUndoZoom, kGraphLeft, kGraphRight, kGraphUp, kGraphDown}) {
        SCOPED_TRACE(command);
        c.DoCommand(command);
        EXPECT_EQ(Take(), Calls{});
    }
    EXPECT_FALSE(left.Zoomed());
    // A channel not in use is not switched.
    c.DoCommand(kChannel1 + 5);
    EXPECT_EQ(Take(), Calls{});
    EXPECT_EQ(slots[5].shown, 0);
    // With nothing in use, the commands that need data; print without the dialog follows print.
    slots[0].inUse = 0;
    for (int command : {kSaveAll, kSaveAs, kTextExport, kPrint, kPrintDirect, kPrintPreview,
                        kZoomIn, kCursorRight, kCalcRange, kSort, kChannel1}) {
        SCOPED_TRACE(command);
        c.DoCommand(command);
        EXPECT_EQ(Take(), Calls{});
    }
    // ... and those that need none still run.
    c.DoCommand(kPrintSetup);
    c.DoCommand(kOpen);
    EXPECT_EQ(Take(), (Calls{"Print 57606", "OpenFromDialog"}));
}

TEST_F(CurvexViewController, CommandsChangeWhatTheyShow) {
    using namespace cmd;
    c.DoCommand(kChannel1);
    EXPECT_EQ(slots[0].shown, 0);
    c.DoCommand(kChannel1);
    EXPECT_EQ(slots[0].shown, 1);

    c.DoCommand(kColourView);
    EXPECT_EQ(switches.colourView, 1);
    c.DoCommand(kColourView);
    EXPECT_EQ(switches.colourView, 0);

    c.DoCommand(kZoomIn);
    ASSERT_TRUE(left.Zoomed());
    EXPECT_LT(left.ShownSpan(), 10000u);
    EXPECT_TRUE(c.CommandState(kUndoZoom).enabled);
    c.DoCommand(kUndoZoom);
    EXPECT_FALSE(left.Zoomed());
    EXPECT_EQ(cursors.a, left.shownStart);
    EXPECT_EQ(cursors.b, left.shownEnd);

    // The step buttons' command moves both cursors by the interval.
    cursors.b = 1005000;
    c.DoCommand(kCursorRight);
    EXPECT_EQ(cursors.a, 1000060u);

    // The window's parts decide the data list's check mark.
    host.parts.dataListWindow = host.parts.dataListVisible = true;
    EXPECT_EQ(c.CommandState(kDataList), (CommandUi{true, true}));
    host.parts.toolBarShown = false;
    EXPECT_EQ(c.CommandState(kToolBar), (CommandUi{true, false}));
}

TEST_F(CurvexViewController, AZoomBoxFromPressToRelease) {
    c.Press({136, 38});
    EXPECT_EQ(c.DragState(), ViewController::Drag::ZoomBox);
    EXPECT_EQ(Take(), (Calls{"TakeFocus", "SetPointer Cross", "HoldMouse"}));

    c.Move({336, 138});
    EXPECT_EQ(c.BoxCurrent().x, 336);
    // A point on the press's row or column, or outside the plot, keeps the box as it is.
    c.Move({400, 38});
    c.Move({2000, 100});
    EXPECT_EQ(c.BoxCurrent().x, 336);
    EXPECT_EQ(c.BoxPress().x, 136);
    EXPECT_EQ(Take(), Calls{"RepaintDrag"});

    c.Release({336, 138});
    EXPECT_EQ(c.DragState(), ViewController::Drag::None);
    EXPECT_EQ(Take(), (Calls{"ReleaseMouseHold", "SetPointer Normal", "Redraw"}));
    EXPECT_EQ(left.shownStart, 1001000u);
    EXPECT_EQ(left.shownEnd, 1003000u);
    EXPECT_EQ(cursors.a, 1001000u);

    // A box too small to zoom: released where it was pressed, the view is only repainted.
    c.Press({500, 100});
    Take();
    c.Release({503, 102});
    EXPECT_EQ(Take(), (Calls{"ReleaseMouseHold", "SetPointer Normal", "RepaintView"}));
    EXPECT_EQ(left.shownStart, 1001000u);
}

TEST_F(CurvexViewController, ACursorDragByItsHandle) {
    c.Press({1030, 225});  // cursor B's handle
    EXPECT_EQ(c.DragState(), ViewController::Drag::CursorB);
    EXPECT_TRUE(cursors.bOnTop);
    EXPECT_EQ(Take(), (Calls{"TakeFocus", "HoldMouse"}));
    EXPECT_EQ(c.CursorDrawX(true), 1030);

    // Moves draw it where the mouse is, held to the plot; cursor A stays at its time.
    c.Move({536, 300});
    EXPECT_EQ(c.CursorDrawX(true), 536);
    c.Move({5000, 300});
    EXPECT_EQ(c.CursorDrawX(true), 1036);
    c.Move({636, 300});
    EXPECT_EQ(c.CursorDrawX(false), 36);
    EXPECT_EQ(Take(), (Calls{"RepaintDrag", "RepaintDrag", "RepaintDrag"}));
    EXPECT_EQ(cursors.b, 1010000u);  // not until the release

    // The release takes the time of the pixel, here a sample's.
    c.Release({636, 300});
    EXPECT_EQ(c.DragState(), ViewController::Drag::None);
    EXPECT_EQ(cursors.b, 1006000u);
    EXPECT_EQ(Take(), (Calls{"ReleaseMouseHold", "CursorsMoved"}));
    EXPECT_EQ(c.CursorDrawX(true), 636);

    // Where both handles lie under the press, the one grabbed last wins; then the other.
    g.handleA = g.handleB = {530, 219, 541, 230};
    c.Press({535, 225});
    EXPECT_EQ(c.DragState(), ViewController::Drag::CursorB);
    c.Release({535, 225});
    cursors.bOnTop = false;
    c.Press({535, 225});
    EXPECT_EQ(c.DragState(), ViewController::Drag::CursorA);
}

TEST_F(CurvexViewController, ACancelledDragChangesNothing) {
    for (const Point press : {Point{136, 38}, Point{40, 225}}) {
        SCOPED_TRACE(press.y);
        const AxisRange before = left;
        const std::uint32_t a = cursors.a;
        c.Press(press);
        ASSERT_NE(c.DragState(), ViewController::Drag::None);
        c.Move({436, 138});
        Take();
        c.Cancel();
        EXPECT_EQ(c.DragState(), ViewController::Drag::None);
        EXPECT_EQ(Take(), Calls{"RepaintView"});
        // A release after the window lost the mouse is no drag's end.
        c.Release({436, 138});
        EXPECT_EQ(Take(), Calls{});
        EXPECT_EQ(left.shownStart, before.shownStart);
        EXPECT_EQ(cursors.a, a);
        EXPECT_EQ(c.CursorDrawX(false), 36);
    }
}

TEST_F(CurvexViewController, PressesOutsideTheDrags) {
    // The step buttons move both cursors.
    cursors.b = 1005000;
    c.Press({1040, 225});
    EXPECT_EQ(Take(), (Calls{"TakeFocus", "CursorsMoved"}));
    EXPECT_EQ(cursors.a, 1000060u);
    EXPECT_EQ(c.DragState(), ViewController::Drag::None);

    // With one axis in use a scale is no button; with both a click picks the reference.
    c.Press({20, 100});
    EXPECT_EQ(Take(), Calls{"TakeFocus"});
    UseSlot(1, kTypePressure);
    right.SetFullRange(1000000, 1010000, 1100, 750);
    c.Press({1070, 100});
    EXPECT_EQ(activeAxis, 2);
    EXPECT_EQ(Take(), (Calls{"TakeFocus", "RepaintView"}));
    c.Move({20, 100});
    c.Move({1070, 100});
    c.Move({500, 100});
    EXPECT_EQ(Take(),
              (Calls{"SetPointer PointLeft", "SetPointer PointRight", "SetPointer Normal"}));

    // With nothing in use a press only takes the focus.
    for (ChannelSlot& s : slots) s.inUse = 0;
    c.Press({136, 38});
    EXPECT_EQ(Take(), Calls{"TakeFocus"});
    EXPECT_EQ(c.DragState(), ViewController::Drag::None);
}

}  // namespace
}  // namespace curvex
