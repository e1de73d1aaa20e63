#pragma once
// What the X server shows, for the window tests: top-level windows by title and kind, their
// stacking order, and closing one as a window manager would. Each user opens its own
// connection, so that a watcher thread can look while the window thread sits in a modal loop.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "nq/wait.h"

namespace xtest {

class Connection {
  public:
    Connection() : display_(XOpenDisplay(nullptr)) {
        // Other tests' windows come and go between a query and the next look at them; Xlib's
        // own handler would end the process over such a window.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Connection() {
        if (display_) XCloseDisplay(display_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* get() const { return display_; }
    explicit operator bool() const { return display_ != nullptr; }

    // The title as the window carries it for a window manager (UTF-8).
    std::string Title(Window w) const {
        std::string title = Property(w, "_NET_WM_NAME", "UTF8_STRING");
        if (!title.empty()) return title;
        char* name = nullptr;
        if (XFetchName(display_, w, &name) && name) {
            title = name;
            XFree(name);
        }
        return title;
    }

    bool IsDialog(Window w) const {
        const Atom dialog = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        const auto types = Longs(w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
        return std::find(types.begin(), types.end(), static_cast<long>(dialog)) != types.end();
    }

    // The root's mapped children, bottom to top.
    std::vector<Window> Stack() const {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        std::vector<Window> out;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &n))
            return out;
        for (unsigned int i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable)
                out.push_back(children[i]);
        }
        if (children) XFree(children);
        return out;
    }

    // The process that made the window (_NET_WM_PID), 0 when it does not say.
    long Pid(Window w) const {
        const auto pid = Longs(w, "_NET_WM_PID", XA_CARDINAL);
        return pid.size() == 1 ? pid[0] : 0;
    }

    // Waits for a mapped top-level window of process pid with this title (a dialog, or not),
    // other than those in `before` (a dialog just closed may still be mapped for a moment).
    // Tests share one X server, so a window is only ever taken from its own process.
    std::optional<Window> WaitFor(long pid, const std::string& title, bool dialog,
                                  const std::vector<Window>& before = {},
                                  std::chrono::seconds timeout = std::chrono::seconds(60)) const {
        std::optional<Window> found;
        nq::waitUntil(
            [&] {
                for (Window w : Stack())
                    if (std::find(before.begin(), before.end(), w) == before.end() &&
                        Pid(w) == pid && Title(w) == title && IsDialog(w) == dialog) {
                        found = w;
                        return true;
                    }
                return false;
            },
            timeout, std::chrono::milliseconds(20));
        return found;
    }

    // Whether window a is stacked above window b, both mapped, in one look at the stack:
    // other tests' windows come and go between two looks.
    bool StackedAbove(Window a, Window b) const {
        const auto stack = Stack();
        const auto ia = std::find(stack.begin(), stack.end(), a);
        const auto ib = std::find(stack.begin(), stack.end(), b);
        return ia != stack.end() && ib != stack.end() && ia > ib;
    }

    // What a window manager sends when the user closes the window.
    void Close(Window w) const {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, w, False, NoEventMask, &e);
        XFlush(display_);
    }

    // A plain window of the test's own, mapped on top of everything.
    Window CreateOnTop() const {
        const Window w =
            XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 300, 200, 0, 0, 0);
        XMapRaised(display_, w);
        XSync(display_, False);
        return w;
    }

  private:
    // A property's items as Xlib hands them out: bytes for format 8, longs for format 32.
    template <typename Item>
    std::vector<Item> Items(Window w, const char* name, Atom type) const {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<Item> out;
        if (XGetWindowProperty(display_, w, XInternAtom(display_, name, False), 0, 1024, False,
                               type, &actual, &format, &count, &after, &data) == Success &&
            data) {
            if (format == (sizeof(Item) == 1 ? 8 : 32)) {
                const auto* items = reinterpret_cast<const Item*>(data);
                out.assign(items, items + count);
            }
            XFree(data);
        }
        return out;
    }
    std::vector<long> Longs(Window w, const char* name, Atom type) const {
        return Items<long>(w, name, type);
    }
    std::string Property(Window w, const char* name, const char* typeName) const {
        const auto bytes = Items<char>(w, name, XInternAtom(display_, typeName, False));
        return std::string(bytes.begin(), bytes.end());
    }

    Display* display_;
};

// Runs while the window thread sits in a modal loop: finds the dialog with this title, notes
// it and closes it as a window manager would. A dialog that never shows ends the test run.
class DialogWatcher {
  public:
    explicit DialogWatcher(std::string title)
        : before_(xtest::Connection().Stack()), thread_([this, title] {
              xtest::Connection x;
              const auto w = x ? x.WaitFor(::getpid(), title, true, before_) : std::nullopt;
              if (!w) {
                  std::fprintf(stderr, "no dialog titled %s\n", title.c_str());
                  std::_Exit(1);  // the modal loop would wait for ever
              }
              found_ = true;
              x.Close(*w);
          }) {}
    ~DialogWatcher() {
        if (thread_.joinable()) thread_.join();
    }
    bool Found() {
        thread_.join();
        return found_;
    }

  private:
    const std::vector<Window> before_;  // what was there before the dialog
    std::atomic<bool> found_{false};
    std::thread thread_;
};

}  // namespace xtest
