#pragma once
// Watches the key presses of every control of one window, as the window's own message filter
// would, and runs onChord when C and U are held together.
#include <wx/eventfilter.h>

#include <functional>

#include "settings/KeyChord.h"

class wxWindow;

class KeyChordWatch : public wxEventFilter {
  public:
    KeyChordWatch(wxWindow* window, std::function<void()> onChord);
    ~KeyChordWatch() override;
    KeyChordWatch(const KeyChordWatch&) = delete;
    KeyChordWatch& operator=(const KeyChordWatch&) = delete;

    int FilterEvent(wxEvent& event) override;

  private:
    wxWindow* window_;
    std::function<void()> onChord_;
    KeyChord chord_;
};
