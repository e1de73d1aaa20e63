#pragma once
// Items that are not plain fixed lists: the unit's radio group (an existing group or a new
// one), the date format of exported times, the Bluetooth passcode, the voltage module's
// preheat time, and the read-only unit number and serial number.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "grid/PUPGPNumber.h"
#include "grid/PUPGPString.h"

class PrmBase;

class PGPGroup : public PUPGPString {
  public:
    // Offers the parameter set's groups and, while it has fewer than the application's group
    // limit, "<新しいグループ>" with typing allowed. The options are not refreshed later.
    PGPGroup(std::wstring name, std::wstring description, std::uintptr_t data,
             std::shared_ptr<const PrmBase> prmBase);

    bool IsNewGroupOption(const std::wstring& text) const;
    bool NewGroupOffered() const { return newGroup_; }
    // An option was chosen: the text committed for it (the new-group entry becomes the first
    // "Group%d" not used yet). Commits it; true when the value changed.
    bool OnSelectCombo(const std::wstring& option);
    bool TextToVar(const std::wstring& text) override;
    bool OnDblClk() override { return true; }

  private:
    std::wstring Substitute(const std::wstring& text) const;
    std::shared_ptr<const PrmBase> prmBase_;
    std::wstring newGroupText_;
    bool newGroup_ = false;
};

// The six date-format patterns ("*Y-*m-*d *H:*i:*s", ...) shown by their examples.
class PGPDateFormat : public PUPGPBase {
  public:
    PGPDateFormat(std::wstring name, std::wstring description);
    // The first equal pattern, or the first pattern when none is equal.
    void SetValue(const PropValue& v) override;
    std::wstring FormatProperty() const override;
    bool TextToVar(const std::wstring& text) override;
    const std::vector<std::pair<std::wstring, std::wstring>>& Patterns() const { return pairs_; }

  private:
    std::vector<std::pair<std::wstring, std::wstring>> pairs_;  // {pattern, example}
};

// Eight decimal digits; shorter entries are zero-padded on the left, non-digits dropped on
// commit, and all zeros refused as empty.
class PGPBlePasscode : public PUPGPString {
  public:
    PGPBlePasscode(std::wstring name, std::wstring description);
    bool TextToVar(const std::wstring& text) override;
};

class PGPPreheatTime : public PUPGPNumber {
  public:
    PGPPreheatTime(std::wstring name, std::wstring description);
    std::wstring FormatProperty() const override;
    std::unique_ptr<PUPGPBaseEdit> CreateInPlaceEdit(InPlaceEditSpec& spec) override;
};

// Up to four unit numbers packed one per byte, the first in the low byte.
class PGPRemoteUnitNumber : public PUPGPBase {
  public:
    PGPRemoteUnitNumber(std::wstring name, std::wstring description, std::uintptr_t data);
    bool severalNumbers = false;
    std::wstring FormatProperty() const override;
    bool TextToVar(const std::wstring& text) override;
};

class PGPSerialNumber : public PUPGPBase {
  public:
    PGPSerialNumber(std::wstring name, std::wstring description, std::uintptr_t data);
    std::wstring FormatProperty() const override;
    bool TextToVar(const std::wstring& text) override;
};
