#pragma once
// Base of every item of the settings utility's property grid. It holds what a grid item is
// (name, description, data word, value and reference value, modified flag, options, sub-items)
// and what the settings dialogs add: a read-only state that still lets the user select and copy
// the text, the colours of read-only, changed and emphasised items, the typing filter of the
// in-place edit and the Tab order. No window code: the grid's property classes
// (PUPGProperty_ui.h) ask the item what to draw and hand it every edit.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/BalloonTip.h"
#include "grid/PropValue.h"

class PUPGPBaseEdit;

// A colour as 0x00BBGGRR, as the stored colour settings hold it.
using ColorRef = std::uint32_t;
constexpr ColorRef Rgb(unsigned r, unsigned g, unsigned b) {
    return r | (g << 8) | (b << 16);
}
inline constexpr ColorRef kGrayText = Rgb(109, 109, 109);
inline constexpr ColorRef kBlack = 0;

// What the item asks of the window that shows it.
class ItemView {
  public:
    virtual ~ItemView() = default;
    virtual void Redraw() = 0;
};

// How the in-place edit of an item is to be made.
struct InPlaceEditSpec {
    bool readOnly = false;      // the text may be selected and copied, not changed
    bool numbersOnly = false;   // digits only
    bool defaultFormat = true;  // the edit starts with FormatProperty's text
    std::wstring text;          // the edit's first text when defaultFormat is off
    std::wstring unit;          // shown beside the edit (channel values)
    int maxLength = 0;          // characters; 0: no limit
};

// Where a popup opens: a point on the screen and how the popup lies against it (column =
// alignment % 3: left edge, centre, right edge at the point; row = alignment / 3: top edge,
// centre, bottom edge at the point).
struct PopupAnchor {
    int x = 0;
    int y = 0;
    int alignment = 2;
};

class PUPGPBase {
  public:
    // An item whose value is made of its sub-items.
    PUPGPBase(std::wstring name, std::uintptr_t data);
    // An item with a value of its own.
    PUPGPBase(std::wstring name, PropValue value, std::wstring description, std::uintptr_t data);
    virtual ~PUPGPBase();
    PUPGPBase(const PUPGPBase&) = delete;
    PUPGPBase& operator=(const PUPGPBase&) = delete;

    // Fields the owners set directly after creating an item.
    bool readOnly = false;
    ColorRef readOnlyNameColor = kGrayText;
    ColorRef readOnlyValueColor = kGrayText;
    bool emphasis = false;
    ColorRef modifiedNameColor = Rgb(255, 0, 0);
    ColorRef modifiedValueColor = Rgb(255, 0, 0);
    int nameIndent = 0;
    bool savedAllowEdit = false;

    // The framework part.
    const std::wstring& GetName() const { return name_; }
    void SetName(std::wstring name) { name_ = std::move(name); }
    const std::wstring& GetDescription() const { return description_; }
    void SetDescription(std::wstring d) { description_ = std::move(d); }
    std::uintptr_t GetData() const { return data_; }
    void SetData(std::uintptr_t d) { data_ = d; }
    bool IsEnabled() const { return enabled_; }
    void Enable(bool on) { enabled_ = on; }
    bool IsAllowEdit() const { return allowEdit_; }
    void AllowEdit(bool on) { allowEdit_ = on; }
    bool IsVisible() const { return visible_; }
    void Show(bool on) { visible_ = on; }
    bool IsExpanded() const { return expanded_; }
    void Expand(bool on) { expanded_ = on; }
    bool IsModified() const { return modified_; }
    bool IsGroup() const { return group_; }
    // The framework's option list (texts offered in the drop-down), without duplicates.
    const std::vector<std::wstring>& GetOptions() const { return options_; }
    void AddOption(const std::wstring& text);
    void RemoveAllOptions() { options_.clear(); }
    // A button of its own (popup items).
    void SetHasButton(bool on) { button_ = on; }
    // The framework's spin range (the number items' limits).
    int spinMin = 0, spinMax = 0;
    bool spin = false;

    // Sub-items: the item owns them.
    void AddSubItem(std::unique_ptr<PUPGPBase> item);
    const std::vector<std::unique_ptr<PUPGPBase>>& SubItems() const { return subItems_; }
    PUPGPBase* GetParent() const { return parent_; }

    // The window showing the item, or null.
    void SetView(ItemView* view) { view_ = view; }
    void Redraw();

