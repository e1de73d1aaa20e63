/*
 * Shows the display-item choices as a dialog with a two-column grid of check boxes built from the
 * logic's list. OK collects the box states and passes them back to the logic, which writes them to
 * the shared table; until then nothing is changed.
 */
#include "list/SetDspItem_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>

#include "text/LoadText.h"

CSetDspItem::CSetDspItem(int count, wxWindow* parent)
    : wxDialog(parent, 311, wxString::FromUTF8("表示項目")), logic_(DspItemTable(), count) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxGridSizer(2, FromDIP(4), FromDIP(16));
    for (const SetDspItemLogic::Check& c : logic_.Checks()) {
        auto* box = new wxCheckBox(this, c.checkBoxId,
                                   kvx844dc::LoadText(static_cast<unsigned>(c.captionId)));
        box->SetValue(c.checked);
        grid->Add(box);
        // The dialog, as parent window, owns the box; the map just points to it by its id.
        boxes_[c.checkBoxId] = box;
    }
    sizer->Add(grid, 0, wxALL, FromDIP(12));
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, "OK"));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, wxString::FromUTF8("キャンセル")));
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(12));
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, &CSetDspItem::OnOk, this, wxID_OK);
}

// Null for an id that got no box, so callers must test the result.
wxCheckBox* CSetDspItem::Box(int checkBoxId) const {
    const auto it = boxes_.find(checkBoxId);
    return it == boxes_.end() ? nullptr : it->second;
}

// The table is updated before the modal loop ends, so the caller finds the new flags when
// ShowModal returns.
void CSetDspItem::OnOk(wxCommandEvent&) {
    std::map<int, bool> checked;
    for (const auto& [id, box] : boxes_) checked[id] = box->GetValue();
    logic_.Apply(checked);
    EndModal(wxID_OK);
}
