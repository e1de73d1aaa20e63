#pragma once
// CGraph1Ctrl: the graph control's object. It answers _DGraph1 from a table of DISPIDs over its
// logic, fires _DGraph1Events to the host's site and makes its window when the host asks.
#include <type_traits>  // before wx/weakref.h, which uses it without including it

#include <wx/weakref.h>
#include <wx/window.h>

#include "Graph1Logic.h"
#include "Graph1Wnd_ui.h"
#include "nq/com.h"
#include "nq/ui/comhost.h"

namespace plotctl {

class CGraph1Ctrl : public nq::com::Object,
                    public nq::com::Dispatch,
                    public nq::com::Control,
                    public nq::ui::WindowedControl,
                    private GraphEvents {
  public:
    CGraph1Ctrl();
    ~CGraph1Ctrl() override;

    void* queryInterface(const nq::com::Guid& iid) noexcept override;
    nq::com::HRESULT invoke(nq::com::DispId id, nq::com::Invoke kind,
                            std::span<const nq::com::Variant> args,
                            nq::com::Variant* result) noexcept override;
    nq::com::HRESULT idOfName(std::string_view name, nq::com::DispId* id) noexcept override;
    void setSite(nq::com::ControlSite* site) noexcept override { site_ = site; }
    wxWindow* createWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                           const wxSize& size) override;
    wxSize defaultSize() const override { return wxSize(1010, 673); }
    void ambientChanged(nq::com::DispId) override { invalidate(); }
    void drawTo(wxDC& dc) override;

    Graph1Logic& logic() { return logic_; }

    // GraphEvents, public for the window's timer and posted messages.
    void invalidate() override;
    void fire(nq::com::DispId id, std::span<const nq::com::Variant> args) override;
    void capture(bool on) override;
    void startTimer(int id, int milliseconds) override;
    void killTimer(int id) override;
    void postKeyDown() override;
    void message(const std::string& utf8Text) override;

  private:
    Graph1Logic logic_{*this};
    nq::com::ControlSite* site_ = nullptr;
    wxWeakRef<Graph1Wnd> window_;
};

}  // namespace plotctl
