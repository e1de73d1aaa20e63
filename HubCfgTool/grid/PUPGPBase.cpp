/*
 * Implements the value side of a grid item: the current value, the reference value it is compared
 * with, and the modified flag derived from the two. Edited text arrives in OnUpdateValue, passes
 * through the virtual TextToVar and ends in RecomputeModified; FormatProperty goes the other way
 * for display. Option rotation takes the same path, so a derived item only has to override the
 * conversions. OnEdit and OnEndEdit bracket an edit and must be paired, since a read-only item has
 * its allow-edit state swapped in between. The free functions at the end parse numbers and find
 * the next Tab target.
 */
#include "grid/PUPGPBase.h"

#include <algorithm>
#include <climits>
#include <cwctype>

#include "grid/InPlaceEdit.h"
#include "grid/PopupHost.h"

PUPGPBase::PUPGPBase(std::wstring name, std::uintptr_t data)
    : name_(std::move(name)), data_(data), group_(true) {}

// The value is copied into value_ before it is moved into original_, which relies on value_ being
// declared first. Both start equal, so the item begins unmodified.
PUPGPBase::PUPGPBase(std::wstring name, PropValue value, std::wstring description,
                     std::uintptr_t data)
    : value_(value),
      original_(std::move(value)),
      name_(std::move(name)),
      description_(std::move(description)),
      data_(data) {}

PUPGPBase::~PUPGPBase() = default;

void PUPGPBase::AddOption(const std::wstring& text) {
    if (std::find(options_.begin(), options_.end(), text) == options_.end())
        options_.push_back(text);
}

void PUPGPBase::AddSubItem(std::unique_ptr<PUPGPBase> item) {
    if (!item) return;
    // The back pointer does not own; NextInTabOrder climbs through it from a last sub-item to its
    // parent.
    item->parent_ = this;
    subItems_.push_back(std::move(item));
}

void PUPGPBase::Redraw() {
    if (view_) view_->Redraw();
}

void PUPGPBase::StoreValue(const PropValue& v) {
    // The framework keeps the type an item was made with; a value of another type is refused.
    if (value_.type != VarType::Empty && v.type != value_.type) return;
    value_ = v;
}

void PUPGPBase::SetValue(const PropValue& v) {
    // StoreValue may refuse the value; the flag is then recomputed from the unchanged one.
    StoreValue(v);
    RecomputeModified();
}

void PUPGPBase::ResetOriginalValue() {
    // Assigned directly, so neither the type check nor a derived SetValue's conversion is applied
    // to the reference value.
    value_ = original_;
    modified_ = false;
}

void PUPGPBase::CommitValue(bool redraw) {
    SetOriginalValue(GetValue());
    modified_ = false;
    if (redraw) Redraw();
}

std::wstring PUPGPBase::FormatProperty() const {
    switch (value_.type) {
        case VarType::Empty:
            return {};
        case VarType::Str:
            return value_.text;
        case VarType::Bool:
            return value_.num ? L"True" : L"False";
        default:
            return std::to_wstring(value_.num);
    }
}

bool PUPGPBase::TextToVar(const std::wstring& text) {
    // Starting from a copy keeps the type, so only the text or the number is replaced.
    PropValue v = value_;
    switch (value_.type) {
        case VarType::Empty:
            return false;
        case VarType::Str:
            v.text = text;
            break;
        case VarType::Bool:
            // True is stored as -1, the value PUPGPBool::SetValue tests a Bool for. Only the exact
            // text "True" matches.
            v.num = text == L"True" ? -1 : 0;
            break;
        case VarType::UInt:
        case VarType::UI2:
        case VarType::UI1:
            v.num = static_cast<unsigned>(ReadDecimal(text));
            break;
        default:
            v.num = ReadDecimal(text);
            break;
    }
    value_ = v;
    return true;
}

bool PUPGPBase::OnUpdateValue(const std::wstring& text) {
    // The result compares values, not texts: entering "005" over 5 stores 5 again and returns
    // false.
    PropValue before = value_;
    TextToVar(text);
    RecomputeModified();
    return !(before == value_);
}

bool PUPGPBase::FilterInput(std::wstring&, BalloonTip* tip) {
    if (tip) tip->show = false;
    return false;
}

ColorRef PUPGPBase::NameColor() const {
    // Read-only takes precedence over both emphasis and the modified state.
    if (readOnly) return readOnlyNameColor;
    return emphasis || modified_ ? modifiedNameColor : kBlack;
}

ColorRef PUPGPBase::ValueColor() const {
    if (readOnly) return readOnlyValueColor;
    return emphasis || modified_ ? modifiedValueColor : kBlack;
}

