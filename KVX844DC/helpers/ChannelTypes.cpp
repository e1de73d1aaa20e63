/*
 * Turns raw channel values into text through the channel-type objects of norvaq, after narrowing
 * the type codes to a fixed list. ChannelText gets its object from CollectorChType, which puts the
 * null type in place of a code off the list.
 */
#include "helpers/ChannelTypes.h"

namespace {

bool KnownToCollectorManager(int typeCode) {
    switch (typeCode) {
        case 13:
        case 14:
        case 65:
        case 66:
        case 73:
        case 77:
        case 78:
        case 85:
        case 129:
        case 146:
        case 208:
        case 209:
        case 329:
        case 333:
        case 334:
        case 341:
        case 352:
        case 384:
        case 589:
        case 590:
            return true;
        default:
            return false;
    }
}

}  // namespace

const norvaq::detail::NqChTypeBase* CollectorChType(int typeCode) {
    // Code 128, for one, is off the list and gets the null object, even if GetNqChType knows it.
    if (!KnownToCollectorManager(typeCode)) return &norvaq::detail::NqChTypeNull::instance;
    return norvaq::detail::GetNqChType(typeCode);
}

std::wstring ChannelText(int typeCode, std::uint16_t raw, bool withUnit) {
    std::wstring text;
    CollectorChType(typeCode)->FormatRaw(raw, withUnit, text);
    return text;
}
