/*
 * Runs the wireless route page: it fills the tree and the signal table for the selected group,
 * places the controls around a movable splitter, and writes a changed route to the collector. The
 * tree holds unapplied drags, while the sheet's parameter set stays as it was until a read-back.
 * Apply builds both commands first, checks that the right collector is connected, runs them and
 * refills the page on success. While the tree is modified, group choice and signal test stay
 * disabled.
 */
#include "pages/PageRoute844DC.h"

#include <algorithm>
#include <cmath>

#include "CmdRunner.h"
#include "app/AppHelp844DC.h"
#include "app/ConnectionCommands.h"
#include "app/MessageHelpers.h"
#include "app/SheetKVX844DC.h"
#include "app/SheetSettings.h"
#include "dialogs/DlgSignalTest.h"
#include "dialogs/WaitForDataCollector.h"
#include "params/PrmBase.h"
#include "params/PrmBaseRegInfo.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

constexpr int kEdgeNear = 50;
constexpr int kEdgeFar = 55;

enum : int {
    kStepWriteMade = 100,
    kStepReadMade = 200,
    kStepRegistrationData = 310,
    kWriteChunk = 512,
    kReadChunk = 2048,
    kReadRetries = 2,
    kSplitterThickness = 5,
};

}  // namespace

// The near edge is applied last and wins on a small extent. With an extent of 400, 380 becomes 345
// and 20 becomes 50; with 100 the far limit is 45, and the result is 50.
int ClampSplitter(int value, int extent) {
    return std::max(std::min(value, extent - kEdgeFar), kEdgeNear);
}

RouteLayout ComputeRouteLayout(const RouteLayoutInput& in, int orientation, int splitterX,
                               int splitterY) {
    RouteLayout out;
    // The client area below a 4-pixel margin.
    const int W = in.width;
    const int H = in.height - 4;
    // The signal-test button's text is wider here than the 1.2 Cancel widths it had: the
    // button keeps its whole width inside the page.
    const int x3 =
        W - std::max(static_cast<int>(std::trunc(1.2 * in.groupsWidth)), in.testWidth) - 5;
    // The top row is placed from the right. With width 600, groupsWidth 100, testWidth 150 and
    // 28-pixel layout buttons, x3 is 600 - 150 - 5 = 445, the stacked button goes to 412 and the
    // side-by-side one to 379.
    const int tw = in.buttonWidth, th = in.buttonHeight;
    out.groups = {5, 5, in.groupsWidth, in.groupsHeight};
    out.stacked = {x3 - tw - 5, 5, tw, th};
    out.sideBySide = {x3 - 2 * tw - 10, 5, tw, th};
    out.signalTest = {x3, 5, in.testWidth, in.testHeight};
    if (orientation == kRouteSideBySideLayout) {
        const int x = ClampSplitter(splitterX, in.width);
        const int top = th + 10;
        out.tree = {1, top, x - 1, H - top};
        out.splitter = {x, top, kSplitterThickness, H};
        out.table = {x + kSplitterThickness, top, W - x - 10, H - top};
    } else {
        // With height 400, th 28 and the splitter at 300, the tree runs from 38 to 300, the bar to
        // 305, and the table gets 396 - 300 - 10 = 86 pixels.
        const int y = ClampSplitter(splitterY, in.height);
        out.tree = {1, th + 10, W, y - th - 10};
        out.splitter = {splitterX, y, W, kSplitterThickness};
        out.table = {0, y + kSplitterThickness, W, H - y - 10};
    }
    return out;
}

PageRoute::PageRoute() : PageSettings(LoadText(kCaptionRoutePage)) {}

std::shared_ptr<PrmBase> PageRoute::Base() const {
    SheetSettings* sheet = GetParentSheet();
    return sheet ? sheet->GetPrmBase() : nullptr;
}

// A modified tree skips the whole block, so returning to the page neither rebuilds the group list
// nor changes the selection under unapplied drags.
bool PageRoute::OnSetActive() {
    const std::shared_ptr<PrmBase> base = Base();
    if (view_ && !IsModified()) {
        // Read before SetGroups, which empties the combo box and with it the selection.
        const std::wstring remembered = view_->GroupText();
        std::vector<std::wstring> names;
        if (base)
            for (const PrmGroup& g : base->groups) names.push_back(g.name);
        view_->SetGroups(names);
        if (!names.empty()) {
            // The first name that begins with the remembered text is selected again: "B" finds
            // "B2" in {"A", "B2"} and gives index 1. With no match, or nothing remembered, the
            // first group is taken.
            auto it = std::find_if(names.begin(), names.end(), [&](const std::wstring& n) {
                return !remembered.empty() && n.rfind(remembered, 0) == 0;
            });
            view_->SelectGroup(it == names.end() ? 0 : static_cast<int>(it - names.begin()));
        }
    }
    return PageSettings::OnSetActive();
}

