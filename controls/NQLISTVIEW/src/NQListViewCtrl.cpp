/*
 * Connects the control's state to its host and its window. Calls from the host arrive at invoke(),
 * go through one static dispatch table and end in the state object, with strings converted between
 * wide text and CP932 on the way. The state answers through repaint(), setDragCursor(), capture()
 * and fireSwap(), which pass on to the window or the site. Either of those may be absent, so each
 * use checks first.
 */
#include "NQListViewCtrl.h"

#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <array>
#include <new>

#include "NQListViewWnd_ui.h"
#include "norvaq/com/NQListView.h"
#include "nq/codepage.h"

namespace nqlistview {

using nq::com::Args;
using nq::com::DispId;
using nq::com::HRESULT;
using nq::com::Variant;
using nq::com::VarType;
namespace ids = norvaq::nqlistview;

namespace {

// In an OLE_COLOR the high bit marks a system colour, and the low byte is its index: 5 for the
// window, 8 for its text.
constexpr std::uint32_t kSysWindow = 0x80000005u;      // COLOR_WINDOW
constexpr std::uint32_t kSysWindowText = 0x80000008u;  // COLOR_WINDOWTEXT

// Cells are made and stored under the control's own out-of-memory code, as its members report.
template <class F>
void orOutOfMemory(F&& f) {
    // Only a failed allocation is translated; any other exception passes through unchanged.
    try {
        f();
    } catch (const std::bad_alloc&) {
        throw nq::com::Error(nq::com::CTL_E_OUTOFMEMORY, "Out of memory");
    }
}

// The state keeps and cuts text as CP932 bytes, so text is converted before it gets there.
std::string toCp932(const std::wstring& s) {
    return nq::codepage::fromWide(s, nq::codepage::kCp932);
}

void showAbout(wxWindow* parent) {
    // The dialog lives on the stack, which works because ShowModal() returns only once it is
    // closed. Its child controls go with it.
    wxDialog dlg(parent, wxID_ANY, "About NQListView Control");
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(new wxStaticText(&dlg, wxID_ANY, "NQListView Control, Version 1.0"), 0, wxALL, 10);
    box->Add(new wxStaticText(&dlg, wxID_ANY, "The channel list of the logger desktop suite"), 0,
             wxLEFT | wxRIGHT | wxBOTTOM, 10);
    box->Add(dlg.CreateButtonSizer(wxOK), 0, wxALL | wxALIGN_RIGHT, 10);
    dlg.SetSizerAndFit(box);
    dlg.ShowModal();
}

}  // namespace

CNQListViewCtrl::CNQListViewCtrl() = default;

CNQListViewCtrl::~CNQListViewCtrl() {
    // The window was given a reference to this control and belongs to its wx parent, so it can
    // outlive the control and has to be told first.
    if (window_) window_->Detach();
}

// One object serves three interfaces, each through its own base, so the pointer must be cast to
// the base that was asked for.
void* CNQListViewCtrl::queryInterface(const nq::com::Guid& iid) noexcept {
    if (iid == nq::com::IID_IDispatch) return static_cast<nq::com::Dispatch*>(this);
    if (iid == nq::com::IID_IControl) return static_cast<nq::com::Control*>(this);
    if (iid == nq::ui::IID_IWindowedControl) return static_cast<nq::ui::WindowedControl*>(this);
    return nullptr;
}

// Being noexcept, this must not let an exception out: one that escaped the table would end the
// program.
HRESULT CNQListViewCtrl::invoke(DispId id, nq::com::Invoke kind, std::span<const Variant> args,
                                Variant* result) noexcept {
    return table().invoke(*this, id, kind, args, result);
}

HRESULT CNQListViewCtrl::idOfName(std::string_view name, DispId* id) noexcept {
    return table().idOfName(name, id);
}

void CNQListViewCtrl::setSite(nq::com::ControlSite* site) noexcept {
    site_ = site;
    // The stock Font starts as the container's font, as a control's stock font does.
    if (site_ && !fontFromHost_) {
        Variant f = site_->ambient(nq::com::DISPID_AMBIENT_FONT);
        // An ambient value that is no font object leaves font_ as it was.
        if (f.type() == VarType::Dispatch && f.font()) font_ = *f.font();
    }
}

wxWindow* CNQListViewCtrl::createWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                        const wxSize& size) {
    // One control has one window; a second request while it exists gets null.
    if (window_) return nullptr;
    // The wx parent owns and deletes the window; window_ only refers to it.
    auto* w = new NQListViewWnd(*this, parent, id, pos, size);
    window_ = w;
    return w;
}

