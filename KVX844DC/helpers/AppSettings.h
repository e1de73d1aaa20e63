#pragma once
// The collector manager's values in its profile (Startup.h's AppProfile), by name: the three
// options of the detailed settings and the list order (section "Settings"), the frame's
// placement (section "MainFrame") and the visual style, which the framework kept in its
// workspace section.
#include <string>

#include "nq/profile.h"

namespace settings {

inline constexpr const wchar_t* kSection = L"Settings";
inline constexpr const wchar_t* kAutoGetInfo = L"AutoGetInfo";
inline constexpr const wchar_t* kTimeCheck = L"TimeCheck";
inline constexpr const wchar_t* kAlreadyExist = L"AlreadyExist";
inline constexpr const wchar_t* kSort = L"Sort";

inline constexpr const wchar_t* kFrameSection = L"MainFrame";
inline constexpr const wchar_t* kWorkspaceSection = L"Workspace";
inline constexpr const wchar_t* kApplicationLook = L"ApplicationLook";

// The three options, each 0 or 1.
struct Options {
    int autoGetInfo = 0;
    int timeCheck = 0;
    int alreadyExist = 0;
    bool operator==(const Options&) const = default;
};

// Each option as stored, with `def` for an absent one.
Options ReadOptions(const nq::Profile& profile, int def);
void WriteOptions(nq::Profile& profile, const Options& options);

int Get(const nq::Profile& profile, const wchar_t* name, int def);
void Set(nq::Profile& profile, const wchar_t* name, int value);

// What the view does when it starts: every option that is absent is written as 1, so that
// each one's effective default is 1.
void WriteAbsentOptions(nq::Profile& profile);

}  // namespace settings
