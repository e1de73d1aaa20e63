/*
 * Builds the popup windows around logic objects and supplies the host through which the grid items
 * open them. A control's event passes its new content to the logic, and in the popups with
 * dependent fields Sync then copies the logic's whole state back to the controls. The logic object
 * belongs to the caller and outlives the window, so results are read from it after the popup has
 * closed. Closing with OK goes through each window's OnOK, which takes over the last control
 * values where needed and lets the logic accept them.
 */
#include "grid/DlgPopups_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>
#include <wx/valtext.h>

#include "grid/ClockItems.h"
#include "grid/DisplayAtmosItems.h"
#include "grid/PopupHost.h"
#include "grid/ScaleExprItems.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

wxTextCtrl* NumberEdit(wxWindow* parent, int id, int maxLength) {
    auto* edit = new wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxSize(60, -1), 0,
                                wxTextValidator(wxFILTER_DIGITS));
    // With four digits the largest entry is 9999, the same as the upper end of the spins beside
    // those edits.
    edit->SetMaxLength(maxLength);
    return edit;
}

// A spin beside an edit: writes its position into the edit without thousands separators.
wxSpinButton* SpinFor(wxWindow* parent, int id, wxTextCtrl* edit, int lo, int hi) {
    auto* spin = new wxSpinButton(parent, id, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
    spin->SetRange(lo, hi);
    spin->Bind(wxEVT_SPIN, [edit, spin, lo, hi](wxSpinEvent&) {
        long v = 0;
        edit->GetValue().ToLong(&v);
        int next = spin->GetValue();
        // A number outside the range is pulled to the nearest bound instead of taking the spin's
        // position. An empty edit counts as 0, so with the range 1 to 9 the first click writes 1.
        if (v < lo || v > hi) next = static_cast<int>(std::clamp<long>(v, lo, hi));
        // SetValue, unlike ChangeValue, raises wxEVT_TEXT, and that event is how the logic learns
        // of a spin click.
        edit->SetValue(wxString::Format("%d", next));
    });
    return spin;
}

// Leaves equal text alone, because rewriting what the user is typing would move the caret.
// ChangeValue raises no text event, so the write does not come back as input.
void SetIfDifferent(wxTextCtrl* edit, const std::wstring& text) {
    if (edit->GetValue().ToStdWstring() != text) edit->ChangeValue(text);
}

// The button ids are the ones DlgPopupMenu binds: wxID_OK asks OnOK first, wxID_CANCEL closes at
// once. A popup without the cancel button can still be cancelled with Escape or by a click outside
// it.
wxSizer* OkRow(wxWindow* parent, bool cancel) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    row->Add(new wxButton(parent, wxID_OK, LoadText(2257)), 0, wxALL, 4);
    if (cancel) row->Add(new wxButton(parent, wxID_CANCEL, LoadText(2024)), 0, wxALL, 4);
    return row;
}

}  // namespace

// ---- KVX-832 display channels (template 414)

DlgPopupKVX832Display::DlgPopupKVX832Display(wxWindow* parent, DlgPopupKVX832DisplayLogic& logic)
    : DlgPopupMenu(414, parent), logic_(logic) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    for (int i = 0; i < 6; ++i) {
        // Control id, string id and mask bit advance together: i = 2 is box 532, text 57373 and
        // bit 2, which the item shows as Ch.3.
        boxes_[i] = new wxCheckBox(this, 530 + i, LoadText(57371 + i));
        boxes_[i]->SetValue(logic_.boxes[i]);
        boxes_[i]->Bind(wxEVT_CHECKBOX,
                        [this, i](wxCommandEvent& e) { logic_.boxes[i] = e.IsChecked(); });
        top->Add(boxes_[i], 0, wxALL, 3);
    }
    top->Add(OkRow(this, false), 0, wxEXPAND);
    SetSizer(top);
}

bool DlgPopupKVX832Display::OnOK() {
    // Reads the boxes once more so that the logic compares exactly what is on screen with the
    // flags it was opened with.
    for (int i = 0; i < 6; ++i) logic_.boxes[i] = boxes_[i]->GetValue();
    logic_.OnOK();
    // Closes even when nothing was altered; the item tells the two cases apart by the logic's
    // changed flag.
    return true;
}

