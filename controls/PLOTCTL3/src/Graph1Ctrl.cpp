/*
 * Stands between a host and the graph logic: calls coming in by DISPID or name go to the dispatch
 * table, which runs them on logic_, and the logic's requests come back through the GraphEvents
 * methods to the window or the host's site. Both ends may be absent, so requests made without a
 * window or site are dropped.
 */
#include "Graph1Ctrl.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include <cmath>

#include "Graph1Dispatch.h"

namespace plotctl {

using nq::com::DispId;
using nq::com::HRESULT;
using nq::com::Variant;

CGraph1Ctrl::CGraph1Ctrl() = default;

CGraph1Ctrl::~CGraph1Ctrl() {
    // The parent window owns the wx window, which may outlive this object while still holding a
    // reference to it.
    if (window_) window_->Detach();
}

void* CGraph1Ctrl::queryInterface(const nq::com::Guid& iid) noexcept {
    // Each base has its own address within the object, so the void* must come from a cast to
    // exactly the interface asked for.
    if (iid == nq::com::IID_IDispatch) return static_cast<nq::com::Dispatch*>(this);
    if (iid == nq::com::IID_IControl) return static_cast<nq::com::Control*>(this);
    if (iid == nq::ui::IID_IWindowedControl) return static_cast<nq::ui::WindowedControl*>(this);
    return nullptr;
}

HRESULT CGraph1Ctrl::invoke(DispId id, nq::com::Invoke kind, std::span<const Variant> args,
                            Variant* result) noexcept {
    if (id == nq::com::DISPID_ABOUTBOX) {
        if (kind != nq::com::Invoke::Method) return nq::com::DISP_E_MEMBERNOTFOUND;
        if (!args.empty()) return nq::com::DISP_E_BADPARAMCOUNT;
        wxMessageBox("Graph1 Control, Version 1.0\nThe graph control of the logger desktop suite",
                     "About Graph1 Control", wxOK | wxICON_INFORMATION,
                     window_ ? window_.get() : nullptr);
        return nq::com::S_OK;
    }
    return graph1Table().invoke(logic_, id, kind, args, result);
}

HRESULT CGraph1Ctrl::idOfName(std::string_view name, DispId* id) noexcept {
    if (name == "AboutBox") {
        if (id) *id = nq::com::DISPID_ABOUTBOX;
        return nq::com::S_OK;
    }
    return graph1Table().idOfName(name, id);
}

wxWindow* CGraph1Ctrl::createWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                    const wxSize& size) {
    // One window at a time; the weak reference turns null when wx destroys it, after which another
    // can be made.
    if (window_) return nullptr;
    auto* w = new Graph1Wnd(*this, parent, id, pos, size);
    window_ = w;
    return w;
}

void CGraph1Ctrl::drawTo(wxDC& dc) {
    if (window_) window_->Draw(dc);
}

void CGraph1Ctrl::invalidate() {
    if (window_) window_->Refresh(true);
}

void CGraph1Ctrl::fire(DispId id, std::span<const Variant> args) {
    if (site_) site_->fireEvent(id, args);
}

void CGraph1Ctrl::capture(bool on) {
    if (window_) window_->Capture(on);
}

// The id is ignored here and in killTimer, so timers with different ids are not kept apart.
void CGraph1Ctrl::startTimer(int, int ms) {
    if (window_) window_->StartTimer(ms);
}

void CGraph1Ctrl::killTimer(int) {
    if (window_) window_->StopTimer();
}

void CGraph1Ctrl::postKeyDown() {
    if (window_) window_->PostKeyDown();
}

void CGraph1Ctrl::message(const std::string& text) {
    // As a control's message box: the host program's title, an OK button.
    wxMessageBox(wxString::FromUTF8(text.c_str()), wxTheApp ? wxTheApp->GetAppDisplayName() : "",
                 wxOK, window_ ? window_.get() : nullptr);
}

}  // namespace plotctl
