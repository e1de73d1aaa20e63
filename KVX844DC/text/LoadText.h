#pragma once
// The collector manager's texts by string id: from the resource library Kvx844DcRes.so when the
// program loaded one (nq/resources.h), else from its own table (KVX844DC.strings). A missing id
// gives an empty text.
#include <string>

#include "nq/resources.h"

// In the program's own namespace: another program's text table may be linked into the same
// process (a test of both), and each program must still read its own.
namespace kvx844dc {

std::wstring LoadText(unsigned id);

// A text of the program's own table, whatever resource library is loaded: the profile's key is
// named from it, as the framework names it before any resource library takes over.
std::wstring OwnText(unsigned id);

}  // namespace kvx844dc

// The program's own table, compiled in from KVX844DC.strings.
const nq::resources::StringTable& KVX844DCStrings();