// ---- KVX-835 air pressure (template 415)

DlgPopupKVX835Atmospheric::DlgPopupKVX835Atmospheric(wxWindow* parent,
                                                     DlgPopupKVX835AtmosphericLogic& logic)
    : DlgPopupMenu(415, parent), logic_(logic) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    pressure_ = NumberEdit(this, 1003, 4);
    row->Add(new wxStaticText(this, wxID_ANY, LoadText(57377)), 0, wxALIGN_CENTER_VERTICAL | wxALL,
             3);
    row->Add(pressure_, 0, wxALL, 3);
    row->Add(SpinFor(this, 1005, pressure_, 0, 9999), 0, wxALL, 3);
    row->Add(new wxStaticText(this, wxID_ANY, L"hPa"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    top->Add(row);
    // The controls inside the frame get the static box as their parent, not the dialog, as
    // wxWidgets expects for the contents of a static box sizer.
    auto* frame = new wxStaticBoxSizer(wxHORIZONTAL, this, LoadText(57378));
    altitude_ = NumberEdit(frame->GetStaticBox(), 1004, 4);
    frame->Add(new wxStaticText(frame->GetStaticBox(), wxID_ANY, LoadText(57379)), 0,
               wxALIGN_CENTER_VERTICAL | wxALL, 3);
    frame->Add(altitude_, 0, wxALL, 3);
    frame->Add(SpinFor(frame->GetStaticBox(), 1006, altitude_, 0, 9999), 0, wxALL, 3);
    frame->Add(new wxStaticText(frame->GetStaticBox(), wxID_ANY, L"m"), 0,
               wxALIGN_CENTER_VERTICAL | wxALL, 3);
    top->Add(frame, 0, wxEXPAND | wxALL, 3);
    top->Add(OkRow(this, false), 0, wxEXPAND);
    SetSizer(top);
    // Either edit can alter what the other parts show. Typing 1000 as altitude makes the logic
    // compute 902, and Sync then writes that into the pressure edit and updates the OK button.
    pressure_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (syncing_) return;
        logic_.OnPressureChanged(pressure_->GetValue().ToStdWstring());
        Sync();
    });
    altitude_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (syncing_) return;
        logic_.OnAltitudeChanged(altitude_->GetValue().ToStdWstring());
        Sync();
    });
    // Shows the state the item prepared, so the logic's Init must have run before this window is
    // constructed.
    Sync();
}

// While syncing_ is set the text handlers return at once, so writing the logic's state into the
// edits cannot feed back into the logic.
void DlgPopupKVX835Atmospheric::Sync() {
    syncing_ = true;
    SetIfDifferent(pressure_, logic_.pressureText);
    SetIfDifferent(altitude_, logic_.altitudeText);
    if (wxWindow* ok = FindWindow(wxID_OK)) ok->Enable(logic_.okEnabled);
    syncing_ = false;
}

bool DlgPopupKVX835Atmospheric::OnOK() {
    // The altitude needs no reading here, since its effect is already in the pressure text.
    logic_.pressureText = pressure_->GetValue().ToStdWstring();
    logic_.OnOK();
    return true;
}

// ---- Scale expression (template 139)

