#pragma once
// The channel types as the collector manager knows them: the types of the codes its logger
// families record, every other code the Null type (its raw value as a plain number, no unit).
#include <cstdint>
#include <string>

#include "NqChType/NqChType.h"

// Never null; static objects that callers never delete.
const norvaq::detail::NqChTypeBase* CollectorChType(int typeCode);

// The text of type typeCode for a raw value: "----" for no data, else the number with the
// type's decimals and, with the unit flag, a blank and the unit.
std::wstring ChannelText(int typeCode, std::uint16_t raw, bool withUnit);
