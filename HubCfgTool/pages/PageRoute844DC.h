#pragma once
// The wireless route page of the settings sheet: for one group at a time the route tree (the
// base unit at the root, repeaters under the node they relay through, remote units under the
// node they talk to) and the table of the signal levels recorded between the nodes, divided by
// a splitter, stacked or side by side. The user drags units in the tree, applies the new route
// to the collector (APPLY) or discards it (UNDO), and tests the group's radio links.
//
// PageRoute holds everything but what talks to the collector; PageRoute844DC adds the apply,
// the help topic and the signal test. This is the page's logic; its window sits beside it and
// forwards its events here.
#include <memory>
#include <string>
#include <vector>

#include "CmdSETF.h"
#include "app/PageSettings.h"
#include "pages/SignalStrengthRows.h"
#include "pages/TCRoute.h"

class PrmBase;
class SignalTestForward;

// Control ids of the page.
enum RoutePageControl : int {
    kRouteGroups = 1000,
    kRouteStacked = 1001,
    kRouteSideBySide = 1002,
    kRouteSignalTest = 1003,
};

struct RouteRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RouteRect&) const = default;
};

// Where the page's controls go.
struct RouteLayout {
    RouteRect groups, stacked, sideBySide, signalTest, tree, splitter, table;
};

// What the layout starts from: the page's client size, the sizes of the combo box (the size of a
// dialog's Cancel button), of the layout buttons and of the signal-test button.
struct RouteLayoutInput {
    int width = 0, height = 0;
    int groupsWidth = 0, groupsHeight = 0;
    int buttonWidth = 0, buttonHeight = 0;
    int testWidth = 0, testHeight = 0;
};

// Splitter orientations: a bar between the tree above and the table below, or between the tree
// at the left and the table at the right.
enum RouteOrientation : int { kRouteStackedLayout = 0, kRouteSideBySideLayout = 1 };

// The splitter keeps 50 pixels from the page's top or left and 55 from its far edge.
int ClampSplitter(int value, int extent);
RouteLayout ComputeRouteLayout(const RouteLayoutInput& in, int orientation, int splitterX,
                               int splitterY);

// What the page's window does for the logic.
class RoutePageView {
  public:
    virtual ~RoutePageView() = default;
    // Empties the combo box and adds the names.
    virtual void SetGroups(const std::vector<std::wstring>& names) = 0;
    virtual void SelectGroup(int index) = 0;
    virtual int GroupCount() const = 0;
    virtual std::wstring GroupText() const = 0;
    virtual void ShowTree(const TCRoute& tree) = 0;
    virtual void ShowTable(const SignalStrengthGrid& grid) = 0;
    virtual void EnableControl(int id, bool enable) = 0;
    virtual bool IsControlEnabled(int id) const = 0;
    virtual RouteLayoutInput LayoutInput() const = 0;
    virtual void PlaceControls(const RouteLayout& layout) = 0;
    virtual void Invalidate() = 0;
    // Where the signal test's progress notices are posted for the page.
    virtual SignalTestForward* Forward() = 0;
};

class PageRoute : public PageSettings {
  public:
    PageRoute();

    void SetView(RoutePageView* view) { view_ = view; }
    RoutePageView* View() const { return view_; }
    TCRoute& Tree() { return tree_; }

    bool OnSetActive() override;
    void Layout() override;
    bool IsModified() const override { return tree_.modified; }
    bool HasApply() const override { return true; }
    bool HasUndo() const override { return true; }
    void Undo() override;
    void Reload() override;
    virtual void LayoutStacked();
    virtual void LayoutSideBySide();
    virtual bool BuildRouteCommands(std::shared_ptr<CmdWSETF>& write,
                                    std::shared_ptr<CmdRSETF>& read);
    virtual bool CheckRouteWrite(const std::shared_ptr<CmdWSETF>& write,
                                 const std::shared_ptr<CmdRSETF>& read);

    // The window's events.
    void OnGroupChanged();
    void OnLayoutButton(int orientation);
    // The splitter dragged by offset pixels along its axis; finished at the button's release.
    void OnSplitterDrag(int offset, bool finished);
    // The tree took a drop (posted after it).
    void OnTreeDropped();
    // A signal test reported a unit's result (posted after it).
    void OnSignalProgress();

    int orientation() const { return orientation_; }
    int splitterX() const { return splitterX_; }
    int splitterY() const { return splitterY_; }

  protected:
    std::shared_ptr<PrmBase> Base() const;
    void Refill();

    RoutePageView* view_ = nullptr;
    TCRoute tree_;
    int orientation_ = kRouteStackedLayout;
    int splitterX_ = 0, splitterY_ = 300;
};

class PageRoute844DC : public PageRoute {
  public:
    void Apply() override;
    void Help() override;
    bool BuildRouteCommands(std::shared_ptr<CmdWSETF>& write,
                            std::shared_ptr<CmdRSETF>& read) override;
    // Button 1003: the signal test of the selected group.
    void OnSignalTest();

  private:
    bool ApplyRoute();
};
