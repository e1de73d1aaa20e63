#pragma once
// A click as a control's handler sees it, for the window tests that drive a window without the
// X server's input: the control's command event, with the state the click leaves it in
// (a choice's selection, a check box's or radio button's 1).
#include <wx/event.h>
#include <wx/window.h>

namespace xtest {

inline void Click(wxWindow* control, wxEventType type = wxEVT_BUTTON, int value = 0) {
    wxCommandEvent e(type, control->GetId());
    e.SetEventObject(control);
    e.SetInt(value);
    control->GetEventHandler()->ProcessEvent(e);
}

}  // namespace xtest
