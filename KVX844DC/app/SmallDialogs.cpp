#include "SmallDialogs.h"

#include <algorithm>

ScreenPoint CentredOn(int viewLeft, int viewTop, int viewWidth, int viewHeight, int ownWidth,
                      int ownHeight) {
    return {viewLeft + viewWidth / 2 - ownWidth / 2, viewTop + viewHeight / 2 - ownHeight / 2};
}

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

SettingsLogic::SettingsLogic(nq::Profile& profile)
    : profile_(profile), initial_(settings::ReadOptions(profile, 0)) {
    initial_.autoGetInfo = initial_.autoGetInfo != 0;
    initial_.timeCheck = initial_.timeCheck != 0;
    initial_.alreadyExist = initial_.alreadyExist != 0;
}

void SettingsLogic::Ok(const settings::Options& chosen) {
    settings::WriteOptions(profile_, chosen);
}
