#pragma once
// The logic of the display-item dialog: which columns it offers and what its OK does to the
// display-item table.
#include <map>
#include <vector>

#include "list/DspItemTable.h"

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