void CNQListViewCtrl::ambientChanged(DispId) {
    // The changed property is not looked at, since the ambient colours are read afresh from the
    // site on each call.
    repaint();
}

void CNQListViewCtrl::drawTo(wxDC& dc) {
    if (window_) window_->Draw(dc);
}

// Falls back to the system window colour when there is no site or its answer is not an I4.
std::uint32_t CNQListViewCtrl::ambientBackColor() const {
    Variant v = site_ ? site_->ambient(nq::com::DISPID_AMBIENT_BACKCOLOR) : Variant();
    return v.type() == VarType::I4 ? static_cast<std::uint32_t>(v.i4()) : kSysWindow;
}

std::uint32_t CNQListViewCtrl::ambientForeColor() const {
    Variant v = site_ ? site_->ambient(nq::com::DISPID_AMBIENT_FORECOLOR) : Variant();
    return v.type() == VarType::I4 ? static_cast<std::uint32_t>(v.i4()) : kSysWindowText;
}

// Does nothing before createWindow(), so the host can fill the rows before there is anything to
// draw.
void CNQListViewCtrl::repaint() {
    if (!window_) return;
    // Items and columns come and go with repaints: the size that shows them all with them.
    window_->InvalidateBestSize();
    window_->Refresh();
}

void CNQListViewCtrl::setDragCursor(bool drag) {
    if (window_) window_->SetDragCursor(drag);
}

void CNQListViewCtrl::capture(bool on) {
    if (window_) window_->Capture(on);
}

void CNQListViewCtrl::fireSwap(int from, int to) {
    if (!site_) return;
    // Rows come from swapRows() and lie between 0 and 7, so narrowing to 16 bits loses nothing.
    std::array<Variant, 2> args{Variant(static_cast<std::int16_t>(from)),
                                Variant(static_cast<std::int16_t>(to))};
    site_->fireEvent(ids::kEventSwap, args);
}

