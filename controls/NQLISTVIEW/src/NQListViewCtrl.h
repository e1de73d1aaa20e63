#pragma once
// CNQListViewCtrl: the list control's object. It answers the dispatch interface _DNQListView
// from a table of DISPIDs, holds the control's state and makes its window when the host asks.
#include <type_traits>  // before wx/weakref.h, which uses it without including it

#include <wx/weakref.h>
#include <wx/window.h>

#include <memory>

#include "ListViewState.h"
#include "NQListViewWnd_ui.h"
#include "nq/com.h"
#include "nq/comdispatch.h"
#include "nq/ui/comhost.h"

namespace nqlistview {

class CNQListViewCtrl : public nq::com::Object,
                        public nq::com::Dispatch,
                        public nq::com::Control,
                        public nq::ui::WindowedControl,
                        private ListViewEvents {
  public:
    CNQListViewCtrl();
    ~CNQListViewCtrl() override;

    void* queryInterface(const nq::com::Guid& iid) noexcept override;
    nq::com::HRESULT invoke(nq::com::DispId id, nq::com::Invoke kind,
                            std::span<const nq::com::Variant> args,
                            nq::com::Variant* result) noexcept override;
    nq::com::HRESULT idOfName(std::string_view name, nq::com::DispId* id) noexcept override;
    void setSite(nq::com::ControlSite* site) noexcept override;
    wxWindow* createWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size) override;
    wxSize defaultSize() const override { return wxSize(600, 180); }
    void ambientChanged(nq::com::DispId id) override;
    void drawTo(wxDC& dc) override;

    ListViewState& state() { return state_; }
    // The colours and font that cells without their own take (OLE_COLOR).
    std::uint32_t ambientBackColor() const;
    std::uint32_t ambientForeColor() const;
    const nq::com::FontDesc& font() const { return font_; }

    static const nq::com::DispatchTable<CNQListViewCtrl>& table();

  private:
    void repaint() override;
    void setDragCursor(bool drag) override;
    void capture(bool on) override;
    void fireSwap(int from, int to) override;

    ListViewState state_{*this};
    nq::com::ControlSite* site_ = nullptr;
    nq::com::FontDesc font_;
    bool fontFromHost_ = false;
    wxWeakRef<NQListViewWnd> window_;
};

}  // namespace nqlistview
