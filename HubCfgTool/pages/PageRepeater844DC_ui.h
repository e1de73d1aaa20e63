#pragma once
// The repeaters page's window: the list of registered repeaters, the group box with the three
// buttons and the pane describing the button under the mouse. Its logic is PageRepeater844DC.
#include <wx/panel.h>

#include <map>
#include <memory>

#include "pages/PageRepeater844DC.h"

class LCRepeater;
class WndDescription;
class wxButton;
class wxStaticBox;

class RepeatersPageWnd : public wxPanel, public RepeatersPageView {
  public:
    RepeatersPageWnd(wxWindow* parent, std::shared_ptr<PageRepeater844DC> page);
    ~RepeatersPageWnd() override;

    LCRepeater* List() const { return list_; }
    wxButton* Button(int id) const;

    // RepeatersPageView
    void FillList(const PrmBase& prmBase) override;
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

  private:
    void LayoutControls();

    std::shared_ptr<PageRepeater844DC> pageRef_;
    PageRepeater844DC& page_;
    LCRepeater* list_ = nullptr;
    wxStaticBox* frame_ = nullptr;
    std::map<int, wxButton*> buttons_;
    WndDescription* description_ = nullptr;
};