// Built once, on first use, and shared by all instances. The handlers therefore capture nothing
// and receive the control as their first argument.
const nq::com::DispatchTable<CNQListViewCtrl>& CNQListViewCtrl::table() {
    using C = CNQListViewCtrl;
    static const nq::com::DispatchTable<C> t = [] {
        nq::com::DispatchTable<C> d;
        const VarType I2 = VarType::I2, I4 = VarType::I4, BSTR = VarType::Bstr;
        // Accepts the call and changes nothing; columns come from InsertColumnInit.
        d.method(ids::kInsertColumn, "InsertColumn", {I2},
                 [](C&, const Args&) { return Variant(); });
        d.method(ids::kInsertColumnInit, "InsertColumnInit", {I2, I4, BSTR},
                 [](C& c, const Args& a) {
                     // The new cells copy the Font in force at this moment, so a Font assigned
                     // later does not reach them.
                     orOutOfMemory(
                         [&] { c.state_.insertColumnInit(a.i2(0), a.i4(1), a.str(2), c.font_); });
                     return Variant();
                 });
        d.method(ids::kInsertItemInit, "InsertItemInit", {I2}, [](C& c, const Args& a) {
            c.state_.insertItemInit(a.i2(0));
            return Variant();
        });
        // Refreshes the window directly, without the best-size update that repaint() makes.
        d.method(ids::kUpdateControl, "UpdateControl", {}, [](C& c, const Args&) {
            if (c.window_) c.window_->Refresh();
            return Variant();
        });
        d.method(ids::kClear, "Clear", {I2}, [](C& c, const Args& a) {
            c.state_.clear(a.i2(0));
            return Variant();
        });
        // Init shows no effect until something else causes a paint, whereas Clear repaints a row
        // that had cells.
        d.method(ids::kInit, "Init", {I2}, [](C& c, const Args& a) {
            c.state_.init(a.i2(0));
            return Variant();
        });
        d.method(ids::kSetSortFlag, "SetSortFlag", {I2}, [](C& c, const Args& a) {
            c.state_.setSortFlag(a.i2(0));
            return Variant();
        });
        d.method(ids::kSetItemRectColor, "SetItemRectColor", {I4}, [](C& c, const Args& a) {
            c.state_.setItemRectColor(a.color(0));
            return Variant();
        });
        // For the indexed properties the arguments are column, row and, when setting, the new
        // value: a.i2(0), a.i2(1), then index 2.
        d.property(
            ids::kItemText, "ItemText", {I2, I2}, BSTR,
            [](C& c, const Args& a) {
                // A missing cell reaches the host as Null, a cell without text as an empty string.
                auto t = c.state_.itemText(a.i2(0), a.i2(1));
                return t ? Variant(nq::codepage::toWide(*t, nq::codepage::kCp932))
                         : Variant::null();
            },
            [](C& c, const Args& a) {
                // The conversion runs inside the wrapper too, so running out of memory there is
                // reported the same way.
                orOutOfMemory([&] { c.state_.setItemText(a.i2(0), a.i2(1), toCp932(a.str(2))); });
                return Variant();
            });
        // Reading gives 0 whatever was set; the stored colour is used by layoutRow() alone, for
        // column 0.
        d.property(
            ids::kItemBackColor, "ItemBackColor", {I2, I2}, I4,
            [](C&, const Args&) { return Variant(std::int32_t(0)); },
            [](C& c, const Args& a) {
                orOutOfMemory([&] { c.state_.setItemBackColor(a.i2(0), a.i2(1), a.color(2)); });
                return Variant();
            });
        // Reading gives no object, and assigning stores no font but marks the control modified
        // when the row is valid.
        d.property(
            ids::kItemFont, "ItemFont", {I2, I2}, VarType::Dispatch,
            [](C&, const Args&) { return Variant::noObject(); },
            [](C& c, const Args& a) {
                c.state_.touchItemFont(a.i2(0), a.i2(1));
                return Variant();
            },
            true);
        d.property(
            ids::kItemForeColor, "ItemForeColor", {I2, I2}, I4,
            [](C& c, const Args& a) {
                // A cell that is missing or has no colour of its own reads as kNoColour.
                return Variant::color(c.state_.itemForeColor(a.i2(0), a.i2(1)));
            },
            [](C& c, const Args& a) {
                orOutOfMemory([&] { c.state_.setItemForeColor(a.i2(0), a.i2(1), a.color(2)); });
                return Variant();
            });
        d.property(
            nq::com::DISPID_FONT, "Font", {}, VarType::Dispatch,
            [](C& c, const Args&) {
                // The host gets a copy, so a font it holds does not change when font_ is assigned
                // again.
                return Variant(std::make_shared<const nq::com::FontDesc>(c.font_));
            },
            [](C& c, const Args& a) {
                // A value that carries no font is ignored without an error, and the current font
                // stays.
                if (a.at(0).font()) {
                    c.font_ = *a.at(0).font();
                    // Set so that setSite() keeps this font instead of the container's.
                    c.fontFromHost_ = true;
                    if (c.window_) c.window_->SetFont(nq::ui::fontFromDesc(c.font_));
                    c.repaint();
                }
                return Variant();
            },
            true);
        d.method(nq::com::DISPID_ABOUTBOX, "AboutBox", {}, [](C& c, const Args&) {
            // Before the window exists the dialog is opened without a parent.
            showAbout(c.window_ ? c.window_.get() : nullptr);
            return Variant();
        });
        return d;
    }();
    return t;
}

}  // namespace nqlistview
