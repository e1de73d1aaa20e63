#pragma once
// The logic of two small dialogs: where the progress window stands, and what the
// detailed-settings dialog reads and writes.
#include <string>

#include "helpers/AppSettings.h"
#include "helpers/HelpTopics.h"
#include "nq/profile.h"

// The progress window's top left corner: its centre on the centre of the view's window
// rectangle (integer halves), its size kept.
struct ScreenPoint {
    int x = 0, y = 0;
    bool operator==(const ScreenPoint&) const = default;
};
ScreenPoint CentredOn(int viewLeft, int viewTop, int viewWidth, int viewHeight, int ownWidth,
                      int ownHeight);

// The detailed settings: the three options as the dialog finds them (0 when absent) and, on
// OK only, as the user left them.
class SettingsLogic {
  public:
    explicit SettingsLogic(nq::Profile& profile);

    const settings::Options& Initial() const { return initial_; }
    void Ok(const settings::Options& chosen);

    // Check box ids of the options and the help context of the dialog.
    static constexpr int kAutoGetInfoBox = 1024;
    static constexpr int kTimeCheckBox = 1025;
    static constexpr int kAlreadyExistBox = 1027;
    static constexpr int kHelpButton = 1017;
    static constexpr int kHelpContext = kHelpTopicSettings;

  private:
    nq::Profile& profile_;
    settings::Options initial_;
};
