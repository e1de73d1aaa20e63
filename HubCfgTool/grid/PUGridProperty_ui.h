#pragma once
// The wx side of a grid item: a wxPGProperty that shows one PUPGPBase and hands it every edit.
// The item's value is converted to the shown text at this boundary; the item decides colours,
// read-only state, options and typing filters.
#include <wx/propgrid/editors.h>
#include <wx/propgrid/property.h>

#include <memory>

#include "grid/InPlaceEdit.h"
#include "grid/PUPGPBase.h"

class PUGridProperty : public wxPGProperty, public ItemView {
  public:
    // Takes ownership of a top-level item; sub-items are made as child properties, owned by
    // their item.
    explicit PUGridProperty(std::unique_ptr<PUPGPBase> item);
    ~PUGridProperty() override;

    PUPGPBase* Item() const { return item_; }
    // The tip the last change of the in-place edit asked for (also shown as a balloon).
    const BalloonTip& LastTip() const { return lastTip_; }

    // Copies the item's text, colours and options into the property and repaints it.
    void Redraw() override;

    void OnSetValue() override;
    wxString ValueToString(wxVariant& value, int argFlags = 0) const override;
    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags = 0) const override;
    bool IntToValue(wxVariant& variant, int number, int argFlags = 0) const override;
    const wxPGEditor* DoGetEditorClass() const override;
    // The check box of the channel-value items, drawn before the value.
    wxSize OnMeasureImage(int item) const override;
    void OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData& paintdata) override;

    // The in-place edit's side (called by the filtering editor).
    PUPGPBaseEdit* BeginEdit(InPlaceEditSpec& spec);
    void EndEdit();
    PUPGPBaseEdit* CurrentEdit() const { return edit_.get(); }
    // The text the open edit started with.
    const wxString& EditText() const { return editText_; }
    wxWindow* EditControl() const { return editCtrl_; }
    void SetEditControl(wxWindow* ctrl) { editCtrl_ = ctrl; }
    void ShowTip(wxWindow* ctrl, const BalloonTip& tip);

  private:
    PUGridProperty(PUPGPBase* item, bool);
    void Init();
    void SyncCells();
    std::unique_ptr<PUPGPBase> owned_;
    PUPGPBase* item_;
    std::unique_ptr<PUPGPBaseEdit> edit_;
    wxString editText_;
    wxWindow* editCtrl_ = nullptr;
    BalloonTip lastTip_;
};

// The text editor of the items: filters every change through the item, opens read-only for a
// read-only item, and takes the committed text through the item's TextToVar.
class PUGridTextEditor : public wxPGTextCtrlEditor {
  public:
    static const wxPGEditor* Get();
    wxString GetName() const override { return "PUGridTextEditor"; }
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override;
    bool OnEvent(wxPropertyGrid* grid, wxPGProperty* property, wxWindow* ctrl,
                 wxEvent& event) const override;
    bool GetValueFromControl(wxVariant& variant, wxPGProperty* property,
                             wxWindow* ctrl) const override;
    void UpdateControl(wxPGProperty* property, wxWindow* ctrl) const override;
    void SetControlStringValue(wxPGProperty* property, wxWindow* ctrl,
                               const wxString& text) const override;
};

// The popup items: a read-only text with a drop-down button that opens the item's popup
// under it.
class PUGridButtonEditor : public wxPGTextCtrlAndButtonEditor {
  public:
    static const wxPGEditor* Get();
    wxString GetName() const override { return "PUGridButtonEditor"; }
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override;
    bool OnEvent(wxPropertyGrid* grid, wxPGProperty* property, wxWindow* ctrl,
                 wxEvent& event) const override;
};

// A list without typing (the drop-down items): a typed text takes the option whose text it is,
// as the item's own text-to-value step does. wx's owner-drawn combo would take the first option
// that merely begins with what was typed within its completion pause, whatever the item says.
class PUGridChoiceEditor : public wxPGChoiceEditor {
  public:
    static const wxPGEditor* Get();
    wxString GetName() const override { return "PUGridChoiceEditor"; }
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override;
};

// A list with typing (the group item): typed text passes the item's filter.
class PUGridComboEditor : public wxPGComboBoxEditor {
  public:
    static const wxPGEditor* Get();
    wxString GetName() const override { return "PUGridComboEditor"; }
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override;
    bool OnEvent(wxPropertyGrid* grid, wxPGProperty* property, wxWindow* ctrl,
                 wxEvent& event) const override;
};

// Colour of the stored form (0x00BBGGRR) for wx.
wxColour ToWxColour(ColorRef c);
