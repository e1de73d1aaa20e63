/*
 * Implements a wide-string printf and small helpers for code pages, Base64, splitting and file
 * titles. FormatWStringV copies plain runs; for each conversion ParseSpec reads flags, width,
 * precision and length into a Spec, and AppendConversion then fetches the argument and appends its
 * text. Both steps draw on one shared va_list, so arguments must be consumed exactly in format
 * order, and one failed conversion empties the whole result. Numbers are laid out by snprintf from
 * a rebuilt narrow format, while strings and characters are padded by Pad. The other helpers
 * answer null input with an empty result or 0.
 */
#include "TextHelpers.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <optional>
#include <span>
#include <string_view>

#include "nq/base64.h"
#include "nq/codepage.h"

namespace {

// A width or precision beyond this is a broken format text, not a layout wish; refusing it keeps
// one bad resource string from asking for gigabytes.
constexpr int kMaxFieldWidth = 1 << 20;

// One parsed conversion. len records the length modifier as written; which argument type it stands
// for is decided later by the Append function for that conversion.
struct Spec {
    std::string flags;
    int width = -1;      // -1: none
    int precision = -1;  // -1: none
    enum class Len { None, hh, h, l, ll, L, j, z, t, I32, I64, I, w } len = Len::None;
    wchar_t conv = 0;
};

// Reads a run of digits; false on overflow past kMaxFieldWidth.
bool ReadNumber(const wchar_t*& p, int& out) {
    long long v = 0;
    while (*p >= L'0' && *p <= L'9') {
        v = v * 10 + (*p - L'0');
        // Tested after each digit, so v never gets beyond about ten times the limit and cannot
        // overflow, however long the run of digits is. An empty run yields 0.
        if (v > kMaxFieldWidth) return false;
        ++p;
    }
    out = static_cast<int>(v);
    return true;
}

// Parses the part of a conversion after "%"; p is left on the character after the conversion.
bool ParseSpec(const wchar_t*& p, va_list& ap, Spec& s) {
    while (*p && std::wcschr(L"-+ #0", *p)) s.flags.push_back(static_cast<char>(*p++));
    if (*p == L'*') {
        ++p;
        // Width and precision given as * are taken from the arguments before the value itself, in
        // that order.
        int w = va_arg(ap, int);
        if (w < 0) {
            s.flags.push_back('-');
            // A negative width means left-justified with the absolute value: -8 becomes the flag
            // '-' and width 8. INT_MIN has no positive counterpart in int, so it becomes INT_MAX,
            // which the limit below refuses.
            w = (w == INT_MIN) ? INT_MAX : -w;
        }
        if (w > kMaxFieldWidth) return false;
        s.width = w;
    } else if (*p >= L'0' && *p <= L'9') {
        if (!ReadNumber(p, s.width)) return false;
    }
    if (*p == L'.') {
        ++p;
        if (*p == L'*') {
            ++p;
            int prec = va_arg(ap, int);
            if (prec > kMaxFieldWidth) return false;
            // A negative precision from the arguments counts as none given.
            s.precision = prec < 0 ? -1 : prec;
        } else {
            // A point without digits means precision 0, so "%.f" prints no decimals.
            s.precision = 0;
            if (!ReadNumber(p, s.precision)) return false;
        }
    }
    using L = Spec::Len;
    switch (*p) {
        case L'h':
            ++p;
            s.len = (*p == L'h') ? (++p, L::hh) : L::h;
            break;
        case L'l':
            ++p;
            s.len = (*p == L'l') ? (++p, L::ll) : L::l;
            break;
        case L'L':
            ++p, s.len = L::L;
            break;
        case L'j':
            ++p, s.len = L::j;
            break;
        case L'z':
            ++p, s.len = L::z;
            break;
        case L't':
            ++p, s.len = L::t;
            break;
        case L'w':
            ++p, s.len = L::w;
            break;
        case L'I':
            ++p;
            // Only the exact digits 64 or 32 belong to the modifier. p[1] is read only after p[0]
            // has matched a digit, so the look-ahead cannot pass the terminator.
            if (p[0] == L'6' && p[1] == L'4') {
                p += 2, s.len = L::I64;
            } else if (p[0] == L'3' && p[1] == L'2') {
                p += 2, s.len = L::I32;
            } else {
                s.len = L::I;
            }
            break;
        default:
            break;
    }
    // The format ended inside a conversion, as in "%5". Failing here keeps p from stepping over
    // the terminator.
    if (!*p) return false;
    s.conv = *p++;
    return true;
}

void Pad(std::wstring& out, const Spec& s, std::wstring_view body) {
    const bool left = s.flags.find('-') != std::string::npos;
    // Left justification overrides zero fill, as in printf.
    const bool zero = !left && s.flags.find('0') != std::string::npos;
    const std::size_t width = s.width > 0 ? static_cast<std::size_t>(s.width) : 0;
    // Compared before subtracting because the sizes are unsigned: a body longer than the width
    // would wrap to a huge fill. Such a body is appended uncut.
    const std::size_t fill = width > body.size() ? width - body.size() : 0;
    if (!left) out.append(fill, zero ? L'0' : L' ');
    out.append(body);
    if (left) out.append(fill, L' ');
}

// One numeric conversion through the narrow formatter, which can measure its output.
template <typename T>
bool AppendNumber(std::wstring& out, const Spec& s, const char* lenMod, T value) {
    // Rebuilds the conversion with the length modifier that fits T, not the one in the source
    // format: "%8I64d" becomes "%8lld". lenMod must therefore match the type of value, or snprintf
    // would misread the argument.
    std::string fmt = "%" + s.flags;
    if (s.width >= 0) fmt += std::to_string(s.width);
    if (s.precision >= 0) fmt += "." + std::to_string(s.precision);
    fmt += lenMod;
    fmt.push_back(static_cast<char>(s.conv));
    // The first call only measures. n leaves out the terminator, so the buffer gets one more
    // character, which the resize below removes again.
    const int n = std::snprintf(nullptr, 0, fmt.c_str(), value);
    if (n < 0) return false;
    std::string buf(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(buf.data(), buf.size(), fmt.c_str(), value);
    buf.resize(static_cast<std::size_t>(n));
    // Numbers print as ASCII; anything else the C locale might add goes through UTF-8.
    out += nq::codepage::utf8ToWide(buf);
    return true;
}

bool AppendSigned(std::wstring& out, const Spec& s, va_list& ap) {
    using L = Spec::Len;
    long long v;
    // Types narrower than int arrive promoted, so hh and h are fetched as int and then cut back:
    // 300 under "%hhd" prints 44. Fetching with another type than the caller passed would also
    // upset the arguments that follow.
    switch (s.len) {
        case L::hh:
            v = static_cast<signed char>(va_arg(ap, int));
            break;
        case L::h:
            v = static_cast<short>(va_arg(ap, int));
            break;
        case L::l:
            v = va_arg(ap, long);
            break;
        case L::ll:
        case L::I64:
            v = va_arg(ap, long long);
            break;
        case L::j:
            v = va_arg(ap, intmax_t);
            break;
        case L::z:
        case L::t:
        case L::I:
            v = va_arg(ap, ptrdiff_t);
            break;
        case L::None:
        case L::I32:
            v = va_arg(ap, int);
            break;
        default:
            return false;
    }
    // Each case has widened its value to long long, so one modifier serves them all.
    return AppendNumber(out, s, "ll", v);
}

bool AppendUnsigned(std::wstring& out, const Spec& s, va_list& ap) {
    using L = Spec::Len;
    unsigned long long v;
    switch (s.len) {
        case L::hh:
            v = static_cast<unsigned char>(va_arg(ap, unsigned));
            break;
        case L::h:
            // The cut to 16 bits keeps sign extension out of the output: a short of -1 under "%hx"
            // prints ffff, not ffffffff.
            v = static_cast<unsigned short>(va_arg(ap, unsigned));
            break;
        case L::l:
            v = va_arg(ap, unsigned long);
            break;
        case L::ll:
        case L::I64:
            v = va_arg(ap, unsigned long long);
            break;
        case L::j:
            v = va_arg(ap, uintmax_t);
            break;
        case L::z:
        case L::t:
        case L::I:
            v = va_arg(ap, size_t);
            break;
        case L::None:
        case L::I32:
            v = va_arg(ap, unsigned);
            break;
        default:
            return false;
    }
    return AppendNumber(out, s, "ll", v);
}

bool AppendFloat(std::wstring& out, const Spec& s, va_list& ap) {
    // A long double must be fetched as such. A float arrives promoted to double, so the l modifier
    // changes nothing for the other case.
    if (s.len == Spec::Len::L) return AppendNumber(out, s, "L", va_arg(ap, long double));
    if (s.len != Spec::Len::None && s.len != Spec::Len::l) return false;
    return AppendNumber(out, s, "", va_arg(ap, double));
}

// Strings and characters: a wide argument unless the conversion names a narrow one.
bool AppendText(std::wstring& out, const Spec& s, va_list& ap) {
    using L = Spec::Len;
    // A length modifier outranks the letter's case: "%hs" is narrow and "%lS" wide. The case
    // counts only when there is no modifier.
    const bool upper = s.conv == L'S' || s.conv == L'C';
    bool narrow;
    if (s.len == L::h) {
        narrow = true;
    } else if (s.len == L::l || s.len == L::w) {
        narrow = false;
    } else if (s.len == L::None) {
        narrow = upper;
    } else {
        return false;
    }
    std::wstring body;
    if (s.conv == L's' || s.conv == L'S') {
        if (narrow) {
            const char* p = va_arg(ap, const char*);
            if (!p) {
                body = L"(null)";
            } else {
                // With a precision the text need not be terminated, since strnlen looks at no more
                // than that many bytes. The precision counts bytes here, before the conversion to
                // wide text.
                const std::size_t n = s.precision >= 0
                                          ? strnlen(p, static_cast<std::size_t>(s.precision))
                                          : std::strlen(p);
                body = nq::codepage::ansiToWide(std::string_view(p, n));
            }
        } else {
            const wchar_t* p = va_arg(ap, const wchar_t*);
            if (!p) {
                body = L"(null)";
            } else {
                const std::size_t n = s.precision >= 0
                                          ? wcsnlen(p, static_cast<std::size_t>(s.precision))
                                          : std::wcslen(p);
                body.assign(p, n);
            }
        }
        // After conversion the precision also caps the number of wide characters.
        if (s.precision >= 0 && body.size() > static_cast<std::size_t>(s.precision))
            body.resize(static_cast<std::size_t>(s.precision));
    } else {
        if (narrow) {
            const char c = static_cast<char>(va_arg(ap, int));
            body = nq::codepage::ansiToWide(std::string_view(&c, 1));
        } else {
            // Built by count and not from a terminated string, so a zero character still adds one
            // character to the output.
            body.assign(1, static_cast<wchar_t>(va_arg(ap, wint_t)));
        }
    }
    // Runs after the precision cut, so the width applies to the shortened text: "%5.2s" with "abc"
    // gives three blanks and "ab".
    Pad(out, s, body);
    return true;
}

bool AppendConversion(std::wstring& out, const Spec& s, va_list& ap) {
    switch (s.conv) {
        case L'd':
        case L'i':
            return AppendSigned(out, s, ap);
        case L'u':
        case L'o':
        case L'x':
        case L'X':
            return AppendUnsigned(out, s, ap);
        case L'e':
        case L'E':
        case L'f':
        case L'F':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
            return AppendFloat(out, s, ap);
        case L'p':
            // A pointer takes no length modifier; one makes the whole format fail.
            if (s.len != Spec::Len::None) return false;
            return AppendNumber(out, s, "", va_arg(ap, void*));
        case L's':
        case L'S':
        case L'c':
        case L'C':
            return AppendText(out, s, ap);
        default:
            return false;  // "%n" and the unknown ones
    }
}

}  // namespace

std::wstring FormatWStringV(const wchar_t* format, va_list args) {
    if (!format) return {};
    va_list ap;
    // The helpers take va_list by reference so that each continues where the last one stopped.
    // Where va_list is an array type, the parameter has decayed to a pointer and could not bind to
    // that reference, but a local copy can. The caller still has to end its own args.
    va_copy(ap, args);
    std::wstring out;
    bool ok = true;
    for (const wchar_t* p = format; *p && ok;) {
        if (*p != L'%') {
            const wchar_t* run = p;
            while (*p && *p != L'%') ++p;
            out.append(run, p);
            continue;
        }
        ++p;
        if (*p == L'%') {
            out.push_back(L'%');
            ++p;
            continue;
        }
        Spec spec;
        // The order matters: ParseSpec consumes any * arguments that precede the value. After a
        // failure the position of the next argument is unknown, so the loop stops.
        ok = ParseSpec(p, ap, spec) && AppendConversion(out, spec, ap);
    }
    va_end(ap);
    if (!ok) return {};
    return out;
}

std::wstring FormatWString(const wchar_t* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::wstring text = FormatWStringV(format, ap);
    va_end(ap);
    return text;
}

std::wstring MultiByteToWString(const char* text, unsigned codepage) {
    if (!text) return {};
    return nq::codepage::toWide(text, codepage);
}

std::string WideToAnsi(const wchar_t* text) {
    if (!text) return {};
    return nq::codepage::wideToAnsi(text);
}

std::vector<std::string> SplitCharString(const char* text, char delimiter) {
    std::vector<std::string> pieces;
    if (!text || !*text) return pieces;
    std::string_view rest(text);
    for (;;) {
        const std::size_t at = rest.find(delimiter);
        // When no delimiter is left, at is npos and substr takes the whole rest. With ',' the text
        // "a,,b" gives "a", "" and "b", and "a," gives "a" and "".
        pieces.emplace_back(rest.substr(0, at));
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 1);
    }
    return pieces;
}

