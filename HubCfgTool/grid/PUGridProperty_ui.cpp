/*
 * Ties PUPGPBase items to a wxPropertyGrid: the item holds the value and the rules, and the
 * property here is its picture on the wx side. Init links the two and makes child properties for
 * sub-items, and Redraw copies the item's options, text, visibility and colours across.
 * DoGetEditorClass chooses among four editors. Typed text passes the item's filter while the
 * editor is open and reaches the item through StringToValue when it is committed. A text edit has
 * to be begun with BeginEdit before its control is built, and it ends when that control is
 * destroyed or a new one is made.
 */
#include "grid/PUGridProperty_ui.h"

#include <wx/button.h>
#include <wx/combo.h>
#include <wx/odcombo.h>
#include <wx/propgrid/propgrid.h>
#include <wx/renderer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <memory>

#include "grid/BalloonWindow_ui.h"
#include "grid/DlgPopups_ui.h"
#include "grid/PUPropertyGridCtrl_ui.h"

// Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
wxColour ToWxColour(ColorRef c) {
    return wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// owned_ is declared before item_, so it already holds the item when item_ reads the pointer from
// it.
PUGridProperty::PUGridProperty(std::unique_ptr<PUPGPBase> item)
    : owned_(std::move(item)), item_(owned_.get()) {
    Init();
}

// For sub-items. The bool only tells this constructor apart; owned_ stays empty because the parent
// item deletes the sub-item.
PUGridProperty::PUGridProperty(PUPGPBase* item, bool) : item_(item) {
    Init();
}

void PUGridProperty::Init() {
    if (item_->HasCheckBox()) ChangeFlag(wxPG_PROP_CUSTOMIMAGE, true);
    SetLabel(item_->GetName());
    // The grid finds properties by name and labels may repeat, so the name is built from the
    // item's address, which no other live item shares.
    SetName(wxString::Format("item%p", static_cast<void*>(item_)));
    SetHelpString(item_->GetDescription());
    item_->SetView(this);
    // Each child runs Init for its own sub-items, so the whole tree below the item is built here.
    for (const auto& sub : item_->SubItems()) AddPrivateChild(new PUGridProperty(sub.get(), true));
    if (item_->IsGroup()) ChangeFlag(wxPG_PROP_COMPOSED_VALUE, true);
    Redraw();
}

PUGridProperty::~PUGridProperty() {
    // The child properties point into this item's sub-items: they go first.
    Empty();
    // owned_ is released only after this body, so the item and its sub-items are still alive while
    // their views are cleared.
    item_->SetView(nullptr);
}

// Also runs from Init, when the property is not in a grid yet; GetGrid then gives null and the
// repaint is left out. Hiding does not recurse because each sub-item decides its own visibility.
void PUGridProperty::Redraw() {
    wxPGChoices choices;
    for (const auto& o : item_->GetOptions()) choices.Add(o);
    SetChoices(choices);
    m_value = wxVariant(wxString(item_->FormatProperty()));
    Hide(!item_->IsVisible(), wxPG_DONT_RECURSE);
    SyncCells();
    if (wxPropertyGrid* grid = GetGrid()) grid->RefreshProperty(this);
}

// Cell 0 is the name column and cell 1 the value column. The cells are created for this property,
// so the colours do not spread to others.
void PUGridProperty::SyncCells() {
    GetOrCreateCell(0).SetFgCol(ToWxColour(item_->NameColor()));
    GetOrCreateCell(1).SetFgCol(ToWxColour(item_->ValueColor()));
}

// wx has stored a value the item produced (StringToValue): the colours follow the item.
void PUGridProperty::OnSetValue() {
    SyncCells();
}

// The variant is ignored: the text comes from the item, and m_value is only a copy of it.
wxString PUGridProperty::ValueToString(wxVariant&, int argFlags) const {
    // The grid asks for the text of the open edit this way, more than once.
    if ((argFlags & wxPG_EDITABLE_VALUE) && edit_) return editText_;
    // A limit that is off shows no value, only its check box.
    if (item_->HasCheckBox() && !item_->IsChecked()) return wxString();
    return item_->FormatProperty();
}

wxSize PUGridProperty::OnMeasureImage(int) const {
    if (!item_->HasCheckBox()) return wxSize(0, 0);
    return wxPG_DEFAULT_IMAGE_SIZE;
}

void PUGridProperty::OnCustomPaint(wxDC& dc, const wxRect& rect, wxPGPaintData&) {
    if (!item_->HasCheckBox()) return;
    wxWindow* win = GetGrid();
    if (!win) return;
    int side = std::min(rect.width, rect.height);
    // A square as large as the area allows, centred vertically: in an area 12 wide and 16 high the
    // side is 12 and the box starts 2 pixels down.
    wxRect box(rect.x, rect.y + (rect.height - side) / 2, side, side);
    int flags = item_->IsChecked() ? static_cast<int>(wxCONTROL_CHECKED) : 0;
    if (!item_->IsEnabled()) flags |= wxCONTROL_DISABLED;
    wxRendererNative::Get().DrawCheckBox(win, dc, box, flags);
}

// The item takes the text here, before the grid stores the variant. The variant is then filled
// from the item again, so the grid holds the item's own formatting and not what was typed, even
// when nothing changed.
bool PUGridProperty::StringToValue(wxVariant& variant, const wxString& text, int) const {
    if (item_->readOnly) return false;
    bool changed = item_->OnUpdateValue(text.ToStdWstring());
    variant = wxString(item_->FormatProperty());
    return changed;
}

// A list choice arrives as an index and is turned into its label, so it takes the same path as
// typed text. With two options, 0 and 1 are accepted, while -1 and 2 are refused.
bool PUGridProperty::IntToValue(wxVariant& variant, int number, int flags) const {
    if (number < 0 || number >= static_cast<int>(m_choices.GetCount())) return false;
    return StringToValue(variant, m_choices.GetLabel(number), flags);
}

// The order of the tests matters. A button without options means a popup; with options, the item's
// edit permission decides between a combo that accepts typing and a plain list. Items without a
// button get the text editor.
const wxPGEditor* PUGridProperty::DoGetEditorClass() const {
    if (item_->HasButton() && item_->GetOptions().empty()) return PUGridButtonEditor::Get();
    if (item_->HasButton() && item_->IsAllowEdit()) return PUGridComboEditor::Get();
    if (item_->HasButton()) return PUGridChoiceEditor::Get();
    return PUGridTextEditor::Get();
}

// Null means the item refused the edit. CreateInPlaceEdit fills spec, so it has to run before spec
// is read for the starting text.
PUPGPBaseEdit* PUGridProperty::BeginEdit(InPlaceEditSpec& spec) {
    if (!item_->OnEdit()) return nullptr;
    edit_ = item_->CreateInPlaceEdit(spec);
    editText_ = spec.defaultFormat ? item_->FormatProperty() : spec.text;
    return edit_.get();
}

// The item is told only if an edit is open, so a second call does nothing. The edit object still
// exists while OnEndEdit runs.
void PUGridProperty::EndEdit() {
    if (edit_) item_->OnEndEdit();
    edit_.reset();
}

// The tip is remembered even when no balloon can be shown, so LastTip reports it for a control
// that is not on screen.
void PUGridProperty::ShowTip(wxWindow* ctrl, const BalloonTip& tip) {
    lastTip_ = tip;
    if (!ctrl || !ctrl->IsShownOnScreen()) return;
    BalloonWindow::ShowFor(ctrl, tip.title, tip.text, tip.icon);
}

// Registered once, on first use; the property grid's registry then owns the editor object.
const wxPGEditor* PUGridTextEditor::Get() {
    static wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new PUGridTextEditor);
    return editor;
}

