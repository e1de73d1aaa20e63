#pragma once
// What the unit-dialog tests driven by real clicks and keys (the X test extension) share beside
// the user's walk (UserWalk.h): the open dialog, a walk's way out, and the dialog's items by
// their data.
#include <wx/app.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "dialogs/DlgRemoteSettings_ui.h"
#include "grid/DlgPopupMenu_ui.h"
#include "grid/PUPGPBase.h"
#include "tests/gui/UserWalk.h"

// The unit dialog open in its modal loop, if any.
inline DlgRemoteSettingsWnd* OpenUnitDialog() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<DlgRemoteSettingsWnd*>(w); d && d->IsModal()) return d;
    return nullptr;
}

// A walk's way out when its time is up: close what is open so that the test reports instead
// of hanging.
inline void CloseUnitDialogAndPopup() {
    if (DlgPopupMenu* popup = DlgPopupMenu::OpenPopup()) popup->EndPopup(wxID_CANCEL);
    if (auto* dialog = OpenUnitDialog()) dialog->EndModal(wxID_CANCEL);
}

template <class T>
T* PopupControl(int id) {
    DlgPopupMenu* popup = DlgPopupMenu::OpenPopup();
    return popup && popup->IsRunning() && popup->IsShownOnScreen()
               ? dynamic_cast<T*>(popup->FindWindow(id))
               : nullptr;
}

inline PUPGPBase* ItemOf(DlgRemoteSettingsWnd* dialog, std::uintptr_t data) {
    for (PUPGPBase* item : dialog->TopLevelItems())
        if (item->GetData() == data) return item;
    return nullptr;
}
