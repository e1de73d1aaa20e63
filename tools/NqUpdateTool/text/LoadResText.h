#pragma once
// The update checker's texts by string id: from the resource library when one is loaded, else
// from the program's own table (NqUpdateTool.strings); a missing id gives an empty text.
#include <string>

#include "nq/resources.h"

std::wstring LoadResText(unsigned id);

// The program's own table, compiled in.
const nq::resources::StringTable& NqUpdateToolStrings();

// Where the resource library is looked for: "NqUpdateToolRes.so" in the program's folder.
std::string ResourceLibraryPath(const std::string& programDir);
// Loads it when it is there; from then on every text comes from it. False when it is absent or
// does not load (the program's own texts serve).
bool LoadResourceLibrary(const std::string& programDir);
