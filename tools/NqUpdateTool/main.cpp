// The update checker NqUpdateTool: "1" for a background check, anything else the window.
#include <wx/init.h>

#include "app/NqUpdateToolApp_ui.h"
#include "control/UpdateControlValues.h"
#include "nq/suite.h"

int main(int argc, char** argv) {
    nq::suite::startProgram("NqUpdateTool");
    const std::wstring commandLine = CommandLineOf(argc, argv);
    wxApp::SetInstance(new CNqUpdateToolApp(commandLine));
    if (!wxEntryStart(argc, argv)) return 1;
    // The start-up and the main window run inside OnInit, which always ends the program.
    wxTheApp->CallOnInit();
    wxEntryCleanup();
    return 0;
}