DlgPopupScaleExpr::DlgPopupScaleExpr(wxWindow* parent, DlgPopupScaleExprLogic& logic)
    : DlgPopupMenu(139, parent), logic_(logic) {
    using L = DlgPopupScaleExprLogic;
    auto* top = new wxBoxSizer(wxVERTICAL);
    // wxRB_GROUP starts a group that the next two buttons join, so one choice excludes the others.
    // Their ids are the logic's own constants, which lets the radio handler pass the id straight
    // on.
    radios_[0] = new wxRadioButton(this, L::kNone, LoadText(57360), wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
    radios_[1] = new wxRadioButton(this, L::kSlope, LoadText(57361));
    radios_[2] = new wxRadioButton(this, L::kPoints, LoadText(57362));
    // Edits 0 and 1 are a and b; 2 and 3 are input and output of the first point, 4 and 5 those of
    // the second. The ids run on from kA in the same order, and the logic's editText and
    // editEnabled use the same index.
    for (int i = 0; i < 6; ++i)
        edits_[i] =
            new wxTextCtrl(this, L::kA + i, wxEmptyString, wxDefaultPosition, wxSize(80, -1));
    for (int i = 0; i < 8; ++i)
        statics_[i] = new wxStaticText(this, 553 + i, wxEmptyString, wxDefaultPosition,
                                       wxSize(i < 3 ? 220 : 70, -1));
    auto label = [this](const wxString& text) { return new wxStaticText(this, wxID_ANY, text); };
    const int c = wxALIGN_CENTER_VERTICAL | wxALL;

    top->Add(radios_[0], 0, wxALL, 3);
    top->Add(radios_[1], 0, wxALL, 3);
    auto* ab = new wxFlexGridSizer(3);
    ab->Add(label(L"a"), 0, c, 2), ab->Add(edits_[0], 0, c, 2), ab->Add(statics_[3], 0, c, 2);
    ab->Add(label(L"b"), 0, c, 2), ab->Add(edits_[1], 0, c, 2), ab->Add(statics_[4], 0, c, 2);
    top->Add(ab, 0, wxLEFT, 20);
    top->Add(radios_[2], 0, wxALL, 3);
    auto* points = new wxFlexGridSizer(4);
    points->Add(label(L"")), points->Add(label(LoadText(57363))), points->Add(label(L"")),
        points->Add(label(LoadText(57364)));
    points->Add(label(L"")), points->Add(statics_[6], 0, c, 2), points->Add(label(L"")),
        points->Add(statics_[7], 0, c, 2);
    points->Add(label(LoadText(57365)), 0, c, 2), points->Add(edits_[2], 0, c, 2),
        points->Add(label(L"->"), 0, c, 2), points->Add(edits_[3], 0, c, 2);
    points->Add(label(LoadText(57366)), 0, c, 2), points->Add(edits_[4], 0, c, 2),
        points->Add(label(L"->"), 0, c, 2), points->Add(edits_[5], 0, c, 2);
    top->Add(points, 0, wxLEFT, 20);
    auto* preview = new wxStaticBoxSizer(wxVERTICAL, this, LoadText(57367));
    // These three labels were created as children of the dialog together with the others, so they
    // move into the preview box before its sizer takes them.
    for (int i = 0; i < 3; ++i) statics_[i]->Reparent(preview->GetStaticBox());
    for (int i = 0; i < 3; ++i) preview->Add(statics_[i], 0, wxALL, 2);
    top->Add(preview, 0, wxEXPAND | wxALL, 3);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    digits_ = NumberEdit(this, 548, 1);
    digits_->SetMinSize(wxSize(30, -1));
    unit_ = new wxTextCtrl(this, 550, wxEmptyString, wxDefaultPosition, wxSize(90, -1));
    row->Add(label(LoadText(57368)), 0, c, 2), row->Add(digits_, 0, c, 2);
    row->Add(SpinFor(this, 551, digits_, 1, 9), 0, c, 2), row->Add(label(LoadText(57369)), 0, c, 2);
    row->Add(label(LoadText(57370)), 0, c, 2), row->Add(unit_, 0, c, 2);
    top->Add(row);
    top->Add(OkRow(this, true), 0, wxEXPAND);
    SetSizer(top);

    // Readies the logic before any handler is bound and before the first Sync displays its state.
    logic_.Init();
    // Command events travel up from a control to its parent, so one handler on the dialog serves
    // all three radio buttons.
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& e) {
        logic_.OnRadio(e.GetId());
        Sync();
    });
    for (int i = 0; i < 6; ++i)
        edits_[i]->Bind(wxEVT_TEXT, [this, i](wxCommandEvent&) {
            if (syncing_) return;
            // The logic identifies the edit by control id, not by index: the second edit, i = 1,
            // arrives as kA + 1.
            logic_.OnEditChanged(DlgPopupScaleExprLogic::kA + i,
                                 edits_[i]->GetValue().ToStdWstring());
            Sync();
        });
    digits_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (syncing_) return;
        logic_.OnDigitsChanged(digits_->GetValue().ToStdWstring());
        Sync();
    });
    unit_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        if (syncing_) return;
        logic_.OnUnitChanged(unit_->GetValue().ToStdWstring());
        Sync();
    });
    Sync();
}

