/*
 * Fills a printf-like format from a list of arguments that are numbers or texts. FormatText walks
 * the format once, copies plain characters, reads the flags and width of each conversion and lets
 * Padded bring the argument's text to that width. The stored type of an argument, not the letter d
 * or s, decides how it is rendered.
 */
#include "TextFormat.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace {

std::wstring Decimal(long long v) {
    return std::to_wstring(v);
}

// "%5d" and "%-5s": the text padded with blanks to the width, on the left unless "-".
std::wstring Padded(std::wstring text, long long width, bool left, bool zero) {
    // Only a * argument can be negative here; as in printf it means left alignment, so -5 acts
    // like "-" with width 5.
    if (width < 0) {
        left = true;
        width = -width;
    }
    if (width > 4096) width = 4096;  // a width is layout, not a way to make huge texts
    const auto w = static_cast<std::size_t>(width);
    if (text.size() >= w) return text;
    if (left) return text + std::wstring(w - text.size(), L' ');
    // The zeros go between sign and digits: -42 at width 5 becomes -0042.
    if (zero && !text.empty() && text[0] == L'-')
        return L"-" + std::wstring(w - text.size(), L'0') + text.substr(1);
    return std::wstring(w - text.size(), zero ? L'0' : L' ') + text;
}

}  // namespace

std::wstring FormatText(const std::wstring& format, std::initializer_list<TextArg> args) {
    const std::vector<TextArg> list(args);
    std::size_t next = 0;
    std::wstring out;
    std::size_t i = 0;
    while (i < format.size()) {
        const wchar_t c = format[i];
        if (c != L'%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == L'%') {
            out += L'%';
            i += 2;
            continue;
        }
        // %[flags][width|*](d|s)
        std::size_t j = i + 1;
        bool left = false, zero = false;
        while (j < format.size() && (format[j] == L'-' || format[j] == L'0' || format[j] == L'+' ||
                                     format[j] == L' ' || format[j] == L'#')) {
            left = left || format[j] == L'-';
            zero = zero || format[j] == L'0';
            ++j;
        }
        bool starWidth = false;
        long long width = 0;
        if (j < format.size() && format[j] == L'*') {
            starWidth = true;
            ++j;
        } else {
            while (j < format.size() && std::iswdigit(format[j])) {
                // Capped at every digit, so a long run of digits cannot overflow.
                width = std::min<long long>(width * 10 + (format[j] - L'0'), 1000000);
                ++j;
            }
        }
        const wchar_t kind = j < format.size() ? format[j] : L'\0';
        const std::size_t needed = starWidth ? 2 : 1;
        // A star takes two arguments, width and value. If too few are left, only the % is copied
        // and the scan resumes right behind it, so the rest follows as plain text.
        if ((kind != L'd' && kind != L's') || next + needed > list.size()) {
            out += c;  // not a conversion we fill: the text stands as written
            ++i;
            continue;
        }
        if (starWidth) {
            const auto* w = std::get_if<long long>(&list[next]);
            // Nothing has been consumed yet, so the next conversion still gets this argument.
            if (!w) {
                out += c;
                ++i;
                continue;
            }
            width = *w;
            ++next;
        }
        const TextArg& arg = list[next++];
        std::wstring text;
        if (const auto* n = std::get_if<long long>(&arg))
            text = Decimal(*n);
        else
            text = std::get<std::wstring>(arg);
        out += Padded(std::move(text), width, left, zero && kind == L'd');
        i = j + 1;
    }
    return out;
}
