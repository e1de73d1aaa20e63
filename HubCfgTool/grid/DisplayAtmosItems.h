#pragma once
// Two settings of the USB-connectable loggers edited in popups under their item: the channels
// the KVX-832's display shows in rotation (a mask, bit 0 = Ch.1), and the air pressure in hPa
// with which the KVX-835 compensates its CO2 reading (also computed from an altitude).
#include <array>
#include <cstdint>
#include <string>

#include "grid/PUPGPBase.h"

class PGPKVX832Display : public PUPGPBase {
  public:
    PGPKVX832Display(std::wstring name, std::wstring description, std::uintptr_t data);
    // "Ch.1,Ch.3" for bits 0 and 2; empty for 0.
    std::wstring FormatProperty() const override;
    bool OnClickButton(const PopupAnchor& anchor) override;
};

class DlgPopupKVX832DisplayLogic {
  public:
    // The flags from bits 0 to 5 of a mask; the boxes start as the flags.
    void SetMask(std::uint32_t mask);
    std::uint32_t Mask() const;
    // "OK": takes the boxes when any differs from its flag.
    void OnOK();
    std::array<bool, 6> flags{};
    std::array<bool, 6> boxes{};  // what the check boxes 530 to 535 show
    bool changed = false;
};

class PGPKVX835Atmos : public PUPGPBase {
  public:
    PGPKVX835Atmos(std::wstring name, std::wstring description, std::uintptr_t data);
    // "%d hPa".
    std::wstring FormatProperty() const override;
    bool OnClickButton(const PopupAnchor& anchor) override;
};

// The standard barometric formula at 25 °C, hPa at an altitude in metres (0 for altitudes
// whose pressure would not be a 16-bit number).
std::uint16_t PressureFromAltitude(int metres);
// The CO2 unit's compensation pair of a pressure; false when either number does not fit
// 16 signed bits (checked before it is narrowed).
bool PressureCompensationPair(int hectopascal, int& first, int& second);

class DlgPopupKVX835AtmosphericLogic {
  public:
    void Init(int pressure, int altitude);
    // Edit 1004 (altitude) changed: the pressure edit gets the computed pressure.
    void OnAltitudeChanged(const std::wstring& text);
    // Edit 1003 (pressure) changed: "OK" follows the validity of its compensation pair.
    void OnPressureChanged(const std::wstring& text);
    void OnOK();

    int pressure = 0;
    int altitude = 0;
    bool initialised = false;
    bool changed = false;
    std::wstring pressureText, altitudeText;  // the two edits, at most four digits each
    bool okEnabled = true;
};
