#pragma once
// Keeps a dialog up while a device operation runs from one of its handlers. wx ends a modal
// dialog as cancelled on a close request (the window manager's close box, Esc) even while the
// handler still pumps events: the dialog would vanish with the operation going on, and its own
// end (the result, the row it selects) would be lost. While a run is marked, both are refused;
// the operation's own cancel, where it has one, stays the way out. The window thread pumps
// only window events during a run, so a close request made then may be handled only after the
// run: once the dialog has posted its own end, a late request no longer changes its result.
#include <wx/dialog.h>

class KeepOpenWhileRunning {
  public:
    explicit KeepOpenWhileRunning(wxDialog& dialog);
    KeepOpenWhileRunning(const KeepOpenWhileRunning&) = delete;
    KeepOpenWhileRunning& operator=(const KeepOpenWhileRunning&) = delete;

    // Marks an operation as running for its lifetime.
    class Run {
      public:
        explicit Run(KeepOpenWhileRunning& keep) : keep_(keep) { ++keep_.runs_; }
        ~Run() { --keep_.runs_; }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

      private:
        KeepOpenWhileRunning& keep_;
    };

    bool Running() const { return runs_ > 0; }
    // The dialog has posted its own end (the operation's result): from now on a close request
    // cannot replace it.
    void Ending() { ending_ = true; }
    bool Refusing() const { return Running() || ending_; }

  private:
    int runs_ = 0;
    bool ending_ = false;
};