wxPGWindowList PUGridTextEditor::CreateControls(wxPropertyGrid* grid, wxPGProperty* property,
                                                const wxPoint& pos, const wxSize& size) const {
    auto* prop = dynamic_cast<PUGridProperty*>(property);
    if (!prop) return wxPGTextCtrlEditor::CreateControls(grid, property, pos, size);
    // The previous control may not be destroyed yet, so its edit is closed here before a new one
    // replaces it.
    prop->EndEdit();
    PUPGPBase* item = prop->Item();
    InPlaceEditSpec spec;
    // Begun before the base class builds the control: ValueToString returns the edit's starting
    // text only while an edit is open.
    PUPGPBaseEdit* edit = prop->BeginEdit(spec);
    if (!edit) return wxPGWindowList(nullptr);
    wxPGWindowList list = wxPGTextCtrlEditor::CreateControls(grid, property, pos, size);
    if (auto* tc = dynamic_cast<wxTextCtrl*>(list.GetPrimary())) {
        // ChangeValue sends no text event, so the starting text does not run through the typing
        // filter.
        tc->ChangeValue(prop->EditText());
        if (spec.maxLength > 0) tc->SetMaxLength(static_cast<unsigned long>(spec.maxLength));
        if (!spec.unit.empty()) {
            // The unit beside the number, in the part of the cell the edit leaves.
            wxRect r = tc->GetRect();
            // With an edit 120 pixels wide and a share of 0.25, the unit gets 30 pixels and the
            // edit keeps 90.
            int unitWidth = static_cast<int>(r.width * item->EditUnitShare());
            tc->SetSize(r.x, r.y, r.width - unitWidth, r.height);
            auto* unit = new wxStaticText(tc->GetParent(), wxID_ANY, wxString(spec.unit),
                                          wxPoint(r.x + r.width - unitWidth, r.y),
                                          wxSize(unitWidth, r.height), wxST_NO_AUTORESIZE);
            unit->SetBackgroundColour(*wxWHITE);
            list.SetSecondary(unit);
            // The unit may depend on the number typed, so it is asked for again at each change.
            // Skip lets the event travel on to the grid and the filter in OnEvent.
            tc->Bind(wxEVT_TEXT, [item, tc, unit](wxCommandEvent& e) {
                unit->SetLabel(wxString(item->EditUnit(tc->GetValue().ToStdWstring())));
                e.Skip();
            });
        }
        // The arrow keys step the value as the item's spin control does.
        if (item->CreateSpinControl())
            tc->Bind(wxEVT_KEY_DOWN, [item, tc](wxKeyEvent& e) {
                // Other keys give 0 and pass through. A step that succeeds swallows the key, so
                // the grid does not also act on the arrow; a refused step leaves the key to the
                // default handling.
                int delta = e.GetKeyCode() == WXK_UP ? 1 : e.GetKeyCode() == WXK_DOWN ? -1 : 0;
                std::wstring next;
                if (delta && item->SpinStep(tc->GetValue().ToStdWstring(), delta, next)) {
                    tc->ChangeValue(next);
                    tc->SetInsertionPointEnd();
                    return;
                }
                e.Skip();
            });
        tc->SetEditable(!spec.readOnly);
        tc->SetBackgroundColour(*wxWHITE);
        tc->SetForegroundColour(ToWxColour(edit->TextColor()));
        if (spec.numbersOnly) tc->SetValidator(wxTextValidator(wxFILTER_DIGITS));
        // The edit offers no context menu, as the item's own edit never did.
        tc->Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
        // An old edit may go after the next one was made: only the current one ends the edit.
        prop->SetEditControl(tc);
        tc->Bind(wxEVT_DESTROY, [prop, tc](wxWindowDestroyEvent& e) {
            if (e.GetWindow() == tc && prop->EditControl() == tc) {
                prop->EndEdit();
                prop->SetEditControl(nullptr);
            }
            e.Skip();
        });
    }
    return list;
}

