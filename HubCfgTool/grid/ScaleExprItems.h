#pragma once
// The editor of a channel's scale expression y = a·x + b: the grid item shows it as one line
// and opens a popup in which the user chooses no conversion, slope and offset, or two points,
// sees a preview with two sample conversions, and is warned of a slope out of range. The
// voltage module's variant edits a slope 1000 times the stored one (V against mV).
#include <string>

#include "grid/PUPGPBase.h"
#include "params/ScaleExpr.h"

class PGPScaleExpr : public PUPGPBase {
  public:
    PGPScaleExpr(std::wstring name, std::wstring description, std::uintptr_t data);

    // Copies and recalculates the expression; the value (ten lines of its parts) follows, and
    // with it the modified flag.
    void SetScaleExpr(const ScaleExpr& expr);
    const ScaleExpr& GetScaleExpr() const { return expr_; }

    std::wstring inputUnit;  // the unit of the unconverted value ("mA", "pulse")
    int storageLimit = 64;   // bytes the unit keeps for the stored form of the expression

    // The expression text and " [unit]", or "変換しない".
    std::wstring FormatProperty() const override;
    // Runs the popup; true when the expression changed (the grid tells its owner).
    bool OnClickButton(const PopupAnchor& anchor) override;

  protected:
    // What the popup edits, and what becomes of its result.
    virtual ScaleExpr ToPopup(const ScaleExpr& expr) const { return expr; }
    virtual ScaleExpr FromPopup(const ScaleExpr& expr) const { return expr; }
    ScaleExpr expr_;
};

class PGPScaleExprKVX848VT : public PGPScaleExpr {
  public:
    using PGPScaleExpr::PGPScaleExpr;
    std::wstring FormatProperty() const override;

  protected:
    ScaleExpr ToPopup(const ScaleExpr& expr) const override;
    ScaleExpr FromPopup(const ScaleExpr& expr) const override;
};

// The ten lines the item's value holds.
std::wstring ScaleExprValueText(const ScaleExpr& expr);
// The slope multiplied by factor and brought back to its digits; mode 1 with the display
// texts of a and b, recalculated.
ScaleExpr ScaledSlope(const ScaleExpr& expr, double factor);

// The popup's logic. Control ids: radios 558 (none), 540 (slope), 541 (points); edits 542 to
// 547 (a, b, x1, y1, x2, y2), 548 (digits), 550 (unit); statics 553 to 560.
class DlgPopupScaleExprLogic {
  public:
    enum Radio { kNone = 558, kSlope = 540, kPoints = 541 };
    enum Edit { kA = 542, kB = 543, kX1 = 544, kY1 = 545, kX2 = 546, kY2 = 547 };

    DlgPopupScaleExprLogic();
    // The set-up: the edits, the radio and the preview from the working copy.
    void Init();
    void OnRadio(int radio);
    void OnEditChanged(int edit, const std::wstring& text);
    void OnDigitsChanged(const std::wstring& text);
    void OnUnitChanged(const std::wstring& text);
    // The a and b texts become their display texts (a two-point line keeps its coefficients).
    void OnOK();

    ScaleExpr expr;  // the working copy
    std::wstring inputUnit;
    int storageLimit = 64;
    bool initialised = false;
    bool valid = true;
    bool slopeWarning = false;

    // What the window shows.
    int radio = kSlope;
    std::wstring editText[6];  // 542 to 547
    bool editEnabled[6] = {true, true, false, false, false, false};
    std::wstring digitsText;                 // 548
    std::wstring unitText;                   // 550
    int unitMaxLength = 16;                  // characters the unit edit takes
    std::wstring preview, sample1, sample2;  // 553, 554, 555
    std::wstring unitOfA, unitOfB, inputUnitLabel, outputUnitLabel;  // 556, 557, 559, 560
    bool okEnabled = false;

  private:
    void Recalculate();
    void Preview();
    void FitUnit(int bytes);
};