// Runs after every input because one change can affect many controls: which edits are enabled, the
// preview, the unit labels, the room for the unit and the OK button. Setting the radio buttons
// from code raises no event.
void DlgPopupScaleExpr::Sync() {
    syncing_ = true;
    radios_[0]->SetValue(logic_.radio == DlgPopupScaleExprLogic::kNone);
    radios_[1]->SetValue(logic_.radio == DlgPopupScaleExprLogic::kSlope);
    radios_[2]->SetValue(logic_.radio == DlgPopupScaleExprLogic::kPoints);
    for (int i = 0; i < 6; ++i) {
        SetIfDifferent(edits_[i], logic_.editText[i]);
        edits_[i]->Enable(logic_.editEnabled[i]);
    }
    SetIfDifferent(digits_, logic_.digitsText);
    // The limit belongs to the logic's state and is not a constant, so it is applied again on each
    // pass.
    unit_->SetMaxLength(static_cast<unsigned long>(logic_.unitMaxLength));
    if (unit_->GetValue().ToStdWstring() != logic_.unitText) {
        // The unit was cut to the room left: put the text back with the caret at its end.
        unit_->ChangeValue(logic_.unitText);
        unit_->SetInsertionPointEnd();
    }
    // The position in this table is the index into statics_, so both must keep the same order. A
    // null entry leaves its label as it is.
    const std::wstring* texts[8] = {&logic_.preview,        &logic_.sample1,        &logic_.sample2,
                                    &logic_.unitOfA,        &logic_.unitOfB,        nullptr,
                                    &logic_.inputUnitLabel, &logic_.outputUnitLabel};
    for (int i = 0; i < 8; ++i)
        if (texts[i]) statics_[i]->SetLabel(*texts[i]);
    // The warning colours both sample lines; the expression preview above them keeps its colour.
    wxColour colour = logic_.slopeWarning ? *wxRED : *wxBLACK;
    statics_[1]->SetForegroundColour(colour);
    statics_[2]->SetForegroundColour(colour);
    if (wxWindow* ok = FindWindow(wxID_OK)) ok->Enable(logic_.okEnabled);
    syncing_ = false;
}

bool DlgPopupScaleExpr::OnOK() {
    // Returning false keeps the popup open, so an expression the logic does not accept cannot be
    // taken over.
    if (!logic_.okEnabled) return false;
    logic_.OnOK();
    return true;
}

// ---- PC time (template 410)

DlgPopupPCTime::DlgPopupPCTime(wxWindow* parent, DlgPopupPCTimeLogic& logic)
    : DlgPopupMenu(410, parent), logic_(logic), timer_(this, DlgPopupPCTimeLogic::kTimerId) {
    // Must come first, because the pickers below start from the picked time that the logic holds
    // after Init.
    logic_.Init(SystemNow());
    auto* top = new wxBoxSizer(wxVERTICAL);
    pcTime_ =
        new wxRadioButton(this, 529, LoadText(57358), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    now_ = new wxStaticText(this, 536, L"pc time.");
    chosen_ = new wxRadioButton(this, 527, LoadText(57359));
    const LocalClock& p = logic_.picked;
    // wxDateTime counts months from 0 while LocalClock counts from 1, so March goes in as 2; OnOK
    // adds the 1 back.
    wxDateTime start(static_cast<wxDateTime::wxDateTime_t>(p.day),
                     static_cast<wxDateTime::Month>(p.month - 1), p.year,
                     static_cast<wxDateTime::wxDateTime_t>(p.hour),
                     static_cast<wxDateTime::wxDateTime_t>(p.minute),
                     static_cast<wxDateTime::wxDateTime_t>(p.second));
    date_ = new wxDatePickerCtrl(this, 514, start, wxDefaultPosition, wxDefaultSize,
                                 wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    time_ = new wxTimePickerCtrl(this, 515, start);
    top->Add(pcTime_, 0, wxALL, 3);
    top->Add(now_, 0, wxLEFT | wxBOTTOM, 20);
    top->Add(chosen_, 0, wxALL, 3);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(date_, 0, wxALL, 3);
    row->Add(time_, 0, wxALL, 3);
    top->Add(row, 0, wxLEFT, 17);
    top->Add(OkRow(this, false), 0, wxEXPAND);
    SetSizer(top);
    pcTime_->SetValue(true);
    // Shared by both buttons. It passes on whether the PC time is selected, whichever button
    // raised the event.
    auto radio = [this](wxCommandEvent&) {
        logic_.OnRadio(pcTime_->GetValue());
        Sync();
    };
    pcTime_->Bind(wxEVT_RADIOBUTTON, radio);
    chosen_->Bind(wxEVT_RADIOBUTTON, radio);
    // Refreshes only the running clock text; the enabled states change with the radio buttons and
    // are left to Sync.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        logic_.OnTimer(SystemNow());
        now_->SetLabel(logic_.pcTimeText);
    });
    timer_.Start(DlgPopupPCTimeLogic::kTimerMs);
    Sync();
}

