#include "check/UpdateRecord.h"

#include <climits>

namespace {

bool isSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

// One "%d": false when no digit follows. A number too large for an int is held at its limit,
// as the C library's conversion does, never overflowed.
bool scanNumber(std::wstring_view text, std::size_t& at, int& out) {
    while (at < text.size() && isSpace(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';
    const std::size_t first = at;
    long long value = 0;
    while (at < text.size() && text[at] >= L'0' && text[at] <= L'9') {
        if (value <= INT_MAX) value = value * 10 + (text[at] - L'0');
        ++at;
    }
    if (at == first) return false;
    if (negative) value = -value;
    out = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    return true;
}

}  // namespace

VersionText ScanVersion(std::wstring_view text) {
    VersionText v;
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != L'.') break;
            ++at;
        }
        if (!scanNumber(text, at, v.numbers[i])) break;
        v.count = i + 1;
    }
    return v;
}

std::optional<std::array<int, 3>> ReadVersion(std::wstring_view text) {
    const VersionText v = ScanVersion(text);
    if (v.count < 2) return std::nullopt;
    return v.numbers;
}
