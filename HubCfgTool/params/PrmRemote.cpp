/*
 * Moves, compares and orders remote-unit records. A move hands over the scale expressions and the
 * raw block and copies the rest, so the source still has its names and numbers for sorting or
 * comparing. Equality takes in the settings a user can change and masks or skips the others.
 * Ordering runs through CompareGroupNames, which RemoteUnitLess uses before it looks at unit
 * numbers; LowerBoundRemoteUnit finds the right place only in a list sorted by this same order.
 */
#include "params/PrmRemote.h"

#include "SerialNumber/SerialNumber.h"
#include "nq/codepage.h"

namespace {

constexpr int kInputPulse = norvaq::serial::kInputPulse;

using norvaq::serial::IsKVX848;

// Can be true only where wchar_t is wider than 16 bits. With 16-bit wchar_t the plain comparison
// already goes by code units.
bool HasSupplementary(const std::wstring& s) {
    for (wchar_t c : s)
        if (static_cast<std::uint32_t>(c) > 0xFFFF) return true;
    return false;
}

}  // namespace

PrmRemote::PrmRemote() : scaleExprs(2), rawBlock(kRemoteBlockSize, 0) {}

PrmRemote::PrmRemote(PrmRemote&& other) noexcept : PrmRemote() {
    *this = std::move(other);
}

PrmRemote& PrmRemote::operator=(PrmRemote&& other) noexcept {
    if (this == &other) return *this;
    // The vectors leave the source before the copy below, so that the copy meets empty ones and
    // does not duplicate their contents.
    std::vector<ScaleExpr> exprs = std::move(other.scaleExprs);
    std::vector<std::uint8_t> block = std::move(other.rawBlock);
    other.scaleExprs.clear();
    other.rawBlock.clear();
    // Everything else is copied; the source keeps its texts.
    try {
        *this = static_cast<const PrmRemote&>(other);
    } catch (...) {
        // Out of memory while copying texts: the vectors are still handed over.
    }
    // Must follow the copy, which has just replaced both vectors with the source's emptied ones.
    scaleExprs = std::move(exprs);
    rawBlock = std::move(block);
    return *this;
}

bool PrmRemote::operator==(const PrmRemote& o) const {
    if (!(serial == o.serial && groupName == o.groupName && unitNumber == o.unitNumber &&
          (repeaterNumber & 0xFF) == (o.repeaterNumber & 0xFF) && name == o.name &&
          channel == o.channel && band == o.band && recordingMode == o.recordingMode &&
          recordingInterval == o.recordingInterval && minuteInterval == o.minuteInterval &&
          alarmMonitoring == o.alarmMonitoring && autoDownload == o.autoDownload &&
          alarms == o.alarms && optionFlag == o.optionFlag && spareValue == o.spareValue &&
          inputType == o.inputType && startTime == o.startTime &&
          temperatureUnit == o.temperatureUnit && keyLock == o.keyLock &&
          downloadOption == o.downloadOption && displayChannels == o.displayChannels &&
          measurementMode == o.measurementMode && measurementCount == o.measurementCount &&
          rangeOption == o.rangeOption && preheat == o.preheat && preheatTime == o.preheatTime &&
          pulseDisplay == o.pulseDisplay && pulseOption == o.pulseOption))
        return false;
    // A pulse module's channel 1 type says what is counted, which the user chooses.
    if (IsKVX848(serial) && inputType == kInputPulse && channelTypes[0] != o.channelTypes[0])
        return false;
    if (!(keyLock835 == o.keyLock835 && downloadOption835 == o.downloadOption835 &&
          display835 == o.display835 && option835 == o.option835 &&
          autoCalibration == o.autoCalibration && atmosphericPressure == o.atmosphericPressure))
        return false;
    // Vector comparison includes the length, so a record whose expressions were moved away differs
    // from a default one.
    if (scaleExprs != o.scaleExprs) return false;
    return bluetoothEnable == o.bluetoothEnable && bluetoothPasscode == o.bluetoothPasscode &&
           lx == o.lx && lxField1 == o.lxField1 && lxField2 == o.lxField2 && lxField3 == o.lxField3;
}

int CompareGroupNames(const std::wstring& a, const std::wstring& b) {
    // Within the basic plane code points and UTF-16 code units order alike; characters beyond
    // it order by their surrogates, as the names always have.
    if (!HasSupplementary(a) && !HasSupplementary(b)) return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
    // U+1F600 becomes D83D DE00 and so orders before U+FF21, although its code point is larger.
    const std::u16string ua = nq::codepage::wideToUtf16le(a);
    const std::u16string ub = nq::codepage::wideToUtf16le(b);
    const int r = ua.compare(ub);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

bool RemoteUnitLess(const PrmRemote& a, const PrmRemote& b) {
    const int byName = CompareGroupNames(a.groupName, b.groupName);
    if (byName != 0) return byName < 0;
    // A unit holding numbers 5 and 6 has unitNumber 0x0605 and orders as 5.
    return (a.unitNumber & 0xFF) < (b.unitNumber & 0xFF);
}