DlgPopupPCTime::~DlgPopupPCTime() {
    timer_.Stop();
}

void DlgPopupPCTime::Sync() {
    now_->Enable(logic_.pcTimeEnabled);
    now_->SetLabel(logic_.pcTimeText);
    date_->Enable(logic_.pickersEnabled);
    time_->Enable(logic_.pickersEnabled);
}

bool DlgPopupPCTime::OnOK() {
    // Each picker returns a full date and time, but only the date part of the first and the time
    // part of the second are used.
    wxDateTime d = date_->GetValue(), t = time_->GetValue();
    logic_.picked = {d.GetYear(),   static_cast<int>(d.GetMonth()) + 1,
                     d.GetDay(),    t.GetHour(),
                     t.GetMinute(), t.GetSecond()};
    // Reads the clock again, so the logic gets the moment of OK and not that of opening.
    logic_.OnOK(SystemNow());
    return true;
}

// ---- The host

namespace {

// Not owned. Run reads it when it builds a window, so it has to be set, and the window still
// alive, when an item's button is clicked.
wxWindow* popupParent = nullptr;

// The window lives just for this call, and its outcome stays in the caller's logic object. The
// anchor must be set before DoModal, which places the window by it. True means closed with OK, not
// that a value changed.
template <class Dialog, class Logic>
bool Run(Logic& logic, const PopupAnchor& at) {
    Dialog dlg(popupParent, logic);
    dlg.anchorX = at.x;
    dlg.anchorY = at.y;
    dlg.alignment = at.alignment;
    return dlg.DoModal() == wxID_OK;
}

// Pairs each logic class with its window, so the grid items depend on the PopupHost interface and
// not on wxWidgets.
class WxPopupHost : public PopupHost {
  public:
    bool RunKVX832Display(DlgPopupKVX832DisplayLogic& p, const PopupAnchor& at) override {
        return Run<DlgPopupKVX832Display>(p, at);
    }
    bool RunKVX835Atmospheric(DlgPopupKVX835AtmosphericLogic& p, const PopupAnchor& at) override {
        return Run<DlgPopupKVX835Atmospheric>(p, at);
    }
    bool RunScaleExpr(DlgPopupScaleExprLogic& p, const PopupAnchor& at) override {
        return Run<DlgPopupScaleExpr>(p, at);
    }
    bool RunPCTime(DlgPopupPCTimeLogic& p, const PopupAnchor& at) override {
        return Run<DlgPopupPCTime>(p, at);
    }
};

}  // namespace

void InstallGridPopups() {
    // Static, so the pointer handed to SetPopupHost stays valid after this function returns. A
    // host installed earlier is kept, which also makes repeated calls harmless.
    static WxPopupHost host;
    if (!ThePopupHost()) SetPopupHost(&host);
}

void SetPopupParent(wxWindow* parent) {
    popupParent = parent;
}
