#include "text/LoadText.h"

std::wstring LoadText(unsigned id) {
    return nq::resources::loadString(KVX844DCStrings(), id);
}

std::wstring OwnText(unsigned id) {
    const std::wstring* text = KVX844DCStrings().find(id);
    return text ? *text : std::wstring();
}
