#pragma once
// The settings utility's texts by string id: from the resource library HubCfgTool.so when the
// program loaded one (nq/resources.h), else from the program's own table (HubCfgTool.strings).
// A missing id gives an empty text. The collector manager has a LoadText of its own, and tests
// link both programs' libraries: each program's is in its own namespace.
#include <string>

#include "nq/resources.h"

namespace hubcfgtool {

std::wstring LoadText(unsigned id);

}  // namespace hubcfgtool

// The program's own table, compiled in from HubCfgTool.strings.
const nq::resources::StringTable& HubCfgToolStrings();
