/*
 * Turns channel-value text into numbers and into the plain number text of an edit.
 * ParseChannelValue goes through LeadingNumber, which trims the text, has ScanNumber measure the
 * number at its start and converts just that part. NormalizeValueText takes the same steps itself,
 * because it also needs the unit behind the number. No state is kept between calls.
 */
#include "grid/ChValueText.h"

#include <cmath>
#include <cstdlib>
#include <cwctype>

#include "NqChType/NqChType.h"
#include "TextHelpers.h"

using norvaq::detail::GetNqChType;

std::wstring TrimBlanks(const std::wstring& text) {
    const wchar_t* blanks = L" \t\r\n\v\f";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::size_t ScanNumber(const std::wstring& t) {
    auto digit = [&](size_t i) { return i < t.size() && t[i] >= L'0' && t[i] <= L'9'; };
    size_t i = 0;
    if (i < t.size() && (t[i] == L'+' || t[i] == L'-')) ++i;
    if (!digit(i)) return 0;
    // "007" and "00.5" give 0 as a whole, while "0" and "0.5" pass.
    if (t[i] == L'0' && digit(i + 1)) return 0;
    while (digit(i)) ++i;
    if (i < t.size() && t[i] == L'.') {
        // A point without a digit after it spoils the whole number: "5." gives 0, not a length of
        // 1.
        if (!digit(i + 1)) return 0;
        ++i;
        while (digit(i)) ++i;
    }
    if (i < t.size() && (t[i] == L'e' || t[i] == L'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == L'+' || t[j] == L'-')) ++j;
        if (!digit(j)) return 0;
        while (digit(j)) ++j;
        i = j;
    }
    return i;
}

bool LeadingNumber(const std::wstring& text, double& value) {
    std::wstring t = TrimBlanks(text);
    size_t n = ScanNumber(t);
    if (n == 0) return false;
    // The cut keeps wcstod to what ScanNumber accepted. Given all of "0x10" it would read
    // hexadecimal 16; cut to "0" it gives 0.
    value = std::wcstod(t.substr(0, n).c_str(), nullptr);
    return true;
}

bool ParseChannelValue(int chType, const std::wstring& text, double& value) {
    double v = 0;
    if (!LeadingNumber(text, v)) return false;
    // Zero, negative and infinite values ("1e999") skip the step search and are returned as they
    // are.
    if (v > 0 && std::isfinite(v)) {
        const auto* type = GetNqChType(chType);
        // Beyond the type's range the value is only compared, never converted.
        if (v < type->RawToValue(type->GetMaxRaw())) {
            std::uint16_t raw = type->ValueToRaw(v);
            std::uint16_t next = type->NextRaw(raw);
            // With steps at 10 and 11, a typed 10.4 whose raw step is 10 becomes 11. When there is
            // no further step, next equals raw and v stays as typed.
            if (v > type->RawToValue(raw) && next != raw) v = type->RawToValue(next);
        }
    }
    value = v;
    return true;
}

std::wstring NormalizeValueText(int chType, const std::wstring& text) {
    std::wstring t = TrimBlanks(text);
    size_t n = ScanNumber(t);
    if (n == 0) return {};
    std::wstring number = t.substr(0, n);
    std::wstring unit = t.substr(n);
    // When only blanks follow the number, the search gives npos and erase clears the whole unit.
    unit.erase(0, unit.find_first_not_of(L" \t"));
    wchar_t prefix = unit.empty() ? L'\0' : unit[0];
    double v = std::wcstod(number.c_str(), nullptr);
    switch (chType) {
        case 13:
        case 14:
        case 208:
        case 209:
            return number;
        case 73: {
            if (prefix == L'k') v *= 1000;
            // The small addition comes before the format is chosen, so 99.9995 counts as 100.0005
            // and prints as "100.0", not "100.00". "1.5 klx" becomes 1500.001 and prints as
            // "1500".
            double x = v + 0.001;
            return FormatWString(x < 100 ? L"%.2f" : x < 1000 ? L"%.1f" : L"%.0f", x);
        }
        case 85: {
            double h = v + 0.0001;
            return FormatWString(h < 10 ? L"%.3f" : L"%.2f", h);
        }
        case 329: {
            if (prefix == L'k')
                v *= 1000;
            else if (prefix == L'M')
                v *= 1000000;
            // The fraction is dropped, not rounded: 2.5 gives 2. The 0.1 lifts a product that
            // lands just below a whole number, so 1000.9999 still gives 1001.
            return FormatWString(L"%.0f", std::floor(v + 0.1));
        }
        case 341: {
            if (prefix == L'm') v *= 0.001;
            double o = v + 0.0000001;
            // Smaller values get more decimals: "5 m" scales to 0.005 and prints as "0.005000".
            const wchar_t* f = o < 0.01  ? L"%.6f"
                               : o < 0.1 ? L"%.5f"
                               : o < 1   ? L"%.4f"
                               : o < 10  ? L"%.3f"
                                         : L"%.2f";
            return FormatWString(f, o);
        }
        default:
            return t;
    }
}
