/*
 * Reads and writes integer settings by name in the section kSection, and fills in the options that
 * were not stored yet.
 */
#include "helpers/AppSettings.h"

namespace settings {

int Get(const nq::Profile& profile, const wchar_t* name, int def) {
    return profile.getInt(kSection, name, def);
}

void Set(nq::Profile& profile, const wchar_t* name, int value) {
    profile.writeInt(kSection, name, value);
}

Options ReadOptions(const nq::Profile& profile, int def) {
    // The values fill Options by position, so their order must match its fields.
    return {Get(profile, kAutoGetInfo, def), Get(profile, kTimeCheck, def),
            Get(profile, kAlreadyExist, def)};
}

void WriteOptions(nq::Profile& profile, const Options& options) {
    Set(profile, kAutoGetInfo, options.autoGetInfo ? 1 : 0);
    Set(profile, kTimeCheck, options.timeCheck ? 1 : 0);
    Set(profile, kAlreadyExist, options.alreadyExist ? 1 : 0);
}

void WriteAbsentOptions(nq::Profile& profile) {
    for (const wchar_t* name : {kAutoGetInfo, kAlreadyExist, kTimeCheck}) {
        // Absent is what reads back as either default.
        if (Get(profile, name, 0) == 0 && Get(profile, name, 1) == 1) Set(profile, name, 1);
    }
}

}  // namespace settings
