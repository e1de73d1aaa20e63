#pragma once
// The settings utility's application: its resource library, the once-per-desktop start, the
// dialog font, the help object, the registration limits and the data folder; then the wait for
// the collector and the main dialog, after which the program ends.
#include <wx/font.h>

#include <memory>
#include <string>

#include "app/AppHelp844DC.h"
#include "app/AppStartup.h"
#include "nq/instance.h"
#include "nq/ui/app.h"

class PrmBase;

class CHubCfgTool844DCJPApp : public nq::ui::AppBase {
  public:
    // programPath: where the resource library and the help book lie beside; the running
    // program's file unless given.
    explicit CHubCfgTool844DCJPApp(std::string programPath = {});
    ~CHubCfgTool844DCJPApp() override;

    // Start-up, the wait for the collector and the modal main dialog; always false, so that the
    // program ends once the main dialog has closed (or at once on a second start).
    bool OnInit() override;

    // The font every dialog and page of the program uses: the desktop's, one pixel larger.
    const wxFont& DialogFont() const { return dialogFont_; }
    const std::shared_ptr<AppHelp844DC_JP>& Help() const { return help_; }
    bool ResourceLibraryLoaded() const { return resourceLoaded_; }

  private:
    // Once per desktop: false when another instance runs (it was asked to come to the front).
    bool ClaimSingleInstance();
    void PrepareProcess();
    void RunMainDialog(const std::shared_ptr<PrmBase>& prmBase, bool noCollector);

    std::string programPath_;
    bool resourceLoaded_ = false;
    std::unique_ptr<nq::instance::Lock> singleInstanceLock_;
    std::unique_ptr<nq::instance::RaiseListener> raiseListener_;
    wxFont dialogFont_;
    std::shared_ptr<AppHelp844DC_JP> help_;
};

wxDECLARE_APP(CHubCfgTool844DCJPApp);

// A raise request of a second start: the window titled exactly as the program (the wait or the
// tools-only main dialog), else the main dialog, comes to the front.
void RaiseHubCfgToolWindow(const std::wstring& title);