    const PropValue& GetValue() const { return value_; }
    const PropValue& GetOriginalValue() const { return original_; }
    virtual void SetValue(const PropValue& v);
    void SetOriginalValue(const PropValue& v) { original_ = v; }
    // Back to the reference value, not modified.
    virtual void ResetOriginalValue();
    virtual bool IsValueChanged() const { return !(value_ == original_); }
    // The reference value becomes the current value, the modified flag is cleared.
    virtual void CommitValue(bool redraw);

    // The value as shown.
    virtual std::wstring FormatProperty() const;
    // Takes the committed text of the edit; false when the text is not a value.
    virtual bool TextToVar(const std::wstring& text);
    // The edit was committed: TextToVar, then the modified flag. True when the value changed.
    virtual bool OnUpdateValue(const std::wstring& text);

    // Asked by the in-place edit with its whole text after every change. True when it changed
    // the text; fills *tip (which may be null) when a tip is to be shown.
    virtual bool FilterInput(std::wstring& text, BalloonTip* tip);

    // The colours the item is drawn in now.
    ColorRef NameColor() const;
    ColorRef ValueColor() const;

    // What the user may do.
    virtual bool HasButton() const;
    virtual bool CreateSpinControl() const { return spin && !readOnly; }
    // Double-click and value rotation: true when handled (a read-only item keeps its value).
    virtual bool OnDblClk() { return readOnly; }
    virtual bool OnRotateListValue(bool forward);
    // Typing on a selected item: true when the character is swallowed.
    virtual bool PushChar(wchar_t ch) const { return readOnly && ch != L'\t'; }
    // The button was clicked (popups; the anchor is the button's bottom right corner one
    // pixel down, on the screen); true when the value changed. The base does nothing.
    virtual bool OnClickButton(const PopupAnchor& anchor);
    // Whether the button is drawn pressed (a popup is open).
    bool IsButtonPressed() const { return buttonPressed_; }
    // Editing starts and ends: a read-only item is edited with allow-edit off. False when the
    // item opens no edit at all.
    virtual bool OnEdit();
    void OnEndEdit();
    // Items with a check box before their value (the channel values).
    virtual bool HasCheckBox() const { return false; }
    virtual bool IsChecked() const { return false; }
    // A click on the check box; true when the edit is to open afterwards.
    virtual bool OnClickCheckBox() { return false; }
    // The text beside the open edit for the edit's current text (the channel values' unit).
    virtual std::wstring EditUnit(const std::wstring&) const { return {}; }
    // The share of the edit's width the unit takes.
    virtual double EditUnitShare() const { return 0.5; }
    // The space key on the selected item; true when the item took it.
    virtual bool OnSpaceKey() { return false; }
    // One step of the spin control from the edit's text; false when nothing changes.
    virtual bool SpinStep(const std::wstring& editText, int delta, std::wstring& out) const;
    // The in-place edit of the item, or null when its value cannot be edited as text.
    virtual std::unique_ptr<PUPGPBaseEdit> CreateInPlaceEdit(InPlaceEditSpec& spec);

  protected:
    // The framework's assignment: a value of another type than the current one is refused.
    void StoreValue(const PropValue& v);
    void RecomputeModified() { modified_ = IsValueChanged(); }
    void SetButtonPressed(bool on);
    // The popup items' click: with the button drawn pressed, `run` opens the popup through
    // the process's host; nothing happens without a host or on a read-only item.
    bool WithPopup(const std::function<bool(class PopupHost&)>& run);
    PropValue value_, original_;

  private:
    std::wstring name_, description_;
    std::uintptr_t data_ = 0;
    bool enabled_ = true, allowEdit_ = true, visible_ = true, expanded_ = true, group_ = false;
    bool button_ = false, modified_ = false, buttonPressed_ = false;
    std::vector<std::wstring> options_;
    std::vector<std::unique_ptr<PUPGPBase>> subItems_;
    PUPGPBase* parent_ = nullptr;
    ItemView* view_ = nullptr;
};

// The next item Tab goes to from `item`: its first visible sub-item, else its next sibling, for
// a top-level item the next visible top-level item (wrapping round), else the same search from
// the parent upwards. Null when there is none.
PUPGPBase* NextInTabOrder(const PUPGPBase& item, const std::vector<PUPGPBase*>& topLevel);

// Reads a decimal integer as the edits do: leading blanks, an optional sign, digits up to the
// first other character, 0 when there are none; saturated to the int range.
int ReadDecimal(const std::wstring& text);