// Each change goes to the open in-place edit, which may ask for a tip, a replacement text or both.
// The replacement is set without a text event, so the filter does not call itself. The base editor
// gets the event afterwards and sees the filtered text.
bool PUGridTextEditor::OnEvent(wxPropertyGrid* grid, wxPGProperty* property, wxWindow* ctrl,
                               wxEvent& event) const {
    auto* prop = dynamic_cast<PUGridProperty*>(property);
    auto* tc = dynamic_cast<wxTextCtrl*>(ctrl);
    if (prop && tc && event.GetEventType() == wxEVT_TEXT && prop->CurrentEdit()) {
        EditChange change = prop->CurrentEdit()->OnChange(tc->GetValue().ToStdWstring());
        if (change.tip.show) prop->ShowTip(tc, change.tip);
        if (change.replace) {
            tc->ChangeValue(change.text);
            tc->SetInsertionPointEnd();
            tc->ShowPosition(tc->GetLastPosition());
        }
    }
    return wxPGTextCtrlEditor::OnEvent(grid, property, ctrl, event);
}

// While an edit is open, a refresh puts back the text the edit started with, not the item's
// current formatting.
void PUGridTextEditor::UpdateControl(wxPGProperty* property, wxWindow* ctrl) const {
    auto* prop = dynamic_cast<PUGridProperty*>(property);
    auto* tc = dynamic_cast<wxTextCtrl*>(ctrl);
    if (prop && tc && prop->CurrentEdit())
        tc->ChangeValue(prop->EditText());
    else
        wxPGTextCtrlEditor::UpdateControl(property, ctrl);
}

void PUGridTextEditor::SetControlStringValue(wxPGProperty* property, wxWindow* ctrl,
                                             const wxString& text) const {
    auto* prop = dynamic_cast<PUGridProperty*>(property);
    // The given text is dropped during an edit, since it may be formatted differently from the
    // editable text.
    if (prop && prop->CurrentEdit()) return UpdateControl(property, ctrl);
    wxPGTextCtrlEditor::SetControlStringValue(property, ctrl, text);
}

