#pragma once
// Alarm limits as grid items: a raw 16-bit channel value shown as a number with its unit behind
// a check box that switches the limit on or off. PGPChValue lets the channel type format and
// read the value (temperature, humidity, illuminance, UV); PGPChValueEx goes through a
// converter chosen by the type code and can show the value through the channel's scale
// expression (voltage, current, pulses, CO2, noise level). Typed values are clamped to the
// item's raw limits; a text without a number leaves the value as it was.
#include <cstdint>
#include <memory>
#include <string>

#include "grid/PUPGPNumber.h"
#include "params/ScaleExpr.h"

// Shared by both items: the check box in front of the value, which a click on it or the space
// key toggles (not on a read-only item); typing never opens the edit, a read-only item opens
// none at all.
class ChValueCheck : public PUPGPNumber {
  public:
    using PUPGPNumber::PUPGPNumber;
    bool checked = false;      // the limit is on; the value is shown only then
    bool checkedOrig = false;  // as loaded; a difference counts as a change
    int chType = 13;
    std::wstring unitText;  // beside the edit

    bool OnEdit() override { return !readOnly; }
    bool CreateSpinControl() const override { return IsEnabled() && !readOnly; }
    bool PushChar(wchar_t) const override { return true; }
    bool IsValueChanged() const override;
    bool HasCheckBox() const override { return true; }
    bool IsChecked() const override { return checked; }
    bool OnClickCheckBox() override;
    bool OnSpaceKey() override;
    std::wstring EditUnit(const std::wstring&) const override { return unitText; }
};

class PGPChValue : public ChValueCheck {
  public:
    PGPChValue(std::wstring name, std::wstring description, std::uintptr_t data);

    std::wstring FormatProperty() const override;
    std::unique_ptr<PUPGPBaseEdit> CreateInPlaceEdit(InPlaceEditSpec& spec) override;
    bool TextToVar(const std::wstring& text) override;
    bool FilterInput(std::wstring& text, BalloonTip* tip) override;
    bool SpinStep(const std::wstring& editText, int delta, std::wstring& out) const override;

  private:
    std::wstring CanonicalText(std::uint16_t raw) const;
};

class PGPChValueEx : public ChValueCheck {
  public:
    // Turns raw values into numbers and back for one family of channel types.
    class Converter {
      public:
        virtual ~Converter() = default;
        // Format, a blank and the unit (the expression's when `scale` is given).
        virtual void FormatWithUnit(std::uint16_t raw, const ScaleExpr* scale,
                                    std::wstring& out) const;
        virtual void Format(std::uint16_t raw, const ScaleExpr* scale, std::wstring& out) const = 0;
        // False when the number cannot become a raw value (an expression with slope 0, a value
        // beyond what a double holds).
        virtual bool Parse(const std::wstring& number, const ScaleExpr* scale,
                           std::uint16_t& raw) const;
        virtual void UnitLabel(std::wstring& out) const = 0;
        // The raw value of x, raised to the next step when x lies between two; x is clamped
        // to the type's range before it is converted.
        std::uint16_t ToRaw(int chType, double x) const;
        virtual int TypeCode() const = 0;

      protected:
        // The number without expression in the type's own unit, and how a typed number maps
        // onto it (voltage: V typed, mV kept).
        virtual double TypedFactor() const { return 1.0; }
        // Whether a no-data result is replaced by the largest raw value with this expression.
        virtual bool ReplacesNoData(const ScaleExpr* scale) const;
        void FormatScaled(std::uint16_t raw, const ScaleExpr& scale, std::wstring& out) const;
    };

    PGPChValueEx(std::wstring name, std::wstring description, std::uintptr_t data);

    ScaleExpr scaleExpr;  // used while its `set` flag is on
    std::wstring suffix;  // after the value and its unit
    std::shared_ptr<Converter> converter;

    void SetChType(int code);
    // The raw value of an edit's text; false when the text does not start with a number.
    virtual bool ParseRaw(const std::wstring& text, std::uint16_t* raw) const;
    const ScaleExpr* InUse() const { return scaleExpr.set ? &scaleExpr : nullptr; }
    // The text drawn beside the edit while it is open.
    std::wstring EditUnitText(const std::wstring& editText) const;
    std::wstring EditUnit(const std::wstring& editText) const override {
        return EditUnitText(editText);
    }
    // Three quarters while an expression shows the unscaled value in parentheses too.
    double EditUnitShare() const override { return InUse() ? 0.75 : 0.5; }

    std::wstring FormatProperty() const override;
    bool OnUpdateValue(const std::wstring& text) override;
    std::unique_ptr<PUPGPBaseEdit> CreateInPlaceEdit(InPlaceEditSpec& spec) override;
    bool TextToVar(const std::wstring& text) override;
    bool FilterInput(std::wstring& text, BalloonTip* tip) override;
    bool SpinStep(const std::wstring& editText, int delta, std::wstring& out) const override;
};

class Converter_KVX848VT : public PGPChValueEx::Converter {
  public:
    void Format(std::uint16_t raw, const ScaleExpr* scale, std::wstring& out) const override;
    void UnitLabel(std::wstring& out) const override;
    int TypeCode() const override { return 146; }

  protected:
    double TypedFactor() const override { return 1000.0; }
};

class Converter_CURRENT_10_MICRO_A : public PGPChValueEx::Converter {
  public:
    void Format(std::uint16_t raw, const ScaleExpr* scale, std::wstring& out) const override;
    void UnitLabel(std::wstring& out) const override;
    int TypeCode() const override { return 129; }
};

class Converter_KVX848PL : public PGPChValueEx::Converter {
  public:
    void Format(std::uint16_t raw, const ScaleExpr* scale, std::wstring& out) const override;
    void UnitLabel(std::wstring& out) const override;
    int TypeCode() const override { return 78; }
};

// CO2 ignores any expression: always whole ppm.
class Converter_CO2 : public PGPChValueEx::Converter {
  public:
    void FormatWithUnit(std::uint16_t raw, const ScaleExpr* scale,
                        std::wstring& out) const override;
    void Format(std::uint16_t raw, const ScaleExpr* scale, std::wstring& out) const override;
    bool Parse(const std::wstring& number, const ScaleExpr* scale,
               std::uint16_t& raw) const override;
    void UnitLabel(std::wstring& out) const override;
    int TypeCode() const override { return 66; }
};

class Converter_LX_100_MICRO_DB : public PGPChValueEx::Converter {
  public:
    void Format(std::uint16_t raw, const ScaleExpr* scale, std::wstring& out) const override;
    void UnitLabel(std::wstring& out) const override;
    int TypeCode() const override { return 154; }

  protected:
    bool ReplacesNoData(const ScaleExpr* scale) const override { return scale == nullptr; }
};
