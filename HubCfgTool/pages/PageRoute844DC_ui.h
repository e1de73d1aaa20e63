#pragma once
// The wireless route page's window: the group list, the two layout buttons, the signal-test
// button, the route tree, the signal table and the splitter between them. Its logic is
// PageRoute844DC; the tree, the splitter and the signal test post their news to the page as
// events, as their window messages did.
#include <wx/panel.h>
#include <wx/treectrl.h>

#include <memory>

#include "dialogs/DlgSignalTest.h"
#include "grid/PUListCtrl_ui.h"
#include "pages/PageRoute844DC.h"

class wxBitmapButton;
class wxButton;
class wxChoice;

// The posted notices: the splitter dragged (the offset in the event's int) and released, a drop
// taken by the tree, a signal test's progress.
wxDECLARE_EVENT(EVT_ROUTE_SPLITTER_MOVE, wxCommandEvent);
wxDECLARE_EVENT(EVT_ROUTE_SPLITTER_DONE, wxCommandEvent);
wxDECLARE_EVENT(EVT_ROUTE_DROPPED, wxCommandEvent);
wxDECLARE_EVENT(EVT_ROUTE_SIGNAL_PROGRESS, wxCommandEvent);

// A bar the user drags to divide tree and table.
class WndSplitter : public wxWindow {
  public:
    explicit WndSplitter(wxWindow* parent);
    int orientation = kRouteStackedLayout;

  private:
    void Post(const wxEventType& type, int offset);
    int startX_ = 0, startY_ = 0;
    bool dragging_ = false;
};

// The route tree's window over its logic's nodes.
class TCRouteWnd : public wxTreeCtrl {
  public:
    TCRouteWnd(wxWindow* parent, TCRoute& logic);
    // Shows the logic's nodes, every one expanded.
    void Show(const TCRoute& logic);
    // The node an item shows; null for none.
    const TCRoute::Node* NodeOf(const wxTreeItemId& item) const;
    wxTreeItemId ItemOf(const TCRoute::Node* node) const;
    // The drag's two ends, as the tree's own drag events call them.
    void OnBeginDrag(const wxTreeItemId& item);
    void OnEndDrag(const wxTreeItemId& target);

  private:
    void Add(const wxTreeItemId& parent, const TCRoute::Node& node);
    TCRoute& logic_;
    const TCRoute::Node* dragged_ = nullptr;
    wxTreeItemId highlighted_;  // the drop target shown
    int dragStartY_ = 0;
};

// The signal table: a cell's background tells its level.
class LCSignalStrength : public PUListCtrl {
  public:
    explicit LCSignalStrength(wxWindow* parent);
    void Fill(const SignalStrengthGrid& grid);

    wxColour strongColour{0, 255, 0};
    wxColour weakColour{255, 255, 0};
    wxColour noSignalColour{255, 255, 255};
    wxColour ShadeColour(SignalShade shade) const;
};

class RoutePageWnd : public wxPanel, public RoutePageView, public SignalTestForward {
  public:
    RoutePageWnd(wxWindow* parent, std::shared_ptr<PageRoute844DC> page);
    ~RoutePageWnd() override;

    PageRoute844DC& Page() { return page_; }
    wxChoice* Groups() const { return groups_; }
    TCRouteWnd* Tree() const { return tree_; }
    LCSignalStrength* Table() const { return table_; }
    WndSplitter* Splitter() const { return splitter_; }
    wxWindow* Control(int id) const;

    // RoutePageView
    void SetGroups(const std::vector<std::wstring>& names) override;
    void SelectGroup(int index) override;
    int GroupCount() const override;
    std::wstring GroupText() const override;
    void ShowTree(const TCRoute& tree) override;
    void ShowTable(const SignalStrengthGrid& grid) override;
    void EnableControl(int id, bool enable) override;
    bool IsControlEnabled(int id) const override;
    RouteLayoutInput LayoutInput() const override;
    void PlaceControls(const RouteLayout& layout) override;
    void Invalidate() override { Refresh(); }
    SignalTestForward* Forward() override { return this; }
    // SignalTestForward
    void PostSignalProgress(std::intptr_t index) override;

  private:
    void OnPaint(wxPaintEvent&);

    std::shared_ptr<PageRoute844DC> pageRef_;
    PageRoute844DC& page_;
    wxChoice* groups_ = nullptr;
    int groupsWidth_ = 0;  // what the group names need
    wxBitmapButton* stacked_ = nullptr;
    wxBitmapButton* sideBySide_ = nullptr;
    wxButton* signalTest_ = nullptr;
    TCRouteWnd* tree_ = nullptr;
    LCSignalStrength* table_ = nullptr;
    WndSplitter* splitter_ = nullptr;
};

// The route page's window for the sheet, or null for another page.
wxWindow* CreateRoutePageWindow(wxWindow* book, const std::shared_ptr<PageSettings>& page);
std::shared_ptr<PageSettings> MakeRoutePage();
