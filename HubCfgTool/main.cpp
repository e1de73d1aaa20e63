// The settings utility HubCfgTool.
#include <wx/init.h>

#include "main/HubCfgToolApp_ui.h"
#include "nq/suite.h"

int main(int argc, char** argv) {
    nq::suite::startProgram("HubCfgTool");
    wxApp::SetInstance(new CHubCfgTool844DCJPApp);
    if (!wxEntryStart(argc, argv)) return 1;
    // The whole run happens in OnInit: the main dialog is modal, and its end is the program's.
    wxTheApp->CallOnInit();
    wxEntryCleanup();
    return 0;
}
