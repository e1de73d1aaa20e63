/*
 * Presents two logger settings as grid items edited through a button, and holds the window-free
 * logic of their popups. On a click the item loads its number into a logic object on the stack,
 * has the popup host run it, and writes the result back only if the popup ended with OK and the
 * logic set changed. The logic keeps the edited state apart from the accepted one until OnOK.
 */
#include "grid/DisplayAtmosItems.h"

#include <cmath>

#include "grid/PUPGPBase.h"
#include "grid/PopupHost.h"
#include "text/LoadText.h"

// ---- KVX-832 display channels

PGPKVX832Display::PGPKVX832Display(std::wstring name, std::wstring description, std::uintptr_t data)
    : PUPGPBase(std::move(name), PropValue::UInt(1), std::move(description), data) {
    SetHasButton(true);
    AllowEdit(false);
}

// Each channel adds its own comma and the last one is stripped: mask 5 builds "Ch.1,Ch.3," and
// returns "Ch.1,Ch.3".
std::wstring PGPKVX832Display::FormatProperty() const {
    std::wstring out;
    auto mask = static_cast<std::uint32_t>(value_.num);
    for (int i = 0; i < 6; ++i)
        if (mask & (1u << i)) out += L"Ch." + std::to_wstring(i + 1) + L",";
    while (!out.empty() && out.back() == L',') out.pop_back();
    return out;
}

bool PGPKVX832Display::OnClickButton(const PopupAnchor& anchor) {
    return WithPopup([&](PopupHost& host) {
        DlgPopupKVX832DisplayLogic popup;
        popup.SetMask(static_cast<std::uint32_t>(value_.num));
        if (!host.RunKVX832Display(popup, anchor) || !popup.changed) return false;
        SetValue(PropValue::UInt(popup.Mask()));
        return true;
    });
}

// Bits above 5 are dropped here, so they are missing from the value stored after a change.
void DlgPopupKVX832DisplayLogic::SetMask(std::uint32_t mask) {
    for (int i = 0; i < 6; ++i) flags[i] = (mask & (1u << i)) != 0;
    boxes = flags;
    changed = false;
}

std::uint32_t DlgPopupKVX832DisplayLogic::Mask() const {
    std::uint32_t mask = 0;
    for (int i = 0; i < 6; ++i)
        if (flags[i]) mask |= 1u << i;
    return mask;
}

void DlgPopupKVX832DisplayLogic::OnOK() {
    // Compares the end states, so a box ticked and cleared again is no change.
    if (boxes != flags) {
        flags = boxes;
        changed = true;
    }
}

// ---- KVX-835 air pressure

PGPKVX835Atmos::PGPKVX835Atmos(std::wstring name, std::wstring description, std::uintptr_t data)
    : PUPGPBase(std::move(name), PropValue::UInt(0), std::move(description), data) {
    SetHasButton(true);
    AllowEdit(false);
}

std::wstring PGPKVX835Atmos::FormatProperty() const {
    return std::to_wstring(static_cast<int>(value_.num)) + L" hPa";
}

bool PGPKVX835Atmos::OnClickButton(const PopupAnchor& anchor) {
    return WithPopup([&](PopupHost& host) {
        DlgPopupKVX835AtmosphericLogic popup;
        // The item stores no altitude, so that edit opens at 0.
        popup.Init(static_cast<int>(value_.num), 0);
        if (!host.RunKVX835Atmospheric(popup, anchor) || !popup.changed) return false;
        SetValue(PropValue::UInt(static_cast<unsigned>(popup.pressure)));
        return true;
    });
}

std::uint16_t PressureFromAltitude(int metres) {
    // The added 0.5 makes the cast round: 1000 m gives about 902.39 and returns 902. Far above the
    // edit's range the base turns negative and pow yields NaN, which the next line maps to 0.
    double p = 1013.25 * std::pow(1.0 - metres * 0.0065 / (25.0 + 273.15), 5.257) + 0.5;
    if (!std::isfinite(p) || p < 0 || p > 65535) return 0;
    return static_cast<std::uint16_t>(p);
}

bool PressureCompensationPair(int hectopascal, int& first, int& second) {
    // For 1013 hPa x is 0.9996 and the pair is 1 and 10004. For 400 hPa x is only 0.0188, so the
    // second number is about 531914 and the pair is refused, leaving both outputs untouched.
    double x = (hectopascal / 10.0 - 101.325) * 0.016 + 1.0;
    double a = std::trunc((390.0 - 390.0 * x) * 10.0);
    double b = std::trunc(10000.0 / x);
    auto fits = [](double v) { return std::isfinite(v) && v >= -32768 && v <= 32767; };
    if (!fits(a) || !fits(b)) return false;
    first = static_cast<int>(a);
    second = static_cast<int>(b);
    return true;
}

namespace {
int EditNumber(const std::wstring& text) {
    // Digits only (number edits); an empty edit reads as 0.
    int v = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') break;
        v = v * 10 + (c - L'0');
        // Stops before the next multiplication could overflow an int.
        if (v > 99999999) break;
    }
    return v;
}
}  // namespace

void DlgPopupKVX835AtmosphericLogic::Init(int p, int h) {
    pressure = p;
    altitude = h;
    pressureText = std::to_wstring(p).substr(0, 4);
    altitudeText = std::to_wstring(h).substr(0, 4);
    changed = false;
    initialised = true;
    // Sets okEnabled for the opening value too.
    OnPressureChanged(pressureText);
}

void DlgPopupKVX835AtmosphericLogic::OnAltitudeChanged(const std::wstring& text) {
    altitudeText = text;
    if (!initialised) return;
    altitude = EditNumber(text);
    // Goes through the pressure handler so that okEnabled follows the computed pressure as well.
    OnPressureChanged(std::to_wstring(PressureFromAltitude(altitude)));
}

void DlgPopupKVX835AtmosphericLogic::OnPressureChanged(const std::wstring& text) {
    pressureText = text;
    int first = 0, second = 0;
    okEnabled = PressureCompensationPair(EditNumber(text), first, second);
}

void DlgPopupKVX835AtmosphericLogic::OnOK() {
    int p = EditNumber(pressureText);
    // Compares numbers, not text, so "0900" equals 900.
    if (p != pressure) {
        pressure = p;
        changed = true;
    }
}
