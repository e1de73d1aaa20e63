#pragma once
// The settings dialogs' base: a grid with a description area that remembers the window's
// placement, the description height and the name-column width in the program's profile
// (DlgProperty), and the Apply, Close and Help buttons with the validate-apply-reload protocol
// (DlgPropertyCommon).
#include <wx/button.h>
#include <wx/dialog.h>

#include <memory>
#include <string>

#include "app/AppHelp844DC.h"
#include "grid/DlgPropertyLayout.h"
#include "grid/PUPropertyGridCtrl_ui.h"
#include "nq/profile.h"

// The application's dialog font, which the settings dialogs and their grids use; the program
// sets it at start-up, until then it is the desktop's.
const wxFont& AppDialogFont();
void SetAppDialogFont(const wxFont& font);

// The rectangle moved and, where it is larger, cut to lie within the area.
wxRect FitInArea(wxRect rect, const wxRect& area);

class DlgProperty : public wxDialog {
  public:
    DlgProperty(wxWindow* parent, nq::Profile& profile,
                std::wstring profileSection = L"DlgProperty");

    PUPropertyGridCtrl* Grid() const { return manager_ ? manager_->Grid() : nullptr; }
    PUPropertyGridManager* GridManager() const { return manager_; }
    const PropertyPlacement& Placement() const { return placement_; }
    // The start: buttons, grid, items, placement, values. False when a step refused.
    bool Start();
    // Keeps the placement for the next time (when the dialog ends).
    void EndModal(int code) override;

  protected:
    virtual void SavePlacement();
    virtual void LoadPlacement();
    virtual void RecalcLayout() {}
    virtual void LoadValues() {}
    virtual bool InitWindow() { return true; }
    virtual bool RestorePlacement();
    virtual bool FinishInit() { return true; }
    virtual bool CreateButtons() { return true; }
    virtual bool CreateGrid();
    virtual bool AddProperties() { return true; }

    void KeepPlacement();
    nq::Profile& profile_;
    std::wstring profileSection_;
    PropertyPlacement placement_;
    PUPropertyGridManager* manager_ = nullptr;
    wxButton* cancel_;  // the template's Cancel button, hidden: the size of every button
    bool started_ = false, kept_ = false;
};

class DlgPropertyCommon : public DlgProperty {
  public:
    enum { kApply = 1000, kClose = 1001, kHelp = 1002 };
    DlgPropertyCommon(wxWindow* parent, nq::Profile& profile,
                      std::wstring profileSection = L"DlgProperty");
    std::shared_ptr<ShowHelpFunctor> helpFunctor = std::make_shared<ShowHelpFunctor>();
    wxButton* ApplyButton() const { return applyButton_; }
    wxButton* CloseButton() const { return closeButton_; }
    wxButton* HelpButton() const { return helpButton_; }
    std::wstring Caption() const { return GetLabel().ToStdWstring(); }
    // GetTitle (the current window text) is the window's own virtual; subclasses override it.
    // Six Cancel-button widths by twenty heights, the name column at 55 % of that width.
    virtual bool SetDefaultSize();

  protected:
    void RecalcLayout() override;
    bool InitWindow() override;
    bool RestorePlacement() override;
    bool CreateButtons() override;
    bool CreateGrid() override;
    virtual bool SetDialogFont();
    virtual bool SetCaption();
    virtual bool CreateApplyButton();
    virtual bool CreateCloseButton();
    virtual bool CreateHelpButton();
    virtual bool Validate() { return true; }
    virtual bool Apply() { return true; }
    virtual bool AfterApply() { return true; }
    void OnApply();
    // Whether the grid's in-place edit (or its button) has the keyboard.
    bool EditorHasFocus() const;

    wxButton* MakeButton(int id, unsigned textId);

  private:
    void OnEscape();
    wxButton* applyButton_ = nullptr;
    wxButton* closeButton_ = nullptr;
    wxButton* helpButton_ = nullptr;
};
