#include "GraphLaunch_ui.h"

#include <wx/defs.h>

#include "GraphLaunch.h"
#include "MessageBox_ui.h"

bool StartProgram(const std::string& path) {
    PlatformProcessStarter starter;
    return StartProgram(starter, [](const std::wstring& text) { DoMessageBox(text, wxOK); }, path);
}
