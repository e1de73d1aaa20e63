#pragma once
// The base-unit page's window: the property grid with its description area and the clock's
// 500 ms timer. Its logic is PageBaseUnit844DC.
#include <wx/panel.h>
#include <wx/timer.h>

#include <memory>

#include "pages/PageBaseUnit844DC.h"

class PUPropertyGridManager;

class BaseUnitPageWnd : public wxPanel, public BaseUnitPageView {
  public:
    BaseUnitPageWnd(wxWindow* parent, std::shared_ptr<PageBaseUnit844DC> page);
    ~BaseUnitPageWnd() override;

    PUPropertyGridManager* Manager() const { return manager_; }

    // BaseUnitPageView
    void AddItem(PUPGPBase* item) override;
    void RedrawGrid() override;
    void EnableGrid(bool enable) override;
    bool IsGridEnabled() const override;
    void StartClockTimer() override;
    void StopClockTimer() override;

  private:
    void LayoutControls();

    std::shared_ptr<PageBaseUnit844DC> pageRef_;
    PageBaseUnit844DC& page_;
    PUPropertyGridManager* manager_ = nullptr;
    wxTimer timer_;
};
