#pragma once
// The application base of every windowed program. It installs the pump hook on the window
// thread, so that the device libraries' waits keep the windows alive as the Windows message loops
// did. SingleInstance gives the once-per-desktop start: the first instance holds the lock and
// answers raise requests for its main window; a second start asks the first to come to the front
// and ends.
#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <memory>
#include <string>

#include "nq/instance.h"

namespace nq::ui {

class SingleInstance {
  public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another instance holds `lockName`: the first has then been asked to raise its
    // window titled `windowTitle`, if it has one yet, and this program should end. A runtime
    // folder that cannot be used lets the program start.
    bool claim(const std::string& lockName, const std::string& windowTitle);

    // Once the main window exists: a raise request restores it when minimised and brings it to
    // the front, on the window thread.
    void answerRaiseRequests(wxTopLevelWindow* window);

  private:
    std::unique_ptr<instance::Lock> lock_;
    std::unique_ptr<instance::RaiseListener> listener_;
    std::string windowTitle_;
    wxWeakRef<wxTopLevelWindow> window_;
};

class AppBase : public wxApp {
  public:
    bool OnInit() override;
    int OnExit() override;

    // An exception out of a window handler (wx calls this inside its catch): its type and
    // what() go to the diagnostic log and to a message box on the window thread, and the
    // program goes on with its windows as they are, so that what the user has open can still
    // be saved. The action that threw is not finished; the box says so. True: the loop goes on.
    bool OnExceptionInMainLoop() override;
    // One that got past the loop all the same: said in the diagnostic log.
    void OnUnhandledException() override;

  protected:
    SingleInstance singleInstance_;
};

// The pump hook alone, for programs and tests that have their own wxApp.
void installPumpHook();

// Brings a top-level window to the front, restored when it was minimised.
void raiseWindow(wxTopLevelWindow* window);

// Gives a top-level window a window group of its own, so that a modal dialog running elsewhere
// in the program leaves it usable (GTK's modal grab holds every window of the dialog's group).
void ownWindowGroup(wxWindow* window);

}  // namespace nq::ui