bool PUPGPBase::HasButton() const {
    if (readOnly) return false;
    return button_ || !options_.empty();
}

bool PUPGPBase::OnRotateListValue(bool forward) {
    // Reported as handled, so the caller sees a finished rotation while the value stays as it is.
    if (readOnly) return true;
    if (options_.empty()) return false;
    std::wstring now = FormatProperty();
    auto it = std::find(options_.begin(), options_.end(), now);
    size_t i = it == options_.end() ? 0 : static_cast<size_t>(it - options_.begin());
    size_t n = options_.size();
    // Wraps at both ends: of three options, forward from 2 gives 0 and back from 0 gives 2. Adding
    // n before subtracting keeps the unsigned index from going below zero. A current text that is
    // not among the options leads to the first one in either direction.
    size_t next = it == options_.end() ? 0 : (forward ? (i + 1) % n : (i + n - 1) % n);
    OnUpdateValue(options_[next]);
    return true;
}

bool PUPGPBase::OnEdit() {
    if (!readOnly) return true;
    // OnEndEdit puts this back. Neither a second OnEdit nor a change of readOnly may come in
    // between, or the saved state is lost or not restored.
    savedAllowEdit = allowEdit_;
    allowEdit_ = false;
    return true;
}

bool PUPGPBase::OnClickButton(const PopupAnchor&) {
    return false;
}

void PUPGPBase::SetButtonPressed(bool on) {
    buttonPressed_ = on;
    Redraw();
}

bool PUPGPBase::WithPopup(const std::function<bool(PopupHost&)>& run) {
    PopupHost* host = ThePopupHost();
    if (!host || readOnly) return false;
    SetButtonPressed(true);
    // The button is released as soon as run returns, so run has to last as long as the popup is
    // open.
    bool changed = run(*host);
    SetButtonPressed(false);
    return changed;
}

bool PUPGPBase::SpinStep(const std::wstring&, int, std::wstring&) const {
    return false;
}

void PUPGPBase::OnEndEdit() {
    if (readOnly) allowEdit_ = savedAllowEdit;
}

std::unique_ptr<PUPGPBaseEdit> PUPGPBase::CreateInPlaceEdit(InPlaceEditSpec& spec) {
    if (value_.type == VarType::Empty && options_.empty()) return nullptr;
    spec = {};
    // This is where OnEdit's cleared allow-edit takes effect: the edit still opens, but its text
    // can only be selected and copied.
    spec.readOnly = !enabled_ || !allowEdit_;
    spec.defaultFormat = true;
    return std::make_unique<PUPGPBaseEdit>(this);
}

// Parsing stops at the first character that is not a digit: "  -12px" gives -12 and "abc" gives 0.
int ReadDecimal(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    long long v = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        v = v * 10 + (text[i] - L'0');
        // Capping after each digit at 2147483648, one above INT_MAX, keeps v from overflowing on
        // long input and still lets INT_MIN be reached. The final clamp turns a positive
        // 2147483648 into 2147483647.
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

namespace {

bool IsTabTarget(const PUPGPBase* p) {
    return p && p->IsVisible();
}

// The next sibling (under a parent) or next visible top-level item after `item`.
PUPGPBase* NextSibling(const PUPGPBase& item, const std::vector<PUPGPBase*>& topLevel) {
    if (PUPGPBase* parent = item.GetParent()) {
        const auto& subs = parent->SubItems();
        // The last sub-item has no successor, and the null that results sends NextInTabOrder up to
        // the parent.
        for (size_t i = 0; i + 1 < subs.size(); ++i)
            if (subs[i].get() == &item) return subs[i + 1].get();
        return nullptr;
    }
    auto it = std::find(topLevel.begin(), topLevel.end(), &item);
    if (it == topLevel.end()) return nullptr;
    size_t n = topLevel.size(), at = static_cast<size_t>(it - topLevel.begin());
    // Walks once round the list: from the last of three items it tries 0, then 1. The item itself
    // is never returned, so a lone visible item yields null.
    for (size_t k = 1; k <= n; ++k) {
        PUPGPBase* p = topLevel[(at + k) % n];
        if (p != &item && IsTabTarget(p)) return p;
    }
    return nullptr;
}

}  // namespace

PUPGPBase* NextInTabOrder(const PUPGPBase& item, const std::vector<PUPGPBase*>& topLevel) {
    for (const auto& sub : item.SubItems())
        if (sub->IsVisible()) return sub.get();
    // With A holding a1 and a2, followed by B, all visible, Tab runs A, a1, a2, B and back to A.
    for (const PUPGPBase* p = &item; p; p = p->GetParent())
        if (PUPGPBase* next = NextSibling(*p, topLevel)) return next;
    return nullptr;
}
