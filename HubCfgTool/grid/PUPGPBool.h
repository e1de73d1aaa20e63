#pragma once
// True or False (or the texts given), stored as the integer 1 or 0.
#include "grid/PUPGPDropDownList.h"

class PUPGPBool : public PUPGPDropDownList {
  public:
    PUPGPBool(std::wstring name, std::wstring description, std::uintptr_t data);
    // Replaces the options by {trueText, 1} and {falseText, 0}.
    void SetTexts(const std::wstring& trueText, const std::wstring& falseText);
    // A boolean, or an integer (non-zero is true); any other type is false.
    void SetValue(const PropValue& v) override;
};
