/*
 * Hosts the list control in a window and turns typed calls into calls on its dispatch interface.
 * Each call builds a short-lived Client on the host's dispatch pointer, so the only lasting state
 * is the host and the OnSwap handler. Calls that change the control pass their result through
 * Check, while events travel the other way, from the host's callback to OnSwap.
 */
#include "view/NQListView_ui.h"

#include <wx/window.h>

#include "norvaq/com/NQListView.h"
#include "nq/codepage.h"
#include "nq/log.h"
#include "nq/ui/comhost.h"

namespace lv = norvaq::nqlistview;

namespace {

std::wstring Wide(const std::string& cp932) {
    return nq::codepage::toWide(cp932, nq::codepage::kCp932);
}

// A failed call leaves a warning naming it and the caller goes on, so a method that uses this
// gives its own caller no sign of failure.
void Check(nq::com::HRESULT hr, const char* what) {
    if (nq::com::failed(hr))
        nq::log::write(nq::log::Level::Warning, "Curvex", "channel list %s: %s", what,
                       nq::com::hresultText(hr).c_str());
}

}  // namespace

std::unique_ptr<CNQListView> CNQListView::Create(wxWindow* parent, int id, std::string* why) {
    nq::com::HRESULT hr = nq::com::S_OK;
    auto host =
        nq::ui::ControlHost::create(parent, lv::kClsid, id, wxDefaultPosition, wxDefaultSize, &hr);
    if (!host) {
        // The caller may pass null for why, and the text then isn't built.
        if (why)
            *why = std::string("list control ") + lv::kProgId + " class " + lv::kClsid + ": " +
                   nq::com::hresultText(hr);
        return nullptr;
    }
    std::unique_ptr<CNQListView> list(new CNQListView(std::move(host)));
    CNQListView* self = list.get();
    // The callback keeps a raw pointer to the list. The object sits on the heap, so its address
    // stays the same when the returned unique_ptr is moved.
    self->host_->onEvent([self](nq::com::DispId event, std::span<const nq::com::Variant> args) {
        // OnSwap is looked up at each event, so it can be set after Create; until then swaps are
        // dropped.
        if (event != lv::kEventSwap || args.size() != 2 || !self->OnSwap) return;
        nq::com::Variant a, b;
        // Both arguments must convert to 16-bit integers before the handler runs, so it never sees
        // just one valid row.
        if (nq::com::failed(args[0].changeType(nq::com::VarType::I2, &a)) ||
            nq::com::failed(args[1].changeType(nq::com::VarType::I2, &b)))
            return;
        self->OnSwap(a.i2(), b.i2());
    });
    return list;
}

CNQListView::CNQListView(std::unique_ptr<nq::ui::ControlHost> host) : host_(std::move(host)) {}
// Defined here because the header only forward-declares ControlHost, and unique_ptr needs the
// complete type to delete it.
CNQListView::~CNQListView() = default;

wxWindow* CNQListView::Window() const {
    return host_->window();
}

void CNQListView::SetFont(const wxFont& font) {
    Check(
        host_->putRef(nq::com::DISPID_FONT,
                      {nq::com::Variant(nq::com::FontRef(
                          std::make_shared<const nq::com::FontDesc>(nq::ui::descFromFont(font))))}),
        "Font");
}

int CNQListView::FullHeight() const {
    wxWindow* w = host_->window();
    // Without a host window the height is 0, which callers laying out the view must expect.
    return w ? w->GetBestSize().y : 0;
}

void CNQListView::DrawTo(wxDC& dc) {
    host_->drawTo(dc);
}

void CNQListView::InsertColumnInit(short column, long width, const std::string& text) {
    Check(lv::Client(host_->dispatch())
              .InsertColumnInit(column, static_cast<std::int32_t>(width), Wide(text)),
          "InsertColumnInit");
}

void CNQListView::InsertItemInit(short row) {
    Check(lv::Client(host_->dispatch()).InsertItemInit(row), "InsertItemInit");
}

void CNQListView::SetSortFlag(short flag) {
    Check(lv::Client(host_->dispatch()).SetSortFlag(flag), "SetSortFlag");
}

void CNQListView::SetItemRectColor(std::uint32_t colour) {
    Check(lv::Client(host_->dispatch()).SetItemRectColor(colour), "SetItemRectColor");
}

void CNQListView::SetItemText(short column, short row, const std::string& text) {
    Check(lv::Client(host_->dispatch()).SetItemText(column, row, Wide(text)), "ItemText");
}

std::string CNQListView::GetItemText(short column, short row) const {
    return nq::codepage::fromWide(lv::Client(host_->dispatch()).GetItemText(column, row),
                                  nq::codepage::kCp932);
}

void CNQListView::SetItemBackColor(short column, short row, std::uint32_t colour) {
    Check(lv::Client(host_->dispatch()).SetItemBackColor(column, row, colour), "ItemBackColor");
}

void CNQListView::SetItemForeColor(short column, short row, std::uint32_t colour) {
    Check(lv::Client(host_->dispatch()).SetItemForeColor(column, row, colour), "ItemForeColor");
}
