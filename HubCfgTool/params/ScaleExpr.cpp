#include "params/ScaleExpr.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>

#include "TextHelpers.h"

namespace {

constexpr std::size_t kUnitTextBytes = 64;

// The digit count comes from the user or from a unit's stored text, so it is bounded before it
// shapes a number text: below 2 the cut of the last digit would leave no digit at all (every
// value would read as 0), and a double carries no more than 17 significant digits.
int FormatDigits(int digits) {
    return std::clamp(digits, 2, 17);
}

std::wstring Widen(std::string_view ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

// Number texts are formatted and read without the C locale settings of the program (which
// may use another decimal point): to_chars and a "C" strtod.
std::string Scientific(double value, int decimals) {
    char buf[64];
    const auto r =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, decimals);
    std::string text(buf, r.ptr);
    if (text.front() != '-') text.insert(0, "+");  // printf's "%+e"
    return text;
}

std::string Fixed(double value, int decimals) {
    // Up to 309 integer digits and, for the smallest values, some 340 decimals.
    char buf[1024];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string();
}

locale_t CLocale() {
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

// A text of the ASCII number form, as a double (0 for anything strtod cannot read).
double ReadDouble(const std::string& text) {
    return ::strtod_l(text.c_str(), nullptr, CLocale());
}

// atoi: leading blanks, a sign, digits up to the first other character; clamped to int.
int ReadInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::string Ascii(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t c : text) out += static_cast<char>(c);  // only called on IsNumberText texts
    return out;
}

double NumberOf(const std::wstring& text) {
    return ReadDouble(Ascii(text));
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

}  // namespace

void ScaleValue::Update() {
    if (!std::isfinite(value)) {
        // Only a caller that set the value itself gets here; keep it and say what it is.
        exponentText = displayText = std::isnan(value) ? L"nan" : value < 0 ? L"-inf" : L"inf";
        return;
    }
    const int n = FormatDigits(digits);

    // Round to n significant digits, then cut the last digit off (and a point left at the
    // end): +1.2346e+02 becomes +1.234e+02.
    const std::string printed = Scientific(value, n - 1);
    const std::size_t e = printed.find('e');
    std::string mantissa = printed.substr(0, e);
    const std::string exponent = printed.substr(e + 1);
    mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
    const std::string kept = mantissa + "e" + exponent;
    exponentText = Widen(kept);
    value = ReadDouble(kept);

    const int decimals = (n - 1) - ReadInt(exponent);
    std::string display;
    if (decimals > 0) {
        display = Fixed(value, decimals);
        if (trimZeros) {
            while (!display.empty() && display.back() == '0') display.pop_back();
        }
        if (!display.empty() && display.back() == '.') display.pop_back();
    } else {
        display = Fixed(value, 0);
    }
    displayText = Widen(display);
}

ScaleCoefficients::ScaleCoefficients() : a(1.0), b(0.0) {
    a.Update();
    b.Update();
}

std::wstring ScaleCoefficients::GetText() const {
    std::wstring text = L"y=";
    if (exponentForm) return text + a.exponentText + L"x" + b.exponentText;
    if (a.displayText != L"1") text += a.displayText;
    text += L"x";
    if (b.displayText != L"0") {
        if (b.value >= 0) text += L"+";
        text += b.displayText;
    }
    return text;
}

ScaleExpr::ScaleExpr() = default;

int ScaleExpr::Calculate() {
    double a = 0, b = 0;
    if (mode != kModeTwoPoints) {
        if (!IsNumberText(aText)) return kBadA;
        if (!IsNumberText(bText)) return kBadB;
        a = NumberOf(aText);
        b = NumberOf(bText);
    } else {
        if (!IsNumberText(x1Text)) return kBadX1;
        if (!IsNumberText(y1Text)) return kBadY1;
        if (!IsNumberText(x2Text)) return kBadX2;
        if (!IsNumberText(y2Text)) return kBadY2;
        const double x1 = NumberOf(x1Text), y1 = NumberOf(y1Text);
        const double x2 = NumberOf(x2Text), y2 = NumberOf(y2Text);
        if (x1 == x2) return kSamePoints;
        a = (y2 - y1) / (x2 - x1);
        b = y1 - x1 * a;
        // Points so close or values so large that the line cannot be held in a double are as
        // unusable as equal points.
        if (!std::isfinite(a) || !std::isfinite(b)) return kSamePoints;
    }
    coefficients.a.value = a;
    coefficients.a.Update();
    coefficients.b.value = b;
    coefficients.b.Update();
    return kOk;
}

std::string ScaleExpr::ToUnitText() const {
    if (!set) return "\n\n\n\n";
    return WideToAnsi(coefficients.a.displayText.c_str()) + "\n" +
           WideToAnsi(coefficients.b.displayText.c_str()) + "\n" +
           std::to_string(coefficients.digits) + "\n" + WideToAnsi(unit.c_str()) + "\n";
}

std::wstring FormatScaleValue(const ScaleCoefficients& coefficients, double value) {
    ScaleValue v(value, coefficients.digits);
    v.trimZeros = 0;
    v.Update();
    return v.displayText;
}

void ParseScaleExprText(std::string_view source, ScaleExpr& out, unsigned codepage) {
    out = ScaleExpr();
    out.coefficients.a.digits = 5;
    out.coefficients.a.Update();
    out.coefficients.b.digits = 5;
    out.coefficients.b.Update();
    out.coefficients.digits = 5;

    // One unit text is at most 64 bytes; never look beyond them or beyond what was given.
    std::string text(source.substr(0, std::min(source.size(), kUnitTextBytes)));
    text.resize(std::min(text.size(), text.find('\0')));
    const std::vector<std::string> pieces = SplitCharString(text.c_str(), '\n');
    if (pieces.size() < 4 || text.starts_with("\n\n\n\n")) return;

    const int digits = ReadInt(pieces[2]);
    if (digits == 0) return;
    out.set = 1;
    out.mode = ScaleExpr::kModeSlopeOffset;
    out.aText = MultiByteToWString(pieces[0].c_str(), codepage);
    out.bText = MultiByteToWString(pieces[1].c_str(), codepage);
    out.coefficients.digits = digits;
    out.unit = MultiByteToWString(pieces[3].c_str(), codepage);
    out.Calculate();  // a text the unit holds that is no number keeps a = 1, b = 0
}

void ParseScaleExprList(std::string_view bytes, std::vector<ScaleExpr>& out, unsigned codepage) {
    out.clear();
    bytes = bytes.substr(0, bytes.find('\0'));
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t pos = start;
        int lineFeeds = 0;
        while (pos < bytes.size() && lineFeeds < 4) {
            if (bytes[pos++] == '\n') ++lineFeeds;
        }
        if (lineFeeds < 4) break;
        ScaleExpr expr;
        ParseScaleExprText(bytes.substr(start), expr, codepage);
        out.push_back(std::move(expr));
        start = pos;
    }
}

bool IsNumberText(const std::wstring& text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == L'+' || text[i] == L'-')) ++i;
    const std::size_t intStart = i;
    while (i < n && IsDigit(text[i])) ++i;
    const std::size_t intDigits = i - intStart;
    if (intDigits == 0) return false;
    if (i < n && text[i] == L'.') {
        if (intDigits >= 2 && text[intStart] == L'0') return false;
        const std::size_t fracStart = ++i;
        while (i < n && IsDigit(text[i])) ++i;
        if (i == fracStart) return false;
    }
    if (i < n && (text[i] == L'e' || text[i] == L'E')) {
        ++i;
        if (i < n && (text[i] == L'+' || text[i] == L'-')) ++i;
        const std::size_t expStart = i;
        while (i < n && IsDigit(text[i])) ++i;
        if (i == expStart) return false;
    }
    if (i != n) return false;
    // "1e999" has the form of a number but no value a line could be computed with.
    return std::isfinite(NumberOf(text));
}
