#pragma once
// What a window test does as a user: steps taken one after another from the event loop (the
// loops of modal dialogs and popups included), each once its condition holds, the whole walk
// within a deadline; real clicks and keys through the X test extension; the close request a
// window manager sends.
#include <X11/Xlib.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "nq/uitest/XWindows.h"

class Walk : public wxTimer {
  public:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // onTimeout closes what is open, so that the test reports instead of hanging.
    explicit Walk(std::vector<Step> steps, std::function<void()> onTimeout = {})
        : steps_(std::move(steps)), onTimeout_(std::move(onTimeout)) {}
    void Notify() override {
        if (done() || acting_) return;
        if (std::chrono::steady_clock::now() > deadline_) {
            if (onTimeout_) onTimeout_();
            return;
        }
        if (!steps_[next_].ready()) return;
        acting_ = true;
        steps_[next_++].act();
        acting_ = false;
    }
    void Begin() {
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        Start(30);
    }
    bool done() const { return next_ == steps_.size(); }
    std::size_t reached() const { return next_; }

  private:
    std::vector<Step> steps_;
    std::function<void()> onTimeout_;
    std::size_t next_ = 0;
    bool acting_ = false;
    std::chrono::steady_clock::time_point deadline_;
};

// A real click in the middle of a window.
inline void Press(wxWindow* w) {
    wxUIActionSimulator input;
    input.MouseMove(w->GetScreenRect().GetPosition() + w->GetSize() / 2);
    wxTheApp->Yield(true);
    input.MouseClick();
}

// This process's window with that title, at any depth (a window manager puts its frame
// between the root and the window).
inline Window FindOwnWindow(const xtest::Connection& x, Window at, const std::string& title) {
    if (x.Pid(at) == static_cast<long>(getpid()) && x.Title(at) == title) return at;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (!XQueryTree(x.get(), at, &root, &parent, &children, &n)) return 0;
    for (unsigned int i = 0; i < n && !found; ++i) found = FindOwnWindow(x, children[i], title);
    if (children) XFree(children);
    return found;
}

// What a window manager sends when the user clicks the close box of this process's window
// with that title; false when there is no such window. Safe on any thread: it talks to the X
// server over a connection of its own.
inline bool SendCloseRequest(const std::string& title) {
    xtest::Connection x;
    if (!x) return false;
    const Window w = FindOwnWindow(x, DefaultRootWindow(x.get()), title);
    if (w) x.Close(w);
    return w != 0;
}

// Whether this process's window with that title is mapped and viewable; any thread.
inline bool IsOnScreen(const std::string& title) {
    xtest::Connection x;
    if (!x) return false;
    const Window w = FindOwnWindow(x, DefaultRootWindow(x.get()), title);
    XWindowAttributes a{};
    return w && XGetWindowAttributes(x.get(), w, &a) && a.map_state == IsViewable;
}
