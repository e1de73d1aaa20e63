/*
 * Feeds the key events of one top-level window into a KeyChord by way of an application-wide
 * wxWidgets event filter.
 */
#include "settings/KeyChord_ui.h"

#include <wx/evtloop.h>
#include <wx/window.h>

KeyChordWatch::KeyChordWatch(wxWindow* window, std::function<void()> onChord)
    : window_(window), onChord_(std::move(onChord)) {
    wxEvtHandler::AddFilter(this);
}

KeyChordWatch::~KeyChordWatch() {
    // wxWidgets keeps only the bare pointer, so the filter must be taken out before this object
    // goes.
    wxEvtHandler::RemoveFilter(this);
}

int KeyChordWatch::FilterEvent(wxEvent& event) {
    const wxEventType type = event.GetEventType();
    if (type != wxEVT_KEY_DOWN && type != wxEVT_KEY_UP) return Event_Skip;
    auto* target = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!target || wxGetTopLevelParent(target) != window_) return Event_Skip;
    const int key = static_cast<wxKeyEvent&>(event).GetKeyCode();
    if (type == wxEVT_KEY_UP)
        chord_.Release(key);
    else if (chord_.Press(key) && onChord_)
        onChord_();
    // Every event is passed on, so typing C or U in a field still works.
    return Event_Skip;
}
