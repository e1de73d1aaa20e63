/*
 * Produces the remote-unit list as plain strings, the headings from text resources and each row
 * from one unit's record. Both functions fill arrays by the same column numbers, so a column moved
 * in one must be moved in the other.
 */
#include "pages/RemoteUnitRows.h"

#include "NqChType/NqChType.h"
#include "TextHelpers.h"
#include "app/UiHelpers.h"
#include "nq/textformat.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

enum : int { kCelsius = 13, kFahrenheit = 14, kLxType = 154 };

// A type code without a channel type gives an empty text, so the cell looks like a limit that is
// off.
std::wstring LimitText(int typeCode, std::int16_t raw) {
    std::wstring out;
    if (const auto* type = norvaq::detail::GetNqChType(typeCode))
        type->FormatRaw(static_cast<std::uint16_t>(raw), true, out);
    return out;
}

}  // namespace

std::array<std::wstring, kRemoteUnitColumns> RemoteUnitColumnHeadings() {
    std::array<std::wstring, kRemoteUnitColumns> h;
    const unsigned ids[] = {2393, 2362, 2135, 2289, 2288, 2123, 2272};
    for (std::size_t i = 0; i < std::size(ids); ++i) h[i] = LoadText(ids[i]);
    const std::wstring upper = LoadText(2488), lower = LoadText(2489);
    // n = 1 fills columns 7 and 8, n = 4 fills 13 and 14.
    for (int n = 1; n <= 4; ++n) {
        h[static_cast<std::size_t>(5 + 2 * n)] = nq::text::format(upper, {n, L""});
        h[static_cast<std::size_t>(6 + 2 * n)] = nq::text::format(lower, {n, L""});
    }
    h[15] = nq::text::format(upper, {5, L""});
    h[16] = nq::text::format(upper, {6, L""});
    return h;
}

std::array<std::wstring, kRemoteUnitColumns> RemoteUnitRowTexts(const PrmRemote& u) {
    std::array<std::wstring, kRemoteUnitColumns> t;
    t[0] = GetRemoteUnitModelName(u);
    t[1] = FormatWString(L"%08X", u.serial);
    t[2] = u.groupName;
    const auto numbers = static_cast<std::uint32_t>(u.unitNumber);
    t[3] = FormatWString(L"%d", numbers & 0xFF);
    // One number per byte, lowest byte first, up to the first zero byte: 0x0605 gives "5, 6". The
    // lowest byte is printed even when it is 0.
    for (int shift = 8; shift < 32; shift += 8) {
        const unsigned n = (numbers >> shift) & 0xFF;
        if (n == 0) break;
        t[3] += FormatWString(L", %d", n);
    }
    t[4] = u.name;
    t[5] = FormatWString(L"%d", u.channel);
    t[6] = FormatInterval(u.recordingInterval);
    if (u.alarmMonitoring == 0) return t;
    for (std::size_t ch = 0; ch < kRemoteChannels; ++ch) {
        int type = u.channelTypes[ch];
        if (ch < 4) {
            if (ch == 0 && u.lx != 0) type = kLxType;
            if (type == kCelsius && (u.temperatureUnit & 1)) type = kFahrenheit;
        }
        const ChannelAlarm& a = u.alarms[ch];
        // Index 1 gives column 9 with its lower limit in 10; indexes 4 and 5 give 15 and 16 and
        // have no lower column.
        const std::size_t upperColumn = ch < 4 ? 7 + 2 * ch : 11 + ch;
        if (a.upperEnabled) t[upperColumn] = LimitText(type, a.upperLimit);
        if (ch < 4 && a.lowerEnabled) t[upperColumn + 1] = LimitText(type, a.lowerLimit);
    }
    return t;
}
