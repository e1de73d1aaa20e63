#pragma once
// The about box's texts.
#include <string>

#include "control/UpdateControlValues.h"

// The description (static 1016): what the program is, the maker's notice and what it is for.
std::wstring AboutBoxText(const UpdateControlValues& values);