// Commits through StringToValue, so the item parses the text and decides whether it is a change. A
// read-only item reports no change.
bool PUGridTextEditor::GetValueFromControl(wxVariant& variant, wxPGProperty* property,
                                           wxWindow* ctrl) const {
    auto* prop = dynamic_cast<PUGridProperty*>(property);
    auto* tc = dynamic_cast<wxTextCtrl*>(ctrl);
    if (!prop || !tc) return wxPGTextCtrlEditor::GetValueFromControl(variant, property, ctrl);
    if (prop->Item()->readOnly) return false;
    return prop->StringToValue(variant, tc->GetValue(), 0);
}

const wxPGEditor* PUGridButtonEditor::Get() {
    static wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new PUGridButtonEditor);
    return editor;
}

// The text part cannot be typed into; the value changes only through the popup.
wxPGWindowList PUGridButtonEditor::CreateControls(wxPropertyGrid* grid, wxPGProperty* property,
                                                  const wxPoint& pos, const wxSize& size) const {
    wxPGWindowList list = wxPGTextCtrlAndButtonEditor::CreateControls(grid, property, pos, size);
    if (auto* tc = dynamic_cast<wxTextCtrl*>(list.GetPrimary())) tc->SetEditable(false);
    // The drop-down arrow of a combo box.
    if (auto* button = dynamic_cast<wxButton*>(list.GetSecondary())) button->SetLabel(L"\u25BC");
    return list;
}

bool PUGridButtonEditor::OnEvent(wxPropertyGrid* grid, wxPGProperty* property, wxWindow* ctrl,
                                 wxEvent& event) const {
    auto* prop = dynamic_cast<PUGridProperty*>(property);
    auto* button = dynamic_cast<wxButton*>(event.GetEventObject());
    if (!prop || !button || event.GetEventType() != wxEVT_BUTTON)
        return wxPGTextCtrlAndButtonEditor::OnEvent(grid, property, ctrl, event);
    InstallGridPopups();
    // The popup's top right corner one pixel below the right end of the button.
    wxRect r = button->GetScreenRect();
    // A button at (200, 50) measuring 20 by 18 gives the anchor point (220, 69).
    PopupAnchor anchor{r.x + r.width, r.y + r.height + 1, 2};
    // The popup runs its own loop, in which the item redraws itself and the grid rebuilds the
    // editor with this button: it runs once the button's click has been handled.
    auto* pu = dynamic_cast<PUPropertyGridCtrl*>(grid);
    PUPGPBase* item = prop->Item();
    if (!pu) return false;
    // The item is captured instead of the property, which is looked up when the call runs; if it
    // has left the grid by then, nothing opens.
    pu->CallAfter([pu, item, anchor] {
        PUGridProperty* current = pu->PropertyOf(item);
        if (!current) return;
        // The parent is set only for the duration of the click, so that popups opened by it belong
        // to this window.
        SetPopupParent(wxGetTopLevelParent(pu));
        bool changed = item->OnClickButton(anchor);
        SetPopupParent(nullptr);
        // Looked up again because the popup's loop may have removed the property in the meantime.
        current = pu->PropertyOf(item);
        if (!current) return;
        current->Redraw();
        if (!changed) return;
        // The dialog hears of the change as of any edit in the grid.
        wxPropertyGridEvent event(wxEVT_PG_CHANGED, pu->GetId());
        event.SetEventObject(pu);
        event.SetPropertyGrid(pu);
        event.SetProperty(current);
        pu->GetEventHandler()->ProcessEvent(event);
    });
    // Nothing has changed at this point; a change is reported later by the event sent from the
    // deferred call.
    return false;
}

namespace {

// The grid hides an editor before it destroys it. A combo destroyed with its list still open
// closes the list from its base destructor, where the list asks a combo that is no longer
// owner-drawn to measure its rows (a wx assertion); the list goes first.
void CloseListWhenHidden(wxComboCtrl* combo) {
    combo->Bind(wxEVT_SHOW, [combo](wxShowEvent& e) {
        if (!e.IsShown() && combo->IsPopupShown()) combo->Dismiss();
        e.Skip();
    });
}

}  // namespace

const wxPGEditor* PUGridChoiceEditor::Get() {
    static wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new PUGridChoiceEditor);
    return editor;
}

