// NqLauncher: starts the programs of the package, opens its manuals and the support page.
#include <wx/init.h>

#include "NqLauncherApp_ui.h"
#include "nq/suite.h"

int main(int argc, char** argv) {
    nq::suite::startProgram("NqLauncher");
    wxApp::SetInstance(new CNqLauncherApp);
    return wxEntry(argc, argv);
}
