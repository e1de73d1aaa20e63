#pragma once
// What a window test does as a user: steps taken one after another from the event loop (the
// loops of modal dialogs and popups included), each once its condition holds, the whole walk
// within a deadline; real clicks and keys through the X test extension; the close request a
// window manager sends.
#include <X11/Xatom.h>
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

namespace xwindow {

inline std::string Utf8Property(Display* d, Window w, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False,
                           XInternAtom(d, "UTF8_STRING", False), &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 8) out.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return out;
}

inline long Pid(Display* d, Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        data) {
        if (format == 32 && count == 1) pid = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return pid;
}

// This process's window with that title, at any depth (a window manager puts its frame
// between the root and the window).
inline Window Find(Display* d, Window at, const std::string& title) {
    if (Pid(d, at) == static_cast<long>(getpid()) && Utf8Property(d, at, "_NET_WM_NAME") == title)
        return at;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (!XQueryTree(d, at, &root, &parent, &children, &n)) return 0;
    for (unsigned int i = 0; i < n && !found; ++i) found = Find(d, children[i], title);
    if (children) XFree(children);
    return found;
}

}  // namespace xwindow

// What a window manager sends when the user clicks the close box of this process's window
// with that title; false when there is no such window. Safe on any thread: it talks to the X
// server over a connection of its own.
inline bool SendCloseRequest(const std::string& title) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const Window w = xwindow::Find(d, DefaultRootWindow(d), title);
    if (w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
        XFlush(d);
    }
    XCloseDisplay(d);
    return w != 0;
}

// Whether this process's window with that title is mapped and viewable; any thread.
inline bool IsOnScreen(const std::string& title) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    const Window w = xwindow::Find(d, DefaultRootWindow(d), title);
    XWindowAttributes a{};
    const bool shown = w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
    XCloseDisplay(d);
    return shown;
}