wxPGWindowList PUGridChoiceEditor::CreateControls(wxPropertyGrid* grid, wxPGProperty* property,
                                                  const wxPoint& pos, const wxSize& size) const {
    wxPGWindowList list = wxPGChoiceEditor::CreateControls(grid, property, pos, size);
    auto* prop = dynamic_cast<PUGridProperty*>(property);
    auto* combo = wxDynamicCast(list.GetPrimary(), wxOwnerDrawnComboBox);
    if (!prop || !combo) return list;
    // The typed buffer is shared by the copies of the handler bound to the combo and to its list,
    // so typing continues across opening the list.
    PUPGPBase* item = prop->Item();
    // What was typed since the edit opened or since the last key that is not a character.
    auto typed = std::make_shared<std::wstring>();
    auto onChar = [combo, item, typed](wxKeyEvent& e) {
        const wxChar c = e.GetUnicodeKey();
        // Shift alone does not count as a modifier here, so capitals are collected. Keys without a
        // character, such as the arrows, clear the buffer and keep their usual effect.
        if (e.HasModifiers() || c == WXK_NONE || (c != WXK_BACK && !wxIsprint(c))) {
            typed->clear();
            e.Skip();
            return;
        }
        if (c == WXK_BACK) {
            if (!typed->empty()) typed->pop_back();
        } else {
            typed->push_back(static_cast<wchar_t>(c));
        }
        const auto& options = item->GetOptions();
        // The whole buffer must equal an option. With "1" and "10", typing 1 selects the first and
        // a following 0 selects the second. With "ON" and "OFF", a lone O selects nothing, and the
        // key is still swallowed so that the combo's own completion stays out.
        auto it = std::find(options.begin(), options.end(), *typed);
        if (it == options.end()) return;
        const int at = static_cast<int>(it - options.begin());
        // Choosing the option already selected sends no event, and an index the combo does not
        // have is ignored.
        if (at >= static_cast<int>(combo->GetCount()) || at == combo->GetSelection()) return;
        combo->SetSelection(at);
        // The grid takes the choice as it takes one picked from the list.
        wxCommandEvent picked(wxEVT_COMBOBOX, combo->GetId());
        picked.SetEventObject(combo);
        picked.SetInt(at);
        // Queued instead of sent at once, so the key handler has returned before the grid acts on
        // the choice.
        combo->GetEventHandler()->AddPendingEvent(picked);
    };
    combo->Bind(wxEVT_CHAR, onChar);
    // The open list takes the keys itself; it is made when it first opens.
    auto listBound = std::make_shared<bool>(false);
    combo->Bind(wxEVT_COMBOBOX_DROPDOWN, [combo, onChar, listBound](wxCommandEvent& e) {
        wxComboPopup* popup = combo->GetPopupControl();
        // The list window is bound once; later openings find the flag set and add no further
        // handler.
        if (wxWindow* listWindow = popup ? popup->GetControl() : nullptr;
            listWindow && !*listBound) {
            listWindow->Bind(wxEVT_CHAR, onChar);
            *listBound = true;
        }
        e.Skip();
    });
    CloseListWhenHidden(combo);
    return list;
}

const wxPGEditor* PUGridComboEditor::Get() {
    static wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new PUGridComboEditor);
    return editor;
}

wxPGWindowList PUGridComboEditor::CreateControls(wxPropertyGrid* grid, wxPGProperty* property,
                                                 const wxPoint& pos, const wxSize& size) const {
    wxPGWindowList list = wxPGComboBoxEditor::CreateControls(grid, property, pos, size);
    if (auto* combo = wxDynamicCast(list.GetPrimary(), wxComboCtrl)) CloseListWhenHidden(combo);
    return list;
}

// This editor opens no in-place edit, so the typed text goes straight to the item's FilterInput.
// That call may rewrite the text and returns whether the combo has to show the result.
bool PUGridComboEditor::OnEvent(wxPropertyGrid* grid, wxPGProperty* property, wxWindow* ctrl,
                                wxEvent& event) const {
    auto* prop = dynamic_cast<PUGridProperty*>(property);
    auto* combo = dynamic_cast<wxComboCtrl*>(ctrl);
    if (prop && combo && event.GetEventType() == wxEVT_TEXT) {
        std::wstring text = combo->GetValue().ToStdWstring();
        BalloonTip tip;
        bool replace = prop->Item()->FilterInput(text, &tip);
        if (tip.show) prop->ShowTip(combo, tip);
        if (replace) {
            combo->ChangeValue(text);
            combo->SetInsertionPointEnd();
        }
    }
    return wxPGComboBoxEditor::OnEvent(grid, property, ctrl, event);
}
