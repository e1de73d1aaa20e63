#include "grid/KeepOpenWhileRunning_ui.h"

KeepOpenWhileRunning::KeepOpenWhileRunning(wxDialog& dialog) {
    // Bound after the dialog's own handlers, so these see the request first.
    dialog.Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        if (Refusing() && e.CanVeto()) {
            e.Veto();
            return;
        }
        e.Skip();
    });
    dialog.Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (Refusing() && e.GetKeyCode() == WXK_ESCAPE) return;
        e.Skip();
    });
}
