// The graph viewer Curvex.
#include <wx/init.h>

#include "app/CurvexApp_ui.h"
#include "nq/suite.h"

int main(int argc, char** argv) {
    nq::suite::startProgram("Curvex");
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
