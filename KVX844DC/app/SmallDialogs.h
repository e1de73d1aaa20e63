#pragma once
// The logic of the three small dialogs: where the progress window stands, which columns the
// display-item dialog offers and what its OK does to the display-item table, and what the
// detailed-settings dialog reads and writes.
#include <map>
#include <string>
#include <vector>

#include "AppSettings.h"
#include "DspItemTable.h"
#include "HelpTopics.h"
#include "nq/profile.h"

// The progress window's top left corner: its centre on the centre of the view's window
// rectangle (integer halves), its size kept.
struct ScreenPoint {
    int x = 0, y = 0;
    bool operator==(const ScreenPoint&) const = default;
};
ScreenPoint CentredOn(int viewLeft, int viewTop, int viewWidth, int viewHeight, int ownWidth,
                      int ownHeight);

// The display-item dialog for the first `count` rows of the table.
class SetDspItemLogic {
public:
    struct Check {
        int checkBoxId;
        int captionId;
        bool checked;
    };

    SetDspItemLogic(DspItemColumns& table, int count);

    // The check boxes in table order: every row with one, checked when the column is shown.
    std::vector<Check> Checks() const;
    // OK: each row with a check box is shown exactly when its box is checked (a box missing
    // from the map counts as unchecked); rows without one keep their flag.
    void Apply(const std::map<int, bool>& checkedByBoxId);

private:
    DspItemColumns& table_;
    int count_;
};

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
