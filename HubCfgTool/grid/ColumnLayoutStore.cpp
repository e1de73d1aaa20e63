/*
 * Carries column layouts between a header control and the profile, with ColumnStateList converting
 * to and from text.
 */
#include "grid/ColumnLayoutStore.h"

bool RestoreColumnLayout(PUHeaderCtrl& header, const nq::Profile& profile,
                         const std::wstring& section, const std::wstring& defaults) {
    ColumnStateList stored;
    // FromString returns true for any text, so its result is not tested; ApplyColumnStates decides
    // whether the states fit.
    stored.FromString(profile.getString(section, kColumnLayoutEntry, defaults));
    if (header.ApplyColumnStates(stored)) return true;
    return ResetColumnLayout(header, defaults);
}

bool SaveColumnLayout(const PUHeaderCtrl& header, nq::Profile& profile,
                      const std::wstring& section) {
    ColumnStateList states;
    header.GetColumnStates(states);
    return profile.writeString(section, kColumnLayoutEntry, states.ToString());
}

bool ResetColumnLayout(PUHeaderCtrl& header, const std::wstring& defaults) {
    ColumnStateList states;
    states.FromString(defaults);
    return header.ApplyColumnStates(states);
}
