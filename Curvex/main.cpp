// The graph viewer Curvex.
#include <wx/init.h>

#include "CurvexApp_ui.h"

int main(int argc, char** argv) {
    wxApp::SetInstance(new CCurvexApp);
    if (!wxEntryStart(argc, argv)) return 1;
    int rc = 0;
    // A start that handed its file to a running viewer ends quietly; one whose file could not
    // be opened ends with a failure.
    if (wxTheApp->CallOnInit()) {
        rc = wxTheApp->OnRun();
        wxTheApp->OnExit();
    } else {
        rc = static_cast<CCurvexApp*>(wxTheApp)->StartStatus();
    }
    wxEntryCleanup();
    return rc;
}
