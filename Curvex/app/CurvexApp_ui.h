#pragma once
// The viewer's application: Japan time, the document type, the hand-over of a file to a running
// viewer, the file of the command line and the main frame.
#include <memory>

#include "nq/handover.h"
#include "nq/ui/app.h"

#include <wx/weakref.h>

#include "app/MainFrame_ui.h"

class CCurvexApp : public nq::ui::AppBase {
  public:
    // False ends the program: the file was handed to a running viewer, or could not be opened.
    bool OnInit() override;
    int OnExit() override;
    // One optional file argument, read in OnInit.
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    CMainFrame* Frame() const { return frame_; }
    // After OnInit has returned false: 0 when the file went to a running viewer, 1 when the
    // start's file could not be opened.
    int StartStatus() const { return startStatus_; }

  private:
    // Gone when the window is closed; a hand-over arriving after that is dropped.
    wxWeakRef<CMainFrame> frame_;
    std::unique_ptr<nq::handover::Listener> listener_;
    int startStatus_ = 0;
};

wxDECLARE_APP(CCurvexApp);
