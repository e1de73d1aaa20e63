/*
 * Connects the program start to the platform's process starter and a message box for failures.
 */
#include "graph/GraphLaunch_ui.h"

#include <wx/defs.h>

#include "graph/GraphLaunch.h"
#include "helpers/MessageBox_ui.h"

bool StartProgram(const std::string& path) {
    PlatformProcessStarter starter;
    return StartProgram(
        starter, [](const std::wstring& text) { DoMessageBox(text, wxOK); }, path);
}