int Base64EncodeW(const std::uint8_t* bytes, std::size_t count, wchar_t* out,
                  std::size_t capacity) {
    if (!bytes || count == 0 || !out) return 0;
    const std::size_t length = nq::base64::encodedLength(count);
    if (capacity < length + 1) return 0;
    const std::wstring text = nq::base64::encodeWide(std::span(bytes, count));
    // The capacity was checked against the computed length, so the real text must agree with it
    // before anything is copied.
    if (text.size() != length) return 0;
    std::copy(text.begin(), text.end(), out);
    out[length] = L'\0';
    return static_cast<int>(length);
}

int Base64DecodeW(const wchar_t* text, std::size_t length, std::uint8_t* out,
                  std::size_t capacity) {
    if (!text) return 0;
    // A length of 0 requires terminated text; any other length is taken as given and needs no
    // terminator.
    const std::wstring_view source =
        length == 0 ? std::wstring_view(text) : std::wstring_view(text, length);
    const std::optional<std::vector<std::uint8_t>> bytes = nq::base64::decode(source);
    // Every refusal comes before the copy, so out never receives a partial result. Text that
    // decodes to no bytes also returns 0, so a caller cannot tell it from malformed text.
    if (!bytes || bytes->empty() || !out || capacity < bytes->size()) return 0;
    std::copy(bytes->begin(), bytes->end(), out);
    return static_cast<int>(bytes->size());
}

std::wstring FileTitleOf(const wchar_t* path) {
    if (!path) return {};
    std::wstring_view name(path);
    const std::size_t sep = name.find_last_of(L"/\\");
    // The folder part goes first so that a dot in a folder name is not taken for the extension:
    // "dir.v2/file" gives "file".
    if (sep != std::wstring_view::npos) name.remove_prefix(sep + 1);
    const std::size_t dot = name.rfind(L'.');
    // Only the last extension is cut: "a.tar.gz" gives "a.tar". A name whose only dot comes first,
    // such as ".cfg", gives an empty title.
    if (dot != std::wstring_view::npos) name = name.substr(0, dot);
    return std::wstring(name);
}