// Both panes are built from the sheet's set for the selected group, not from the tree's present
// state. Without a set the table receives an empty grid.
void PageRoute::Refill() {
    if (!view_) return;
    const std::shared_ptr<PrmBase> base = Base();
    const std::wstring group = view_->GroupText();
    tree_.Fill(base, group);
    view_->ShowTree(tree_);
    view_->ShowTable(base ? BuildSignalStrengthGrid(*base, group) : SignalStrengthGrid{});
}

void PageRoute::Reload() {
    if (!view_) return;
    Refill();
    // Undoes the lock that OnTreeDropped puts on these two controls.
    view_->EnableControl(kRouteGroups, true);
    view_->EnableControl(kRouteSignalTest, true);
}

void PageRoute::Undo() {
    Reload();
    if (view_) view_->Invalidate();
}

void PageRoute::OnGroupChanged() {
    Refill();
    if (view_) view_->Invalidate();
}

void PageRoute::OnSignalProgress() {
    Refill();
}

void PageRoute::OnTreeDropped() {
    if (!view_) return;
    // Choosing another group would refill the tree and lose the unapplied route, so the combo box
    // is locked along with the signal test while the tree is modified.
    view_->EnableControl(kRouteGroups, !IsModified());
    view_->EnableControl(kRouteSignalTest, !IsModified());
    if (SheetSettings* sheet = GetParentSheet()) sheet->EnableApplyUndo(IsModified());
    view_->Invalidate();
}

void PageRoute::Layout() {
    if (!view_) return;
    // Not placed yet: a page smaller than the splitter's margins would pin the splitter to
    // them for good.
    const RouteLayoutInput in = view_->LayoutInput();
    // The limit is 105 pixels in both directions. At exactly 105 the clamp's bounds meet at 50;
    // below that they would cross.
    if (in.width < kEdgeNear + kEdgeFar || in.height < kEdgeNear + kEdgeFar) return;
    if (orientation_ == kRouteSideBySideLayout)
        LayoutSideBySide();
    else
        LayoutStacked();
}

void PageRoute::LayoutStacked() {
    const RouteLayout l =
        ComputeRouteLayout(view_->LayoutInput(), kRouteStackedLayout, splitterX_, splitterY_);
    // The clamped position is kept, so a splitter at 300 that a height of 300 pushes to 245 stays
    // at 245 when the page grows again.
    splitterY_ = l.splitter.y;
    view_->PlaceControls(l);
}

void PageRoute::LayoutSideBySide() {
    const RouteLayout l =
        ComputeRouteLayout(view_->LayoutInput(), kRouteSideBySideLayout, splitterX_, splitterY_);
    splitterX_ = l.splitter.x;
    view_->PlaceControls(l);
}

void PageRoute::OnLayoutButton(int orientation) {
    orientation_ = orientation;
    if (orientation == kRouteSideBySideLayout) {
        // The coordinate across the bar's axis is reset to 0 in either case; the stacked layout
        // uses splitterX_ as the bar's left edge.
        splitterX_ = 100;
        splitterY_ = 0;
    } else {
        splitterX_ = 0;
        splitterY_ = 300;
    }
    Layout();
    if (view_) view_->Invalidate();
}

// The offset is added to the current position and clamped: 300 plus 40 at a height of 320 gives
// 265. The controls move on every call, while the full repaint waits for the release.
void PageRoute::OnSplitterDrag(int offset, bool finished) {
    if (!view_) return;
    const RouteLayoutInput in = view_->LayoutInput();
    if (orientation_ == kRouteSideBySideLayout)
        splitterX_ = ClampSplitter(splitterX_ + offset, in.width);
    else
        splitterY_ = ClampSplitter(splitterY_ + offset, in.height);
    Layout();
    if (finished) view_->Invalidate();
}

// The plain route page has no commands to build and reports that; PageRoute844DC overrides this.
bool PageRoute::BuildRouteCommands(std::shared_ptr<CmdWSETF>&, std::shared_ptr<CmdRSETF>&) {
    return false;
}

