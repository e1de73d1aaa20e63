#pragma once
// The logic of the items' in-place edits: what becomes of the edit's text after each change.
#include <string>

#include "grid/BalloonTip.h"
#include "grid/PUPGPBase.h"

class PUPGPNumber;

struct EditChange {
    bool replace = false;  // the whole text becomes `text`, the caret goes to its end
    std::wstring text;
    BalloonTip tip;
};

class PUPGPBaseEdit {
  public:
    explicit PUPGPBaseEdit(PUPGPBase* item) : item_(item) {}
    virtual ~PUPGPBaseEdit() = default;
    // The text after a change: the item's filter decides.
    virtual EditChange OnChange(const std::wstring& text);
    // Text colour: the item's read-only colour while it is read-only (on white).
    ColorRef TextColor() const { return item_->readOnly ? item_->readOnlyValueColor : kBlack; }
    PUPGPBase* Item() const { return item_; }

  private:
    PUPGPBase* item_;
};

// A number above the maximum is replaced by the maximum while typing; no tip.
class PUPGPNumberEdit : public PUPGPBaseEdit {
  public:
    explicit PUPGPNumberEdit(PUPGPNumber* item);
    EditChange OnChange(const std::wstring& text) override;

  private:
    PUPGPNumber* number_;
};
