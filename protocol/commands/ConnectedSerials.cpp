// Listing the base units on USB, through the base-unit link library.
#include <algorithm>

#include "NqKVX844Comm/NqKVX844Comm.h"
#include "TextHelpers.h"

namespace {

// The library never reports more units than it has COM ports to look at.
constexpr std::size_t kMaxUnits = 256;

}  // namespace

int GetConnectedSerials(std::uint16_t productId, std::vector<std::uint32_t>& out) {
    out.assign(kMaxUnits, 0);
    const int found = NqKVX844_GetSerial(out.data(), static_cast<std::int32_t>(out.size()),
                                         productId, productId == NQKVX844_PID_COLLECTOR ? 1 : 0);
    if (found < 1) {
        out.clear();
        return 0;
    }
    const std::size_t count = std::min(static_cast<std::size_t>(found), kMaxUnits);
    out.resize(count);
    std::sort(out.begin(), out.end());
    return static_cast<int>(count);
}
