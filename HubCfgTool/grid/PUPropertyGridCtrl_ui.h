#pragma once
// The settings utility's property grid: a wxPropertyGrid whose items are PUPGPBase objects
// (each shown by a PUGridProperty), with the items' own Tab order. wx lays hidden items out
// without leaving room for them, which is what the grid needs of its scroll range.
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>

#include <memory>
#include <vector>

#include "grid/PUGridProperty_ui.h"

class PUPropertyGridCtrl : public wxPropertyGrid {
  public:
    // Two-step creation, as a wxPropertyGridManager makes its grid.
    PUPropertyGridCtrl();
    PUPropertyGridCtrl(wxWindow* parent, wxWindowID id = wxID_ANY,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = wxPG_DEFAULT_STYLE | wxPG_DESCRIPTION);

    // Adds an item at the top level; the grid owns it from now on.
    PUGridProperty* AddProperty(PUPGPBase* item);
    std::vector<PUPGPBase*> TopLevelItems() const;
    PUGridProperty* PropertyOf(const PUPGPBase* item) const;

    // Tab on the selected item: true when it moved on.
    bool ActivateByTab();
    // Esc in the open edit: what was typed goes, the value stays, the keyboard goes back to the
    // rows. False when no edit has the keyboard.
    bool CancelEdit();

  private:
    bool GoTo(PUPGPBase* item);
    void OnCharHook(wxKeyEvent& e);
    void OnLeftDown(wxMouseEvent& e);
};

// The grid with its description area below it.
class PUPropertyGridManager : public wxPropertyGridManager {
  public:
    PUPropertyGridManager(wxWindow* parent, wxWindowID id);
    PUPropertyGridCtrl* Grid() { return static_cast<PUPropertyGridCtrl*>(GetGrid()); }

  protected:
    wxPropertyGrid* CreatePropertyGrid() const override { return new PUPropertyGridCtrl; }
};
