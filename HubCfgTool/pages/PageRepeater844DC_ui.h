#pragma once
// The repeaters page's window: the list of registered repeaters, the group box with the three
// buttons and the pane describing the button under the mouse. Its logic is PageRepeater844DC.
#include <wx/panel.h>

#include <map>
#include <memory>

#include "pages/PageRepeater844DC.h"
#include "pages/UnitListPage_ui.h"

class LCRepeater;
class WndDescription;
class wxButton;
class wxStaticBox;

class RepeatersPageWnd : public UnitListPageWnd, public RepeatersPageView {
  public:
    RepeatersPageWnd(wxWindow* parent, std::shared_ptr<PageRepeater844DC> page);
    ~RepeatersPageWnd() override;

    LCRepeater* List() const { return list_; }

    // RepeatersPageView
    void FillList(const PrmBase& prmBase) override;

  private:
    std::shared_ptr<PageRepeater844DC> pageRef_;
    PageRepeater844DC& page_;
    LCRepeater* list_ = nullptr;
};
