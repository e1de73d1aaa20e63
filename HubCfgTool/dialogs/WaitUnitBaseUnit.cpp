#include "dialogs/WaitUnitBaseUnit.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "NqKVX844Comm/NqKVX844Comm.h"
#include "SerialNumber/SerialNumber.h"

namespace {

using norvaq::serial::HasVariantFlag;
using norvaq::serial::ModelLetter;

constexpr std::size_t kMaxPorts = 256;

// The units listed under each product id.
bool IsCollectorLetter(unsigned letter) {
    return letter == ')' || letter == '*';
}
bool IsLatchedLetter(unsigned letter) {
    return letter >= 'M' && letter <= 'Q';
}

}  // namespace

bool WaitUnit_BaseUnit::Check(unsigned& serial) {
    if (!FindUnit(serial)) return false;
    return !readFlag || ReadSettings(serial);
}

bool WaitUnit_BaseUnit::Accepts(std::uint32_t serial) const {
    switch (ModelLetter(serial)) {
        case 'M':
        case '+':
            return acceptMPlus != 0;
        case 'O':
            return acceptO != 0;
        case 'Q':
            return acceptQ != 0 && !HasVariantFlag(serial);
        case 'N':
            return acceptN != 0;
        case 'P':
            return acceptP != 0;
        case ')':
        case '*':
            return acceptCollector != 0;
        default:
            return false;
    }
}

void WaitUnit_BaseUnit::SetExpectedSerial(unsigned serial) {
    const unsigned letter = ModelLetter(serial);
    const bool kept = IsCollectorLetter(letter) || letter == '+' ||
                      (IsLatchedLetter(letter) && !(letter == 'Q' && HasVariantFlag(serial)));
    expectedSerial_ = kept ? serial : 0;
}

bool WaitUnit_BaseUnit::PollProduct(std::uint16_t productId, int noLatch, unsigned& serial) {
    std::array<std::uint8_t, kMaxPorts> status{};
    if (NqKVX844_GetConnectNum(status.data(), static_cast<std::int32_t>(status.size()), productId,
                               noLatch) <= 0)
        return false;
    std::vector<std::uint32_t> listed(kMaxPorts, 0);
    const std::int32_t count = NqKVX844_GetSerial(
        listed.data(), static_cast<std::int32_t>(listed.size()), productId, noLatch);
    if (count <= 0) return false;
    listed.resize(std::min(static_cast<std::size_t>(count), kMaxPorts));
    std::sort(listed.begin(), listed.end());
    std::erase_if(listed, [this](std::uint32_t s) { return !Accepts(s); });
    if (listed.empty()) return false;
    serials = std::move(listed);
    if (expectedSerial_ == 0) {
        serial = serials.front();
        return true;
    }
    if (std::binary_search(serials.begin(), serials.end(), expectedSerial_)) {
        serial = expectedSerial_;
        return true;
    }
    serial = 0;
    return false;
}

bool WaitUnit_BaseUnit::FindUnit(unsigned& serial) {
    unsigned polled = 0;
    if (expectedSerial_ != 0) {
        const unsigned letter = ModelLetter(expectedSerial_);
        if (HasVariantFlag(expectedSerial_) && (letter == 'Q' || letter == 'a' || letter == 'c'))
            return false;
        bool found = false;
        if (IsCollectorLetter(letter)) {
            found = PollProduct(NQKVX844_PID_COLLECTOR, 1, polled) &&
                    IsCollectorLetter(ModelLetter(polled));
        } else if (letter == '+') {
            found = PollProduct(NQKVX844_PID_BASE_PLUS, 1, polled) && ModelLetter(polled) == '+';
        } else if (IsLatchedLetter(letter)) {
            found = PollProduct(NQKVX844_PID_BASE_UNIT, 0, polled) &&
                    IsLatchedLetter(ModelLetter(polled));
        }
        if (found) serial = polled;
        return found;
    }
    if ((acceptMPlus || acceptO || acceptQ || acceptN || acceptP) &&
        PollProduct(NQKVX844_PID_BASE_UNIT, 0, polled) && IsLatchedLetter(ModelLetter(polled))) {
        serial = polled;
        return true;
    }
    if (acceptCollector && PollProduct(NQKVX844_PID_COLLECTOR, 1, polled) &&
        IsCollectorLetter(ModelLetter(polled))) {
        serial = polled;
        return true;
    }
    if (acceptMPlus && PollProduct(NQKVX844_PID_BASE_PLUS, 1, polled) &&
        ModelLetter(polled) == '+') {
        serial = polled;
        return true;
    }
    return false;
}

bool WaitUnit_BaseUnit::ReadSettings(unsigned) {
    return true;
}

bool WaitUnit_BaseUnit::RunAndWait(CmdThreadParam& run) {
    if (!run.Start()) return false;
    while (run.busy) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return true;
}
