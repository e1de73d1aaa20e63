#pragma once
// The warning balloon an in-place edit shows after a keystroke was refused: a title with its
// icon and a text, under the edit, in the colours of a tooltip that stay readable on every
// theme. It never takes the focus or a key: the user types on while it shows. One balloon at a
// time; it goes after a while, or when its edit goes or loses the focus.
#include <wx/popupwin.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <string>

class BalloonWindow : public wxPopupWindow {
  public:
    // Shows the balloon for ctrl (icon 3 error, 2 warning, else information), replacing the one
    // shown before.
    static void ShowFor(wxWindow* ctrl, const std::wstring& title, const std::wstring& text,
                        int icon);
    // The balloon shown now, if any.
    static BalloonWindow* Current();
    static void HideCurrent();

    // Its colours: dark text on a light background.
    static wxColour Background();
    static wxColour Foreground();

  private:
    BalloonWindow(wxWindow* ctrl, const std::wstring& title, const std::wstring& text, int icon);
    void Dismiss();
    void OnEditFocusLost(wxFocusEvent& e);
    void OnEditDestroyed(wxWindowDestroyEvent& e);

    wxWeakRef<wxWindow> ctrl_;
    wxTimer timer_;
    bool dismissed_ = false;
};
