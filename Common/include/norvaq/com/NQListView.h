#pragma once
// The list control NQLISTVIEW as its hosts see it: its class, its dispatch ids and event, and a
// typed wrapper that calls the control by those ids (the control itself is a table of the same
// ids, so a host may as well call Dispatch::invoke directly).
//
// Create it with nq::ui::ControlHost::create(parent, norvaq::nqlistview::kProgId, ...) and wrap
// host->dispatch(). The control owns its cells; rows are 0 to 7. The indexed properties take the
// COLUMN first and the ROW second. Texts are wide at this interface and CP932 inside the control
// (a text reads back as at most 255 bytes of CP932). The event Swap(n1, n2) (two I2) tells that
// row n1 was dragged onto row n2 through the grip strip at the control's left edge.
//
// A test or an installer registers the control first: nqregsvr <path>/libNQLISTVIEW.so, or
// nq::com::callServerRegistration(path, false).
#include <cstdint>
#include <string>

#include "nq/com.h"

namespace norvaq::nqlistview {

inline constexpr const char* kClsid = "{577181A8-27CA-11D5-A6D2-00010321FCD0}";
inline constexpr const char* kProgId = "NQLISTVIEW.NQListViewCtrl.1";
inline constexpr const char* kPageClsid = "{577181A9-27CA-11D5-A6D2-00010321FCD0}";
inline constexpr const char* kLibId = "{577181A5-27CA-11D5-A6D2-00010321FCD0}";

enum Dispid : nq::com::DispId {
    kInsertColumn = 1,
    kInsertColumnInit = 2,
    kInsertItemInit = 3,
    kUpdateControl = 4,
    kClear = 5,
    kInit = 6,
    kSetSortFlag = 7,
    kSetItemRectColor = 8,
    kItemText = 9,
    kItemBackColor = 10,
    kItemFont = 11,
    kItemForeColor = 12,
};
inline constexpr nq::com::DispId kEventSwap = 1;

// The same calls, typed. Each returns the call's HRESULT (the getters return the value and
// leave the code in *hr when given). CTL_E_OUTOFMEMORY is the only failure the control reports.
class Client {
  public:
    explicit Client(nq::com::Dispatch* d) : d_(d) {}
    using HRESULT = nq::com::HRESULT;
    using V = nq::com::Variant;

    HRESULT InsertColumn(std::int16_t index) { return call(kInsertColumn, {V(index)}); }
    HRESULT InsertColumnInit(std::int16_t column, std::int32_t width, const std::wstring& text) {
        return call(kInsertColumnInit, {V(column), V(width), V(text)});
    }
    HRESULT InsertItemInit(std::int16_t row) { return call(kInsertItemInit, {V(row)}); }
    HRESULT UpdateControl() { return call(kUpdateControl, {}); }
    HRESULT Clear(std::int16_t row) { return call(kClear, {V(row)}); }
    HRESULT Init(std::int16_t row) { return call(kInit, {V(row)}); }
    HRESULT SetSortFlag(std::int16_t flag) { return call(kSetSortFlag, {V(flag)}); }
    HRESULT SetItemRectColor(std::uint32_t colour) {
        return call(kSetItemRectColor, {V::color(colour)});
    }
    // A Null result (column outside the row) reads as "".
    std::wstring GetItemText(std::int16_t column, std::int16_t row, HRESULT* hr = nullptr) {
        V v = get(kItemText, column, row, hr);
        return v.type() == nq::com::VarType::Bstr ? v.str() : std::wstring();
    }
    HRESULT SetItemText(std::int16_t column, std::int16_t row, const std::wstring& text) {
        return put(kItemText, column, row, V(text));
    }
    std::uint32_t GetItemBackColor(std::int16_t column, std::int16_t row) {
        return colour(get(kItemBackColor, column, row, nullptr));
    }
    HRESULT SetItemBackColor(std::int16_t column, std::int16_t row, std::uint32_t colour) {
        return put(kItemBackColor, column, row, V::color(colour));
    }
    std::uint32_t GetItemForeColor(std::int16_t column, std::int16_t row) {
        return colour(get(kItemForeColor, column, row, nullptr));
    }
    HRESULT SetItemForeColor(std::int16_t column, std::int16_t row, std::uint32_t colour) {
        return put(kItemForeColor, column, row, V::color(colour));
    }

  private:
    HRESULT call(nq::com::DispId id, std::initializer_list<V> args) {
        return d_->invoke(id, nq::com::Invoke::Method, {args.begin(), args.size()}, nullptr);
    }
    V get(nq::com::DispId id, std::int16_t column, std::int16_t row, HRESULT* hr) {
        V args[] = {V(column), V(row)};
        V r;
        HRESULT h = d_->invoke(id, nq::com::Invoke::PropertyGet, args, &r);
        if (hr) *hr = h;
        return r;
    }
    HRESULT put(nq::com::DispId id, std::int16_t column, std::int16_t row, V value) {
        V args[] = {V(column), V(row), std::move(value)};
        return d_->invoke(id, nq::com::Invoke::PropertyPut, args, nullptr);
    }
    static std::uint32_t colour(const V& v) {
        return v.type() == nq::com::VarType::I4 ? static_cast<std::uint32_t>(v.i4()) : 0xFFFFFFFFu;
    }
    nq::com::Dispatch* d_;
};

}  // namespace norvaq::nqlistview