bool PageRoute::CheckRouteWrite(const std::shared_ptr<CmdWSETF>& write,
                                const std::shared_ptr<CmdRSETF>& read) {
    return CheckWriteAndReadBack(Base(), Caption(), write, read);
}

void PageRoute844DC::Help() {
    if (const std::shared_ptr<AppHelp844DC> help = TheAppHelp()) help->ShowRouteHelp();
}

// On success both pointers are set; on any failure both are null. Failures after the first check
// have already shown their error code, so the caller just stops.
bool PageRoute844DC::BuildRouteCommands(std::shared_ptr<CmdWSETF>& write,
                                        std::shared_ptr<CmdRSETF>& read) {
    write.reset();
    read.reset();
    const std::shared_ptr<PrmBase> base = Base();
    if (!base || !view_) return false;
    const std::wstring caption = Caption();
    // Base() can only be non-null when there is a parent sheet, which is why the sheet is used
    // here without its own check.
    const auto& connection = GetParentSheet()->connection;
    write = MakeCmdWSETF(connection);
    if (!write) {
        ShowErrorCode(caption, kStepWriteMade);
        return false;
    }
    // No stop on failure: the read-back runs even after a failed write, so that the parameter
    // set learns what the collector holds.
    write->chunkSize = kWriteChunk;
    // The route goes into a copy only: the sheet's set changes from the read-back alone, so
    // that a failed apply leaves it showing what the collector holds.
    PrmBase copy(*base);
    tree_.StoreRoute(view_->GroupText(), copy);
    PrmBaseRegInfo codec;
    // Data that could not be built would replace the collector's whole registration.
    if (codec.Build(copy, &write->block) != 0) {
        ShowErrorCode(caption, kStepRegistrationData);
        write.reset();
        return false;
    }
    read = MakeCmdRSETF(connection, kReadRetries);
    if (!read) {
        ShowErrorCode(caption, kStepReadMade);
        write.reset();
        return false;
    }
    read->chunkSize = kReadChunk;
    read->useStreamCheck = true;
    return true;
}

void PageRoute844DC::Apply() {
    bool ok = false;
    {
        // The guard lasts for the transfer alone. The block ends before the page is reloaded and
        // the success message appears.
        SheetBusyGuard guard(GetParentSheet());
        // A drop has normally disabled these controls already. Restoring the saved states, instead
        // of enabling them, keeps the group locked after a failed apply, when the route is still
        // unapplied.
        const bool groups = view_ && view_->IsControlEnabled(kRouteGroups);
        const bool test = view_ && view_->IsControlEnabled(kRouteSignalTest);
        if (view_) {
            view_->EnableControl(kRouteGroups, false);
            view_->EnableControl(kRouteSignalTest, false);
        }
        ok = ApplyRoute();
        if (view_) {
            view_->EnableControl(kRouteSignalTest, test);
            view_->EnableControl(kRouteGroups, groups);
        }
    }
    if (!ok) return;
    Reload();
    // The route is the collector's now: nothing is left to apply or undo.
    if (SheetSettings* sheet = GetParentSheet()) sheet->EnableApplyUndo(false);
    if (view_) view_->Invalidate();
    ShowSuccessMessage(Caption());
}

// The commands are built before the wait for the collector, so data that cannot be encoded stops
// the apply before anything is asked of the device.
bool PageRoute844DC::ApplyRoute() {
    const std::shared_ptr<PrmBase> base = Base();
    if (!IsModified() || !base) return false;
    std::shared_ptr<CmdWSETF> write;
    std::shared_ptr<CmdRSETF> read;
    if (!BuildRouteCommands(write, read)) return false;
    const unsigned serial = base->GetSerial();
    // The connected collector must report the serial this set belongs to; otherwise the
    // registration would be written into a different one.
    if (WaitForDataCollector(Caption().c_str(), serial, nullptr) != serial) return false;
    RunCmds2(write, read);
    return CheckRouteWrite(write, read);
}

void PageRoute844DC::OnSignalTest() {
    if (!view_ || view_->GroupCount() == 0) return;
    SheetSettings* sheet = GetParentSheet();
    if (!sheet) return;
    DlgSignalTest844DC dialog;
    // The forward lets the test post its progress to the page's window, which ends in
    // OnSignalProgress and a refill.
    dialog.RunModal(sheet->connection, sheet->GetPrmBase(), view_->GroupText(), view_->Forward());
}
