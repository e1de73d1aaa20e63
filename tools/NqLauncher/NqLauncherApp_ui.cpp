#include "NqLauncherApp_ui.h"

#include <wx/cmdline.h>

#include "DesktopStarter_ui.h"
#include "NqLauncherDlg_ui.h"
#include "Startup.h"
#include "nq/paths.h"
#include "nq/resources.h"
#include "nq/ui/stocktexts.h"

wxIMPLEMENT_APP_NO_MAIN(CNqLauncherApp);

CNqLauncherApp::CNqLauncherApp(std::string programPath, std::unique_ptr<LaunchStarter> starter)
    : programPath_(programPath.empty() ? nq::paths::programPath() : std::move(programPath)),
      starter_(starter ? std::move(starter) : std::make_unique<DesktopStarter>()) {
    // As the program's resource instance, before any window: every text then comes from it.
    LoadResourceLibrary(programPath_);
}

CNqLauncherApp::~CNqLauncherApp() {
    nq::resources::unloadResourceLibrary();
}

void CNqLauncherApp::OnInitCmdLine(wxCmdLineParser& parser) {
    AppBase::OnInitCmdLine(parser);
    // The launcher reads no command line: whatever it is given must not stop it with a usage
    // message, so wx's own parser sees the program's name only.
    parser.SetCmdLine(wxString());
}

bool CNqLauncherApp::OnInit() {
    if (!AppBase::OnInit()) return false;
    nq::ui::useStockLanguage("ja");
    dialog_ = new CNqLauncherDlg(programPath_, *starter_);
    SetTopWindow(dialog_);
    dialog_->Show();
    return true;
}
