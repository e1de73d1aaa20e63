#pragma once
// A list's column layout kept as text in the program's profile, with the list's defaults (a
// string of the string table) taking over when the stored text does not fit the list.
#include <string>

#include "grid/PUHeaderCtrl.h"
#include "nq/profile.h"

inline constexpr wchar_t kColumnLayoutEntry[] = L"LcColumns";

// Applies the layout stored under section; a missing text, or one that does not give one state
// per column, gives way to the defaults. False when the defaults do not fit either.
bool RestoreColumnLayout(PUHeaderCtrl& header, const nq::Profile& profile,
                         const std::wstring& section, const std::wstring& defaults);
bool SaveColumnLayout(const PUHeaderCtrl& header, nq::Profile& profile,
                      const std::wstring& section);
// Back to the defaults.
bool ResetColumnLayout(PUHeaderCtrl& header, const std::wstring& defaults);
