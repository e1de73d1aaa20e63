/*
 * Reads two passcodes from the registry key that also holds the scrambler's strings, and packs
 * their digits into 32-bit numbers. Nothing is cached, so a changed setting counts from the next
 * call.
 */
#include "app/BlePasscodes.h"

#include "app/AppStartup.h"
#include "nq/codepage.h"
#include "nq/registry.h"

namespace {

std::uint32_t PasscodeSetting(const char* name) {
    std::uint32_t passcode = 0;
    try {
        if (auto key = nq::reg::Key::open(nq::reg::Hive::LocalMachine, kScrambleKeysKey)) {
            if (auto v = key->getString(name);
                v && ParseBlePasscode(nq::codepage::utf8ToWide(*v), passcode))
                return passcode;
        }
    } catch (const nq::reg::Error&) {
        // An unreadable store leaves the default, as a missing value does.
    }
    ParseBlePasscode(nq::codepage::utf8ToWide(kDefaultBlePasscode), passcode);
    return passcode;
}

}  // namespace

bool ParseBlePasscode(const std::wstring& digits, std::uint32_t& out) {
    // Eight digits of four bits each fill the 32 bits exactly.
    if (digits.size() != 8) return false;
    std::uint32_t value = 0;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9') return false;
        // Shifts by one hexadecimal place per digit: "12" at the end of the text goes from 0x1 to
        // 0x12. The letters A to F are refused above.
        value = (value << 4) | static_cast<std::uint32_t>(c - L'0');
    }
    // Written only once the whole text has passed, so a refused text leaves out as it was.
    out = value;
    return true;
}

std::uint32_t RegistrationBlePasscode() {
    return PasscodeSetting(kRegistrationBlePasscodeValue);
}
std::uint32_t RepeaterBlePasscode() {
    return PasscodeSetting(kRepeaterBlePasscodeValue);
}
