#pragma once
// The window of a unit-list page: the page's list at the top, a group box with the buttons under
// it and the pane describing the button under the mouse at the bottom. A page's window makes its
// own list and says how the controls are spaced; the rest of the view is here.
#include <wx/panel.h>

#include <functional>
#include <map>
#include <span>

#include "pages/UnitListPage.h"

class ListCtrlBase;
class WndDescription;
class wxButton;
class wxStaticBox;

class UnitListPageWnd : public wxPanel, public virtual UnitListView {
  public:
    struct ButtonSpec {
        int id;
        unsigned text;
    };
    // How the controls are spaced, in pixels and in the first button's best width and height.
    struct Spacing {
        int top;                  // pixels the group box and the pane sit lower than the list
        int descriptionRows;      // the pane's height in button heights
        int minimumButtonWidths;  // the box is never narrower than these button widths
        int minimumExtra;         // and these pixels
        int lastButtonExtra;      // pixels the last button is wider
        bool buttonsTakeFocus;    // else the list keeps the keyboard
    };

    ~UnitListPageWnd() override;

    wxButton* Button(int id) const;
    WndDescription* Description() const { return description_; }

    // UnitListView
    int RowCount() const override;
    std::vector<std::uint32_t> SelectedSerials() const override;
    void SelectRow(std::uint32_t serial) override;
    void EnableButton(int id, bool enable) override;
    bool IsButtonEnabled(int id) const override;
    void SetListBusy(int busy) override;
    int ListBusy() const override;
    void SetDescription(const std::wstring& title, const std::wstring& text) override;
    void SaveColumns() override;
    void LoadColumns() override;

  protected:
    UnitListPageWnd(wxWindow* parent, UnitListPage& page);
    // Builds the controls: the group box, the list makeList makes, the buttons, the pane; each
    // button calls its handler (register, delete and properties go to the page already).
    void Build(unsigned frameText, const std::function<ListCtrlBase*()>& makeList,
               std::span<const ButtonSpec> buttons, const Spacing& spacing);
    void OnButton(int id, std::function<void()> handler);

  private:
    void LayoutControls();

    UnitListPage& page_;
    ListCtrlBase* list_ = nullptr;
    wxStaticBox* frame_ = nullptr;
    std::vector<int> ids_;
    std::map<int, wxButton*> buttons_;
    WndDescription* description_ = nullptr;
    Spacing spacing_{};
};
