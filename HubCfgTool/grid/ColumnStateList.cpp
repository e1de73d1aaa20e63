#include "grid/ColumnStateList.h"

#include <climits>

#include "grid/SplitString.h"

namespace {

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

const wchar_t* SkipToDigit(const wchar_t* p) {
    while (*p && !IsDigit(*p)) ++p;
    return p;
}

// Reads the digits at p (0 when there are none) and moves p past them. A stored text is outside
// input: an endless run of digits saturates instead of overflowing.
int ReadNumber(const wchar_t*& p) {
    long long n = 0;
    for (; IsDigit(*p); ++p) {
        n = n * 10 + (*p - L'0');
        if (n > INT_MAX) n = INT_MAX;
    }
    return static_cast<int>(n);
}

}  // namespace

bool ColumnStateList::FromString(const std::wstring& text) {
    clear();
    for (const std::wstring& piece : SplitString(text.c_str(), L',')) {
        const wchar_t* p = SkipToDigit(piece.c_str());
        ColumnState s;
        s.order = ReadNumber(p);
        p = SkipToDigit(p);
        s.visible = ReadNumber(p);
        p = SkipToDigit(p);
        s.width = ReadNumber(p);
        push_back(s);
    }
    return true;
}

std::wstring ColumnStateList::ToString() const {
    std::wstring text;
    for (const ColumnState& s : *this) {
        text += std::to_wstring(s.order) + L' ' + std::to_wstring(s.visible) + L' ' +
                std::to_wstring(s.width) + L',';
    }
    while (!text.empty() && text.back() == L',') text.pop_back();
    return text;
}
