#pragma once
// The Bluetooth passcodes the utility gives units: the one a Bluetooth remote unit is registered
// with (the settings dialog offers it for a new unit) and the default a repeater is given. Both
// are settings, string values of eight decimal digits under
// HKLM\SOFTWARE\NORVAQ CORPORATION\HubCfgTool ("RegistrationBlePasscode",
// "RepeaterBlePasscode"); a value that is missing or not eight digits gives "00000000". Each
// typed digit is one hexadecimal digit of the 32-bit passcode the unit takes, as the dialogs
// store it ("00001234" is 0x1234).
#include <cstdint>
#include <string>

inline constexpr const char* kRegistrationBlePasscodeValue = "RegistrationBlePasscode";
inline constexpr const char* kRepeaterBlePasscodeValue = "RepeaterBlePasscode";
inline constexpr const char* kDefaultBlePasscode = "00000000";

// The eight digits as the passcode number; false (out unchanged) for any other text.
bool ParseBlePasscode(const std::wstring& digits, std::uint32_t& out);

std::uint32_t RegistrationBlePasscode();
std::uint32_t RepeaterBlePasscode();
