#pragma once
// What the programs' help-window tests share: the program's book placed beside the test
// program, where a program finds its books, and the window of a book as it shows.
#include <gtest/gtest.h>
#include <wx/toplevel.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "nq/codepage.h"
#include "nq/paths.h"
#include "nq/ui/help.h"
#include "nq/ui/testing.h"
#include "nq/wait.h"
// After the suite's headers: Xlib's macros would spoil them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// Copies a built book (its help file name, as the program's table has it) into the program's
// folder (the test program's own by default) for the test's life.
class BookBesideProgram {
  public:
    explicit BookBesideProgram(const std::wstring& helpFileName,
                               const std::string& programDir = nq::paths::programDir())
        : helpFile_(nq::codepage::utf8ToWide(programDir) + L"/" + helpFileName),
          placed_(nq::codepage::wideToUtf8(nq::ui::helpBookFor(helpFile_))) {
        const std::string built =
            std::string(NQ_PROGRAM_DIR) + "/" + std::filesystem::path(placed_).filename().string();
        std::filesystem::copy_file(built, placed_,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    ~BookBesideProgram() {
        nq::ui::closeHelpWindows();
        std::error_code ignored;
        std::filesystem::remove(placed_, ignored);
    }
    BookBesideProgram(const BookBesideProgram&) = delete;
    BookBesideProgram& operator=(const BookBesideProgram&) = delete;

    // Moves the book away, as a user might.
    void Remove() { std::filesystem::remove(placed_); }
    const std::wstring& HelpFile() const { return helpFile_; }

    // The title of the page the book's window shows once it shows one.
    std::wstring ShownTitle() const {
        nq::ui::testing::pumpUntil([this] {
            wxTopLevelWindow* w = nq::ui::helpWindowOf(helpFile_);
            return w && w->IsShownOnScreen() && !nq::ui::shownHelpTitle(helpFile_).empty();
        });
        return nq::ui::shownHelpTitle(helpFile_);
    }
    // Puts the help window where it covers nothing a test clicks.
    void MoveAside() const {
        if (wxTopLevelWindow* w = nq::ui::helpWindowOf(helpFile_)) {
            w->SetSize(0, 500, 500, 400);
            nq::ui::testing::pumpUntil([w] { return w->GetScreenPosition().y >= 400; });
        }
    }

  private:
    std::wstring helpFile_;
    std::string placed_;
};

// Closes the message box (a dialog of this process with this title) as soon as it shows, as its
// reader would: the window thread sits in the box's modal loop meanwhile. The window manager's
// list of clients is read, since a managed window is no child of the root.
class MessageBoxWatcher {
  public:
    explicit MessageBoxWatcher(std::string title)
        : thread_([this, title] {
              Display* d = XOpenDisplay(nullptr);
              if (d)
                  nq::waitUntil(
                      [&] {
                          for (Window w :
                               Longs(d, DefaultRootWindow(d), "_NET_CLIENT_LIST", XA_WINDOW))
                              if (IsOurDialog(d, w, title)) {
                                  found_ = true;
                                  Close(d, w);
                                  break;
                              }
                          return found_.load();
                      },
                      std::chrono::seconds(20), std::chrono::milliseconds(20));
              if (d) XCloseDisplay(d);
              if (!found_) {
                  std::fprintf(stderr, "no message box titled %s\n", title.c_str());
                  std::_Exit(1);  // the modal loop would wait for ever
              }
          }) {}
    ~MessageBoxWatcher() {
        if (thread_.joinable()) thread_.join();
    }
    bool Found() {
        if (thread_.joinable()) thread_.join();
        return found_;
    }

  private:
    static std::vector<unsigned long> Longs(Display* d, Window w, const char* name, Atom type) {
        Atom actual = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> out;
        if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, type, &actual,
                               &format, &n, &after, &data) == Success &&
            data && format == 32) {
            auto* values = reinterpret_cast<unsigned long*>(data);
            out.assign(values, values + n);
        }
        if (data) XFree(data);
        return out;
    }
    static bool IsOurDialog(Display* d, Window w, const std::string& title) {
        const auto pid = Longs(d, w, "_NET_WM_PID", XA_CARDINAL);
        if (pid.size() != 1 || static_cast<long>(pid[0]) != ::getpid()) return false;
        const auto types = Longs(d, w, "_NET_WM_WINDOW_TYPE", XA_ATOM);
        const unsigned long dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        if (types.empty() || types[0] != dialog) return false;
        Atom actual = 0;
        int format = 0;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        std::string name;
        if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                               XInternAtom(d, "UTF8_STRING", False), &actual, &format, &n, &after,
                               &data) == Success &&
            data)
            name.assign(reinterpret_cast<char*>(data), n);
        if (data) XFree(data);
        return name == title;
    }
    static void Close(Display* d, Window w) {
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

    std::atomic<bool> found_{false};
    std::thread thread_;
};
