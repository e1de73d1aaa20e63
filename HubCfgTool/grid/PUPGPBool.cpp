/*
 * Specialises the drop-down list to two options and reduces incoming values to the integer 1 or 0,
 * so display and text conversion come from the base class.
 */
#include "grid/PUPGPBool.h"

PUPGPBool::PUPGPBool(std::wstring name, std::wstring description, std::uintptr_t data)
    : PUPGPDropDownList(std::move(name), std::move(description), data) {
    SetTexts(L"True", L"False");
}

void PUPGPBool::SetTexts(const std::wstring& trueText, const std::wstring& falseText) {
    SetOptions({{trueText, 1}, {falseText, 0}});
}

void PUPGPBool::SetValue(const PropValue& v) {
    int on = 0;
    // A Bool is true at exactly -1, an Int at anything but 0, so Int 5 becomes 1.
    if (v.type == VarType::Bool)
        on = v.num == -1 ? 1 : 0;
    else if (v.type == VarType::Int)
        on = v.num != 0 ? 1 : 0;
    StoreValue(PropValue::Int(on));
    RecomputeModified();
}
