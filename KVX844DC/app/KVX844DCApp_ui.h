#pragma once
// The collector manager's application: its resource library, the once-per-desktop start, its
// data folders, the background update check, its profile and its main window.
#include <memory>
#include <string>

#include "app/MainFrame_ui.h"
#include "collector/CollectorLibrary.h"
#include "collector/Kvx83cCollector.h"
#include "collector/StComm.h"
#include "helpers/AppFlags.h"
#include "nq/ui/app.h"

class CKVX844DCView;

class CKVX844DCApp : public nq::ui::AppBase {
  public:
    // The program's folder, where the resource library and the update checker lie: the folder
    // of the program file unless given.
    explicit CKVX844DCApp(std::string programDir = {});
    ~CKVX844DCApp() override;

    // False ends the program: a second start (after asking the first to come to the front).
    bool OnInit() override;
    // Joins the collector workers before the windows go.
    int OnExit() override;

    const std::string& ProgramDir() const { return programDir_; }
    // The main window while it exists.
    CMainFrame* Frame() const { return frame_.get(); }
    // Its view; the frame's commands reach the view through here.
    CKVX844DCView* View() const;
    // Every exchange with the collector, from the window thread.
    StComm& Collector() { return *collector_; }

    // How the frame's close and the long collector operations cooperate.
    AppFlags flags;

  private:
    std::string programDir_;
    wxWeakRef<CMainFrame> frame_;
    Kvx83cCollector collectorLibrary_;
    NqKVX844Link linkLibrary_;
    std::unique_ptr<StComm> collector_;
};

wxDECLARE_APP(CKVX844DCApp);
