#pragma once
// The launcher's way to the desktop: help books in the help viewer, programs from their
// argument vector, documents and web addresses through the desktop's handler (xdg-open).
#include "LaunchAction.h"

class DesktopStarter : public LaunchStarter {
  public:
    bool showHelpBook(const std::string& helpFile) override;
    int startProgram(const std::string& program, const std::vector<std::string>& args) override;
    bool openDocument(const std::string& pathOrUrl) override;
    void tellUser(const std::wstring& message) override;
};
