/*
 * Carries column visibility from the table to the dialog's check boxes and back, editing the
 * caller's table in place.
 */
#include "list/SetDspItem.h"

#include <algorithm>

// The loops index the table unchecked, so the count is limited here: a negative one offers no
// rows, a too large one all.
SetDspItemLogic::SetDspItemLogic(DspItemColumns& table, int count)
    : table_(table), count_(std::clamp(count, 0, kDspItemCount)) {}

std::vector<SetDspItemLogic::Check> SetDspItemLogic::Checks() const {
    std::vector<Check> checks;
    for (int i = 0; i < count_; ++i) {
        const DspItemColumn& c = table_[i];
        if (c.checkBoxId != 0) checks.push_back({c.checkBoxId, c.captionId, c.visible == 1});
    }
    return checks;
}

void SetDspItemLogic::Apply(const std::map<int, bool>& checkedByBoxId) {
    for (int i = 0; i < count_; ++i) {
        DspItemColumn& c = table_[i];
        if (c.checkBoxId == 0) continue;
        const auto it = checkedByBoxId.find(c.checkBoxId);
        c.visible = it != checkedByBoxId.end() && it->second ? 1 : 0;
    }
}
