/*
 * Works out a centred window corner, and carries the options between profile and dialog.
 */
#include "app/SmallDialogs.h"

ScreenPoint CentredOn(int viewLeft, int viewTop, int viewWidth, int viewHeight, int ownWidth,
                      int ownHeight) {
    return {viewLeft + viewWidth / 2 - ownWidth / 2, viewTop + viewHeight / 2 - ownHeight / 2};
}

SettingsLogic::SettingsLogic(nq::Profile& profile)
    : profile_(profile), initial_(settings::ReadOptions(profile, 0)) {
    // Any non-zero stored value counts as on: a stored 5 becomes 1, so later comparisons see only
    // 0 or 1.
    initial_.autoGetInfo = initial_.autoGetInfo != 0;
    initial_.timeCheck = initial_.timeCheck != 0;
    initial_.alreadyExist = initial_.alreadyExist != 0;
}

void SettingsLogic::Ok(const settings::Options& chosen) {
    settings::WriteOptions(profile_, chosen);
}
