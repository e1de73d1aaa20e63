#include "main/HubCfgToolApp_ui.h"

#include <wx/settings.h>
#include <wx/toplevel.h>

#include <system_error>

#include "app/HelpViewer_ui.h"
#include "app/MessageHelpers.h"
#include "dialogs/DlgRemoteSettings_ui.h"
#include "dialogs/DlgSignalTest_ui.h"
#include "dialogs/WaitForDataCollector.h"
#include "dialogs/WaitUnitDlg_ui.h"
#include "grid/DlgProperty_ui.h"
#include "main/DlgKVX844DC_ui.h"
#include "main/DlgMessage844DC_ui.h"
#include "nq/codepage.h"
#include "nq/log.h"
#include "nq/pump.h"
#include "nq/resources.h"
#include "nq/ui/stocktexts.h"
#include "pages/DlgRecStart844DC_ui.h"
#include "pages/PageTools844DC_ui.h"
#include "params/PrmBase.h"
#include "text/LoadText.h"

wxIMPLEMENT_APP_NO_MAIN(CHubCfgTool844DCJPApp);

void RaiseHubCfgToolWindow(const std::wstring& title) {
    wxTopLevelWindow* target = nullptr;
    for (wxWindow* w : wxTopLevelWindows) {
        auto* top = wxDynamicCast(w, wxTopLevelWindow);
        if (!top || !top->IsShown()) continue;
        if (top->GetTitle().ToStdWstring() == title) {
            target = top;
            break;
        }
        if (!target && wxDynamicCast(top, DlgKVX844DC)) target = top;
    }
    nq::ui::raiseWindow(target);
}

CHubCfgTool844DCJPApp::CHubCfgTool844DCJPApp(std::string programPath)
    : programPath_(programPath.empty() ? GetModulePath() : std::move(programPath)) {
    // The program's resource instance: from here on every text comes from the library when it
    // is there; a missing one is an ordinary case and reported nowhere.
    resourceLoaded_ = LoadAppResourceLibrary(programPath_);
}

CHubCfgTool844DCJPApp::~CHubCfgTool844DCJPApp() {
    raiseListener_.reset();
    SetAppHelp(nullptr);
    help_.reset();
    if (resourceLoaded_) nq::resources::unloadResourceLibrary();
}

bool CHubCfgTool844DCJPApp::ClaimSingleInstance() {
    const std::string title = nq::codepage::wideToUtf8(GetAppTitle());
    try {
        singleInstanceLock_ = nq::instance::Lock::acquire(title);
    } catch (const std::system_error& e) {
        // Without a usable runtime folder the program still starts.
        nq::log::write(nq::log::Level::Warning, "HubCfgTool", "single-instance lock: %s", e.what());
        return true;
    }
    if (!singleInstanceLock_) {
        nq::instance::requestRaise(title);
        return false;
    }
    try {
        // The wait window and the main dialog come and go while the program runs; the request
        // is answered by whichever window is up, on the window thread.
        raiseListener_ = std::make_unique<nq::instance::RaiseListener>(title, [] {
            if (wxTheApp) wxTheApp->CallAfter([] { RaiseHubCfgToolWindow(GetAppTitle()); });
        });
    } catch (const std::system_error& e) {
        nq::log::write(nq::log::Level::Warning, "HubCfgTool", "raise listener: %s", e.what());
    }
    return true;
}

void CHubCfgTool844DCJPApp::PrepareProcess() {
    dialogFont_ = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // One pixel taller than the desktop's font, as the program's dialogs were laid out for.
    dialogFont_.SetPixelSize(wxSize(0, dialogFont_.GetPixelSize().y + 1));
    SetAppDialogFont(dialogFont_);

    SetAppLimits(ReadAppLimits());

    help_ = std::make_shared<AppHelp844DC_JP>(std::make_shared<HelpBookViewer>());
    help_->Init();
    SetAppHelp(help_);

    SetMessagePresenter(std::make_shared<DlgMessagePresenter>());
    InstallFileDialogs();
    InstallRecStartWindow();
    InstallWaitUnitWindow();
    InstallRemoteSettingsWindows();
    InstallSignalTestWindow();
    SetAppName(GetAppTitle());
    SetVendorName(GetCompanyKey());

    // Where the backups of the collectors' parameter sets go; a folder that cannot be made
    // shows itself when the first backup fails.
    CreateFolderTree(nq::codepage::wideToUtf8(GetSettingsFolder()));
}

bool CHubCfgTool844DCJPApp::OnInit() {
    if (!AppBase::OnInit()) return false;
    // The toolkit's own texts in the language of the program's texts, a resource library's too.
    if (const std::string language = ApplyLocaleFromText(); !language.empty())
        nq::ui::loadStockCatalogue(language);
    if (!ClaimSingleInstance()) {
        nq::pump::clearHook();
        return false;
    }
    PrepareProcess();

    auto prmBase = std::make_shared<PrmBase>();
    const unsigned serial = WaitForDataCollector(nullptr, 0, prmBase.get());
    RunMainDialog(prmBase, serial == 0);

    SetMessagePresenter(nullptr);
    nq::pump::clearHook();
    return false;
}

void CHubCfgTool844DCJPApp::RunMainDialog(const std::shared_ptr<PrmBase>& prmBase,
                                          bool noCollector) {
    DlgKVX844DC dlg(nullptr, prmBase, noCollector);
    SetTopWindow(&dlg);
    dlg.ShowModal();
    SetTopWindow(nullptr);
}
