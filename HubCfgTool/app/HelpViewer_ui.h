#pragma once
// The help window of the settings utility: the help book beside the program, opened at a topic
// by its context id.
#include "app/AppHelp844DC.h"

class HelpBookViewer : public HelpViewer {
  public:
    bool ShowTopic(const std::wstring& helpFile, int topic) override;
    bool IsWindowOpen() const override;
    void CloseWindow() override;
};
