// The collector manager KVX844DC.
#include <wx/init.h>

#include "app/KVX844DCApp_ui.h"
#include "nq/suite.h"

int main(int argc, char** argv) {
    nq::suite::startProgram("KVX844DC");
    wxApp::SetInstance(new CKVX844DCApp);
    if (!wxEntryStart(argc, argv)) return 1;
    int rc = 0;
    // A second start ends quietly once the first has been asked to come to the front.
    if (wxTheApp->CallOnInit()) {
        rc = wxTheApp->OnRun();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return rc;
}
