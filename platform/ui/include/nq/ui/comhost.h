#pragma once
// Hosting in-process controls (nq/com.h) as child windows, and the window side of a control.
//
// Host side, in a window of the host program:
//
//     HRESULT hr;
//     auto list = nq::ui::ControlHost::create(parent, "NQLISTVIEW.NQListViewCtrl.1", wxID_ANY,
//                                             wxDefaultPosition, wxSize(600, 200), &hr);
//     if (!list) { ... hr says why: REGDB_E_CLASSNOTREG, HRESULT_MOD_NOT_FOUND, E_NOINTERFACE }
//     list->onEvent([](nq::com::DispId id, std::span<const nq::com::Variant> args) { ... });
//     list->call(2, {short(0), 26, L"ch"});               // a method by DISPID
//     list->put(9, {short(1), short(0), L"name"});        // an indexed property: index, value
//     nq::com::Variant v; list->get(9, {short(1), short(0)}, &v);
//
// The control's window is a child of `parent` and, like every wx child, is owned by it: when the
// parent goes first the host's calls still reach the control object (it lives as long as the
// ControlHost); when the ControlHost goes first it destroys the window. Events arrive on the
// window thread, inside the control's own handling: a handler must not destroy the ControlHost.
//
// Ambient properties (DISPID_AMBIENT_BACKCOLOR, _FORECOLOR, _FONT) come from the parent window's
// colours and font unless the host sets them; setting one repaints the control.
//
// Control side: a control object answers IID_IWindowedControl with a WindowedControl*, which
// makes its window when the host asks.
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string_view>

#include "nq/com.h"

namespace nq::ui {

inline const nq::com::Guid IID_IWindowedControl =
    nq::com::guid("{6A0C4B51-5E3D-4F2B-9C1E-4E51A2C0B002}");

class WindowedControl {
  public:
    // Creates the control's window as a child of parent. Called once, after Control::setSite.
    virtual wxWindow* createWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size) = 0;
    // The size the control asks for when the host gives none.
    virtual wxSize defaultSize() const = 0;
    // The host changed an ambient property.
    virtual void ambientChanged(nq::com::DispId id) = 0;
    // Draws the control as its window shows it into dc, at the origin (IViewObject::Draw: for
    // pictures and prints of the host's window).
    virtual void drawTo(wxDC& dc) = 0;

  protected:
    ~WindowedControl() = default;
};

// OLE_COLOR to a colour as TranslateColor gives it: 0x00bbggrr is RGB, 0x80000000 | n the
// system colour n (COLOR_WINDOW 5, COLOR_WINDOWTEXT 8, COLOR_BTNFACE 15, ...); other forms
// (palette entries) take their low 24 bits as RGB.
wxColour colourFromOle(std::uint32_t oleColor);
std::uint32_t oleFromColour(const wxColour& c);  // 0x00bbggrr
// A font object's description to a window font and back.
wxFont fontFromDesc(const nq::com::FontDesc& d);
nq::com::FontDesc descFromFont(const wxFont& f);

class ControlHost {
  public:
    using EventHandler = std::function<void(nq::com::DispId, std::span<const nq::com::Variant>)>;

    // Creates the control by class id ("{...}") or ProgID. Null on failure with *hr (when given)
    // set: the codes of nq::com::createInstance, E_NOINTERFACE for a class that is no control.
    static std::unique_ptr<ControlHost> create(wxWindow* parent, std::string_view clsidOrProgId,
                                               wxWindowID id = wxID_ANY,
                                               const wxPoint& pos = wxDefaultPosition,
                                               const wxSize& size = wxDefaultSize,
                                               nq::com::HRESULT* hr = nullptr);
    ~ControlHost();
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;

    // Null once the parent has destroyed it.
    wxWindow* window() const;
    nq::com::Dispatch* dispatch() const { return dispatch_; }
    // The control's picture into dc (nothing once the window is gone).
    void drawTo(wxDC& dc);
    const std::shared_ptr<nq::com::Object>& object() const { return object_; }

    nq::com::HRESULT invoke(nq::com::DispId id, nq::com::Invoke kind,
                            std::span<const nq::com::Variant> args,
                            nq::com::Variant* result = nullptr);
    nq::com::HRESULT invoke(nq::com::DispId id, nq::com::Invoke kind,
                            std::initializer_list<nq::com::Variant> args,
                            nq::com::Variant* result = nullptr) {
        return invoke(id, kind, std::span<const nq::com::Variant>(args.begin(), args.size()),
                      result);
    }
    // A method; result may be null.
    nq::com::HRESULT call(nq::com::DispId id, std::initializer_list<nq::com::Variant> args = {},
                          nq::com::Variant* result = nullptr);
    // A property: index arguments (none for a plain property), then for a put the value last.
    nq::com::HRESULT get(nq::com::DispId id, std::initializer_list<nq::com::Variant> index,
                         nq::com::Variant* value);
    nq::com::HRESULT put(nq::com::DispId id,
                         std::initializer_list<nq::com::Variant> indexThenValue);
    nq::com::HRESULT putRef(nq::com::DispId id,
                            std::initializer_list<nq::com::Variant> indexThenValue);

    // The sink of the control's events (one handler; a new one replaces it).
    void onEvent(EventHandler handler);
    void setAmbient(nq::com::DispId id, nq::com::Variant value);

  private:
    class Site;
    ControlHost() = default;
    std::shared_ptr<nq::com::Object> object_;
    nq::com::Dispatch* dispatch_ = nullptr;
    nq::com::Control* control_ = nullptr;
    WindowedControl* windowed_ = nullptr;
    std::unique_ptr<Site> site_;
    wxWindow* parent_ = nullptr;
    wxWeakRef<wxWindow> window_;
};

}  // namespace nq::ui
