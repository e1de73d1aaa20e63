#pragma once
// Channel types: what a channel measures, and how its raw device codes turn into scaled
// integers (value x 10^decimals), values, texts with and without unit, and back.
//
// One class per quantity, each with exactly one immutable static instance that lives for the
// whole program (constant-initialised, trivially destroyed, so it is usable from any static
// initialiser or destructor). Callers never create, copy or delete one: they ask GetNqChType.
// All operations work on their arguments only and may run on any thread.
//
// Raw codes as the devices keep them (16 bits unless noted):
//   offset code (temperature, humidity)  signed 16 bits, scaled = raw - 1000
//   plain code (pressure, pulses)        unsigned 16 bits
//   logarithmic (illuminance, UV)        bits 12-15 exponent e, bits 0-11 mantissa m;
//                                        scaled = m << e
//   sign-magnitude (PQW89 voltage)       bit 15 no data, bit 14 sign, bits 0-13 magnitude
//   small floating (voltage, current,    bit 15 sign, bits 12-14 exponent e, bits 0-11 mantissa
//   CO2, sound level)                    m; positive m << e, negative (m - 4096) << e;
//                                        0xF000-0xF00F no data
//   cumulative pulse count               32 bits, the count itself
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace norvaq::detail {

// A programming error inside the family (a forbidden operation, an impossible argument).
class SeriousError : public std::runtime_error {
  public:
    // what() reads "serious error:<file>(<line>)", then a blank and the message when given.
    SeriousError(const char* file, int line, const std::string& message);

    const std::string& file() const { return file_; }
    int line() const { return line_; }
    const std::string& message() const { return message_; }

  private:
    std::string file_;
    int line_;
    std::string message_;
};

// Fixed-point text of a scaled integer with 1 to 9 decimals ("-12.5"); any other count throws
// SeriousError "illegal value.".
void FixedPointText(int scaled, int decimals, std::wstring& out);
void FixedPointTextA(int scaled, int decimals, std::string& out);
// "%d" of an int.
std::wstring IntegerText(int value);

class NqChTypeBase {
  public:
    NqChTypeBase(const NqChTypeBase&) = delete;
    NqChTypeBase& operator=(const NqChTypeBase&) = delete;

    virtual bool IsAvailable() const;
    // Bytes a device stores for a missing reading, least significant first; empty when none.
    virtual std::vector<std::uint8_t> GetNoDataBytes() const = 0;
    virtual int GetRawSize() const = 0;
    virtual bool IsNoData(std::uint16_t raw) const = 0;
    virtual bool IsNoData32(std::uint32_t raw) const;
    virtual std::uint16_t GetMaxRaw() const = 0;
    virtual std::uint32_t GetMaxRaw32() const;
    virtual std::uint16_t GetMinRaw() const = 0;
    virtual std::uint32_t GetMinRaw32() const;
    // One step up or down in value; the same code at the end of the range.
    virtual std::uint16_t NextRaw(std::uint16_t raw) const = 0;
    virtual std::uint32_t NextRaw32(std::uint32_t raw) const;
    virtual std::uint16_t PrevRaw(std::uint16_t raw) const = 0;
    virtual std::uint32_t PrevRaw32(std::uint32_t raw) const;
    virtual int RawToScaled(std::uint16_t raw) const = 0;
    virtual int RawToScaled32(std::uint32_t raw) const;
    virtual std::uint16_t ScaledToRaw(int scaled) const = 0;
    virtual std::uint32_t ScaledToRaw32(int scaled) const;
    virtual double RawToValue(std::uint16_t raw) const = 0;
    virtual double RawToValue32(std::uint32_t raw) const;
    virtual std::uint16_t ValueToRaw(double value) const = 0;
    virtual std::uint32_t ValueToRaw32(double value) const;
    // "----" for no data, else the number and, with the unit flag, a blank and the unit.
    virtual void FormatRaw(std::uint16_t raw, bool withUnit, std::wstring& out) const;
    virtual void FormatRaw32(std::uint32_t raw, bool withUnit, std::wstring& out) const;
    // The number alone with the type's decimals: no no-data test, no unit.
    virtual void FormatValue(std::uint16_t raw, std::wstring& out) const = 0;
    virtual void FormatValueA(std::uint16_t raw, std::string& out) const;
    virtual double RawToDisplayValue(std::uint16_t raw) const;
    virtual double RawToDisplayValue32(std::uint32_t raw) const;
    virtual std::wstring GetUnitText() const = 0;

  protected:
    constexpr NqChTypeBase() = default;
    ~NqChTypeBase() = default;
};

// Temperature in degrees Celsius, 0.1 steps; the base of the offset-code family.
class NqChTypeCELSIUS : public NqChTypeBase {
  public:
    static const NqChTypeCELSIUS instance;

  protected:
    constexpr NqChTypeCELSIUS() = default;

  public:
    std::vector<std::uint8_t> GetNoDataBytes() const override;
    int GetRawSize() const override;
    bool IsNoData(std::uint16_t raw) const override;
    std::uint16_t GetMaxRaw() const override;
    std::uint16_t GetMinRaw() const override;
    std::uint16_t NextRaw(std::uint16_t raw) const override;
    std::uint16_t PrevRaw(std::uint16_t raw) const override;
    int RawToScaled(std::uint16_t raw) const override;
    std::uint16_t ScaledToRaw(int scaled) const override;
    double RawToValue(std::uint16_t raw) const override;
    std::uint16_t ValueToRaw(double value) const override;
    void FormatValue(std::uint16_t raw, std::wstring& out) const override;
    std::wstring GetUnitText() const override;
};

class NqChTypeFAHRENHEIT : public NqChTypeCELSIUS {
  public:
    static const NqChTypeFAHRENHEIT instance;

  protected:
    constexpr NqChTypeFAHRENHEIT() = default;

  public:
    int RawToScaled(std::uint16_t raw) const override;
    std::uint16_t ScaledToRaw(int scaled) const override;
    std::wstring GetUnitText() const override;
};

// Relative humidity in whole percent (the code keeps tenths).
class NqChTypeHUMIDITY : public NqChTypeCELSIUS {
  public:
    static const NqChTypeHUMIDITY instance;

  protected:
    constexpr NqChTypeHUMIDITY() = default;

  public:
    std::uint16_t NextRaw(std::uint16_t raw) const override;
    std::uint16_t PrevRaw(std::uint16_t raw) const override;
    double RawToValue(std::uint16_t raw) const override;
    void FormatValue(std::uint16_t raw, std::wstring& out) const override;
    std::wstring GetUnitText() const override;
};

// Relative humidity in 0.1 % steps.
class NqChTypeHUMIDITY_H : public NqChTypeCELSIUS {
  public:
    static const NqChTypeHUMIDITY_H instance;

  protected:
    constexpr NqChTypeHUMIDITY_H() = default;

  public:
    std::wstring GetUnitText() const override;
};

// Atmospheric pressure in hPa, 0.1 steps, plain code.
class NqChTypeATMOSPHERIC_PRESSURE : public NqChTypeCELSIUS {
  public:
    static const NqChTypeATMOSPHERIC_PRESSURE instance;

  protected:
    constexpr NqChTypeATMOSPHERIC_PRESSURE() = default;

  public:
    std::uint16_t GetMaxRaw() const override;
    std::uint16_t GetMinRaw() const override;
    int RawToScaled(std::uint16_t raw) const override;
    std::uint16_t ScaledToRaw(int scaled) const override;
    std::wstring GetUnitText() const override;
};

// Atmospheric pressure in hPa, 0.01 steps from 500.00: scaled = raw + 50000.
class NqChTypeATMOSPHERIC_PRESSURE_H : public NqChTypeCELSIUS {
  public:
    static const NqChTypeATMOSPHERIC_PRESSURE_H instance;

  protected:
    constexpr NqChTypeATMOSPHERIC_PRESSURE_H() = default;

  public:
    std::uint16_t GetMaxRaw() const override;
    std::uint16_t GetMinRaw() const override;
    int RawToScaled(std::uint16_t raw) const override;
    std::uint16_t ScaledToRaw(int scaled) const override;
    double RawToValue(std::uint16_t raw) const override;
    std::uint16_t ValueToRaw(double value) const override;
    void FormatValue(std::uint16_t raw, std::wstring& out) const override;
    std::wstring GetUnitText() const override;
};

// Illuminance in lx, 0.01 steps; the base of the logarithmic-code family.
class NqChTypeILLUMINANCE : public NqChTypeBase {
  public:
    static const NqChTypeILLUMINANCE instance;

  protected:
    constexpr NqChTypeILLUMINANCE() = default;

  public:
    std::vector<std::uint8_t> GetNoDataBytes() const override;
    int GetRawSize() const override;
    bool IsNoData(std::uint16_t raw) const override;
    std::uint16_t GetMaxRaw() const override;
    std::uint16_t GetMinRaw() const override;
    std::uint16_t NextRaw(std::uint16_t raw) const override;
    std::uint16_t PrevRaw(std::uint16_t raw) const override;
    int RawToScaled(std::uint16_t raw) const override;
    std::uint16_t ScaledToRaw(int scaled) const override;
    double RawToValue(std::uint16_t raw) const override;
    std::uint16_t ValueToRaw(double value) const override;
    void FormatRaw(std::uint16_t raw, bool withUnit, std::wstring& out) const override;
    void FormatValue(std::uint16_t raw, std::wstring& out) const override;
    double RawToDisplayValue(std::uint16_t raw) const override;
    std::wstring GetUnitText() const override;
};

class NqChTypeILLUMINANCE_CUMULATIVE : public NqChTypeILLUMINANCE {
  public:
    static const NqChTypeILLUMINANCE_CUMULATIVE instance;

  protected:
    constexpr NqChTypeILLUMINANCE_CUMULATIVE() = default;

  public:
    std::vector<std::uint8_t> GetNoDataBytes() const override;
    bool IsNoData(std::uint16_t raw) const override;
    std::uint16_t GetMaxRaw() const override;
    double RawToValue(std::uint16_t raw) const override;
    std::uint16_t ValueToRaw(double value) const override;
    void FormatRaw(std::uint16_t raw, bool withUnit, std::wstring& out) const override;
    void FormatValue(std::uint16_t raw, std::wstring& out) const override;
    double RawToDisplayValue(std::uint16_t raw) const override;
    std::wstring GetUnitText() const override;
};

class NqChTypeUV_INTENSITY : public NqChTypeILLUMINANCE {
  public:
    static const NqChTypeUV_INTENSITY instance;

  protected:
    constexpr NqChTypeUV_INTENSITY() = default;

  public:
    std::uint16_t GetMaxRaw() const override;
    double RawToValue(std::uint16_t raw) const override;
    std::uint16_t ValueToRaw(double value) const override;
    void FormatRaw(std::uint16_t raw, bool withUnit, std::wstring& out) const override;
    void FormatValue(std::uint16_t raw, std::wstring& out) const override;
    double RawToDisplayValue(std::uint16_t raw) const override;
    std::wstring GetUnitText() const override;
};

class NqChTypeUV_INTENSITY_CUMULATIVE : public NqChTypeILLUMINANCE {
  public:
    static const NqChTypeUV_INTENSITY_CUMULATIVE instance;

  protected:
    constexpr NqChTypeUV_INTENSITY_CUMULATIVE() = default;

  public:
    std::vector<std::uint8_t> GetNoDataBytes() const override;
    bool IsNoData(std::uint16_t raw) const override;
    std::uint16_t GetMaxRaw() const override;
    double RawToValue(std::uint16_t raw) const override;
    std::uint16_t ValueToRaw(double value) const override;
    void FormatRaw(std::uint16_t raw, bool withUnit, std::wstring& out) const override;
    void FormatValue(std::uint16_t raw, std::wstring& out) const override;
    double RawToDisplayValue(std::uint16_t raw) const override;
    std::wstring GetUnitText() const override;
};

// Unsigned 16-bit codes that step by one between their minimum and maximum.
class NqChTypePrimitiveUINT16 : public NqChTypeBase {
  public:
    int GetRawSize() const override;
    std::uint16_t NextRaw(std::uint16_t raw) const override;
    std::uint16_t PrevRaw(std::uint16_t raw) const override;
    int RawToScaled(std::uint16_t raw) const override;
    std::uint16_t ScaledToRaw(int scaled) const override;
    double RawToValue(std::uint16_t raw) const override;
    std::uint16_t ValueToRaw(double value) const override;
    void FormatValue(std::uint16_t raw, std::wstring& out) const override;

  protected:
    constexpr NqChTypePrimitiveUINT16() = default;
    ~NqChTypePrimitiveUINT16() = default;
};

class NqChTypePULSE_PQW89 : public NqChTypePrimitiveUINT16 {
  public:
    static const NqChTypePULSE_PQW89 instance;

  protected:
    constexpr NqChTypePULSE_PQW89() = default;

  public:
    std::vector<std::uint8_t> GetNoDataBytes() const override;
    bool IsNoData(std::uint16_t raw) const override;
    std::uint16_t GetMaxRaw() const override;
    std::uint16_t GetMinRaw() const override;
    std::wstring GetUnitText() const override;
};

// PQW89 voltage: sign-magnitude millivolts.
class NqChTypeVOLTAGE_PQW89 : public NqChTypePrimitiveUINT16 {
  public:
    static const NqChTypeVOLTAGE_PQW89 instance;

  protected:
    constexpr NqChTypeVOLTAGE_PQW89() = default;

  public:
    std::vector<std::uint8_t> GetNoDataBytes() const override;
    bool IsNoData(std::uint16_t raw) const override;
    std::uint16_t GetMaxRaw() const override;
    std::uint16_t GetMinRaw() const override;
    int RawToScaled(std::uint16_t raw) const override;
    std::uint16_t ScaledToRaw(int scaled) const override;
    double RawToValue(std::uint16_t raw) const override;
    std::uint16_t ValueToRaw(double value) const override;
    void FormatRaw(std::uint16_t raw, bool withUnit, std::wstring& out) const override;
    void FormatValue(std::uint16_t raw, std::wstring& out) const override;
    std::wstring GetUnitText() const override;
};

class NqChTypePULSE_KVX848 : public NqChTypePrimitiveUINT16 {
  public:
    static const NqChTypePULSE_KVX848 instance;

  protected:
    constexpr NqChTypePULSE_KVX848() = default;

  public:
    std::vector<std::uint8_t> GetNoDataBytes() const override;
    bool IsNoData(std::uint16_t raw) const override;
    std::uint16_t GetMaxRaw() const override;
    std::uint16_t GetMinRaw() const override;
    std::wstring GetUnitText() const override;
};

class NqChTypeHZF3_UINT16 : public NqChTypePrimitiveUINT16 {
  public:
    static const NqChTypeHZF3_UINT16 instance;

  protected:
    constexpr NqChTypeHZF3_UINT16() = default;

  public:
    std::vector<std::uint8_t> GetNoDataBytes() const override;
    bool IsNoData(std::uint16_t raw) const override;
    std::uint16_t GetMaxRaw() const override;
    std::uint16_t GetMinRaw() const override;
    void FormatRaw(std::uint16_t raw, bool withUnit, std::wstring& out) const override;
    std::wstring GetUnitText() const override;
};

// 32-bit codes; their 16-bit operations are forbidden and throw SeriousError.
class NqChTypePrimitiveUINT32 : public NqChTypeBase {
  public:
    int GetRawSize() const override;
    bool IsNoData(std::uint16_t raw) const override;
    bool IsNoData32(std::uint32_t raw) const override;
    std::uint16_t GetMaxRaw() const override;
    std::uint32_t GetMaxRaw32() const override;
    std::uint16_t GetMinRaw() const override;
    std::uint32_t GetMinRaw32() const override;
    std::uint16_t NextRaw(std::uint16_t raw) const override;
    std::uint32_t NextRaw32(std::uint32_t raw) const override;
    std::uint16_t PrevRaw(std::uint16_t raw) const override;
    std::uint32_t PrevRaw32(std::uint32_t raw) const override;
    int RawToScaled(std::uint16_t raw) const override;
    int RawToScaled32(std::uint32_t raw) const override;
    std::uint16_t ScaledToRaw(int scaled) const override;
    std::uint32_t ScaledToRaw32(int scaled) const override;
    double RawToValue(std::uint16_t raw) const override;
    double RawToValue32(std::uint32_t raw) const override;
    std::uint16_t ValueToRaw(double value) const override;
    std::uint32_t ValueToRaw32(double value) const override;
    void FormatRaw(std::uint16_t raw, bool withUnit, std::wstring& out) const override;
    void FormatRaw32(std::uint32_t raw, bool withUnit, std::wstring& out) const override;
    void FormatValue(std::uint16_t raw, std::wstring& out) const override;
    void FormatValueA(std::uint16_t raw, std::string& out) const override;

  protected:
    constexpr NqChTypePrimitiveUINT32() = default;
    ~NqChTypePrimitiveUINT32() = default;
};

class NqChTypePULSE_KVX848_CUMULATIVE : public NqChTypePrimitiveUINT32 {
  public:
    static const NqChTypePULSE_KVX848_CUMULATIVE instance;

  protected:
    constexpr NqChTypePULSE_KVX848_CUMULATIVE() = default;

  public:
    std::vector<std::uint8_t> GetNoDataBytes() const override;
    std::wstring GetUnitText() const override;
};

// Small floating codes (see the table at the top).
class NqChTypeFloatingPointNumberType0 : public NqChTypeBase {
  public:
    int GetRawSize() const override;
    bool IsNoData(std::uint16_t raw) const override;
    std::uint16_t GetMaxRaw() const override;
    std::uint16_t GetMinRaw() const override;
    std::uint16_t NextRaw(std::uint16_t raw) const override;
    std::uint16_t PrevRaw(std::uint16_t raw) const override;
    int RawToScaled(std::uint16_t raw) const override;
    std::uint16_t ScaledToRaw(int scaled) const override;

  protected:
    constexpr NqChTypeFloatingPointNumberType0() = default;
    ~NqChTypeFloatingPointNumberType0() = default;
};

// Voltage in 100 uV steps, shown in mV or V.
class NqChTypeVOLTAGE_100_MICRO_V : public NqChTypeFloatingPointNumberType0 {
  public:
    static const NqChTypeVOLTAGE_100_MICRO_V instance;

  protected:
    constexpr NqChTypeVOLTAGE_100_MICRO_V() = default;

  public:
    std::vector<std::uint8_t> GetNoDataBytes() const override;
    double RawToValue(std::uint16_t raw) const override;
    std::uint16_t ValueToRaw(double value) const override;
    void FormatRaw(std::uint16_t raw, bool withUnit, std::wstring& out) const override;
    void FormatValue(std::uint16_t raw, std::wstring& out) const override;
    double RawToDisplayValue(std::uint16_t raw) const override;
    std::wstring GetUnitText() const override;
};

// Current in 10 uA steps, shown in mA or A.
class NqChTypeCURRENT_10_MICRO_A : public NqChTypeFloatingPointNumberType0 {
  public:
    static const NqChTypeCURRENT_10_MICRO_A instance;

  protected:
    constexpr NqChTypeCURRENT_10_MICRO_A() = default;

  public:
    std::vector<std::uint8_t> GetNoDataBytes() const override;
    double RawToValue(std::uint16_t raw) const override;
    std::uint16_t ValueToRaw(double value) const override;
    void FormatRaw(std::uint16_t raw, bool withUnit, std::wstring& out) const override;
    void FormatValue(std::uint16_t raw, std::wstring& out) const override;
    std::wstring GetUnitText() const override;
};

class NqChTypeCO2 : public NqChTypeFloatingPointNumberType0 {
  public:
    static const NqChTypeCO2 instance;

  protected:
    constexpr NqChTypeCO2() = default;

  public:
    std::vector<std::uint8_t> GetNoDataBytes() const override;
    double RawToValue(std::uint16_t raw) const override;
    std::uint16_t ValueToRaw(double value) const override;
    void FormatValue(std::uint16_t raw, std::wstring& out) const override;
    std::wstring GetUnitText() const override;
};

// Sound level in 0.1 dB steps.
class NqChTypeLX_100_MICRO_DB : public NqChTypeFloatingPointNumberType0 {
  public:
    static const NqChTypeLX_100_MICRO_DB instance;

  protected:
    constexpr NqChTypeLX_100_MICRO_DB() = default;

  public:
    std::vector<std::uint8_t> GetNoDataBytes() const override;
    double RawToValue(std::uint16_t raw) const override;
    std::uint16_t ValueToRaw(double value) const override;
    void FormatValue(std::uint16_t raw, std::wstring& out) const override;
    double RawToDisplayValue(std::uint16_t raw) const override;
    std::wstring GetUnitText() const override;
};

// Every type code the family does not know: the plain 16-bit code, no unit, no range.
class NqChTypeNull : public NqChTypeBase {
  public:
    static const NqChTypeNull instance;

  protected:
    constexpr NqChTypeNull() = default;

  public:
    std::vector<std::uint8_t> GetNoDataBytes() const override;
    int GetRawSize() const override;
    bool IsNoData(std::uint16_t raw) const override;
    std::uint16_t GetMaxRaw() const override;
    std::uint16_t GetMinRaw() const override;
    std::uint16_t NextRaw(std::uint16_t raw) const override;
    std::uint16_t PrevRaw(std::uint16_t raw) const override;
    int RawToScaled(std::uint16_t raw) const override;
    std::uint16_t ScaledToRaw(int scaled) const override;
    double RawToValue(std::uint16_t raw) const override;
    std::uint16_t ValueToRaw(double value) const override;
    void FormatRaw(std::uint16_t raw, bool withUnit, std::wstring& out) const override;
    void FormatValue(std::uint16_t raw, std::wstring& out) const override;
    std::wstring GetUnitText() const override;
};

// The channel type of a type code; NqChTypeNull's instance for a code the family does not know,
// never null.
const NqChTypeBase* GetNqChType(int typeCode);

}  // namespace norvaq::detail
