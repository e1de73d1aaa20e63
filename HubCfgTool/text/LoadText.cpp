#include "text/LoadText.h"

std::wstring LoadText(unsigned id) {
    return nq::resources::loadString(HubCfgToolStrings(), id);
}
