#pragma once
// The update checker's application: its resource library, the start argument, the control
// file, the once-per-desktop rule and the modal main window. The program ends when the main
// window closes, or at once when the start-up refuses to go on.
#include <memory>
#include <string>

#include "nq/instance.h"
#include "nq/ui/app.h"

class CNqUpdateToolApp : public nq::ui::AppBase {
  public:
    // commandLine: the program's arguments joined by blanks. programDir: where the control
    // file and the resource library lie; the program's own folder unless given.
    explicit CNqUpdateToolApp(std::wstring commandLine = {}, std::string programDir = {});
    ~CNqUpdateToolApp() override;

    // Runs the start-up and the main window; always false, so that the program then ends.
    bool OnInit() override;
    // The start argument is the program's own business; wx parses nothing of it.
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    const std::string& ProgramDir() const { return programDir_; }

  private:
    // False: the start-up ends the program (a message may have been shown).
    bool StartUp();

    std::wstring commandLine_;
    std::string programDir_;
    std::unique_ptr<nq::instance::Lock> instanceLock_;
};

wxDECLARE_APP(CNqUpdateToolApp);
