#pragma once
// An integer between limits: the maximum is enforced while typing, the minimum on commit. The
// limits are the item's spin range.
#include "grid/PUPGPBase.h"

class PUPGPNumber : public PUPGPBase {
  public:
    PUPGPNumber(std::wstring name, std::wstring description, std::uintptr_t data);

    int Minimum() const { return spinMin; }
    int Maximum() const { return spinMax; }
    void SetRange(int minimum, int maximum) {
        spinMin = minimum;
        spinMax = maximum;
    }

    // 32-bit values as they are, 16- and 8-bit ones without sign extension; stored as an int.
    void SetValue(const PropValue& v) override;
    bool TextToVar(const std::wstring& text) override;
    std::unique_ptr<PUPGPBaseEdit> CreateInPlaceEdit(InPlaceEditSpec& spec) override;
};
