#pragma once
// The settings utility's texts by string id: from the resource library HubCfgTool.so when the
// program loaded one (nq/resources.h), else from the program's own table (HubCfgTool.strings).
// A missing id gives an empty text.
#include <string>

#include "nq/resources.h"

std::wstring LoadText(unsigned id);

// The program's own table, compiled in from HubCfgTool.strings.
const nq::resources::StringTable& HubCfgToolStrings();
