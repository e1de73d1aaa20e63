#include "app/KVX844DCApp_ui.h"

#include "app/KVX844DCView_ui.h"
#include "app/MainFrame_ui.h"
#include "app/Startup.h"
#include "collector/CommLog.h"
#include "nq/paths.h"
#include "nq/pump.h"
#include "nq/resources.h"
#include "nq/ui/icons.h"
#include "nq/ui/stocktexts.h"
#include "text/LoadText.h"

wxIMPLEMENT_APP_NO_MAIN(CKVX844DCApp);

// The program's picture, desktop/icons/norvaq-collector.svg, compiled in.
const char* KVX844DCIcon();

CKVX844DCApp::CKVX844DCApp(std::string programDir)
    : programDir_(programDir.empty() ? nq::paths::programDir() : std::move(programDir)) {
    // As the program's resource instance: from here on every text comes from the library when
    // it is there. The profile's key is named from the program's own table all the same.
    LoadResourceLibrary(programDir_);
}

CKVX844DCApp::~CKVX844DCApp() {
    nq::resources::unloadResourceLibrary();
}

bool CKVX844DCApp::OnInit() {
    if (!AppBase::OnInit()) return false;
    nq::ui::useStockLanguage("ja");
    const InstanceNames names = SingleInstanceNames();
    if (!singleInstance_.claim(names.lockName, names.windowTitle)) {
        nq::pump::clearHook();
        return false;
    }
    CreateDataFolders();
    StartUpdater(programDir_);
    AppProfile();
    collector_ = std::make_unique<StComm>(collectorLibrary_, linkLibrary_, CommLogLines());

    frame_ = new CMainFrame;
    frame_->SetIcons(nq::ui::iconsFromSvg(KVX844DCIcon()));
    frame_->Show();
    frame_->SetTitle(kvx844dc::LoadText(1001));
    SetTopWindow(frame_);
    singleInstance_.answerRaiseRequests(frame_);
    return true;
}

CKVX844DCView* CKVX844DCApp::View() const {
    return frame_ ? frame_->View() : nullptr;
}

int CKVX844DCApp::OnExit() {
    collector_.reset();
    return AppBase::OnExit();
}
