#pragma once
// The graph control's window: replays the logic's paint on its device context with the
// control's bitmaps, forwards the mouse through the pre-translation first (as messages reach a
// control's PreTranslateMessage before its handlers) and runs the arrow timer.
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <map>

#include "GraphTypes.h"

namespace plotctl {

class CGraph1Ctrl;

class Graph1Wnd : public wxWindow {
  public:
    Graph1Wnd(CGraph1Ctrl& ctrl, wxWindow* parent, wxWindowID id, const wxPoint& pos,
              const wxSize& size);
    ~Graph1Wnd() override;

    void Draw(wxDC& dc);
    void Replay(wxDC& dc, const Drawing& d);
    void StartTimer(int ms) { timer_.Start(ms); }
    void StopTimer() { timer_.Stop(); }
    bool TimerRunning() const { return timer_.IsRunning(); }
    void Capture(bool on);
    // Runs the pre-translation of a key-down message once the current message is handled.
    void PostKeyDown();
    void Detach();

  private:
    void OnPaint(wxPaintEvent&);
    void OnMouse(wxMouseEvent& e);
    void OnCaptureLost(wxMouseCaptureLostEvent&);
    void OnTimer(wxTimerEvent&);

    CGraph1Ctrl* ctrl_;
    wxTimer timer_;
    std::map<int, wxBitmap> bitmaps_;
};

}  // namespace plotctl
