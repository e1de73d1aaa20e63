#pragma once
// An integer chosen from a list of texts; the text cannot be typed.
#include <string>
#include <vector>

#include "grid/PUPGPBase.h"

struct PUPGPOption {
    std::wstring text;
    int value = 0;
};

class PUPGPDropDownList : public PUPGPBase {
  public:
    PUPGPDropDownList(std::wstring name, std::wstring description, std::uintptr_t data);

    // Stores the list and rebuilds the offered texts from it, in order.
    void SetOptions(const std::vector<PUPGPOption>& options);
    const std::vector<PUPGPOption>& Options() const { return list_; }

    // The text of the first option with the current value; empty when none has it.
    std::wstring FormatProperty() const override;
    // The first option whose text matches exactly gives the value; otherwise it stays.
    bool TextToVar(const std::wstring& text) override;
    std::unique_ptr<PUPGPBaseEdit> CreateInPlaceEdit(InPlaceEditSpec& spec) override;

  private:
    std::vector<PUPGPOption> list_;
};
