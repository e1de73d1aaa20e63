/*
 * Fills a printf-like wide pattern from a list of typed arguments. format() copies plain text,
 * reads each conversion into a Spec and hands it with its Arg to Number() or Text(), which leave
 * the field width to Pad(). The Arg knows its own size and sign, so length modifiers are skipped.
 * Arguments are used up only when a conversion is complete; otherwise its "%" is copied and the
 * text after it is read again as ordinary pattern.
 */
#include "nq/textformat.h"

#include <algorithm>
#include <vector>

namespace nq::text {

namespace {

// Bounds width and precision, and so the padding one conversion can add.
constexpr long long kMaxField = 4096;

struct Spec {
    bool left = false, zero = false, plus = false, blank = false, alternate = false;
    long long width = 0;
    long long precision = -1;  // none
    wchar_t kind = 0;
};

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// Digits of a field; large values are capped as they are read, so no digit string overflows.
long long ReadNumber(std::wstring_view s, std::size_t& i) {
    long long v = 0;
    while (i < s.size() && IsDigit(s[i])) {
        v = std::min(v * 10 + (s[i] - L'0'), kMaxField);
        ++i;
    }
    return v;
}

std::wstring Hex(unsigned long long v) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring out;
    // Runs at least once, so 0 gives "0". The lowest digit comes out first, hence the insertion at
    // the front: 0x2F gives "F", then "2F".
    do {
        out.insert(out.begin(), kDigits[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    return out;
}

// Brings text to the width but never cuts it. Left alignment wins over the zero flag. With zeros
// and a width of 5, "-5" becomes "-0005"; with a width of 8, "0X1F" becomes "0X00001F". The width
// must not be negative here, which format() sees to.
std::wstring Pad(std::wstring text, const Spec& spec, bool zeroAllowed) {
    const auto width = static_cast<std::size_t>(spec.width);
    if (text.size() >= width) return text;
    const std::size_t fill = width - text.size();
    if (spec.left) return text + std::wstring(fill, L' ');
    if (spec.zero && zeroAllowed) {
        // The zeros go after a sign or a "0X".
        std::size_t at = 0;
        if (!text.empty() && (text[0] == L'-' || text[0] == L'+' || text[0] == L' '))
            at = 1;
        else if (text.size() > 1 && text[0] == L'0' && text[1] == L'X')
            at = 2;
        return text.substr(0, at) + std::wstring(fill, L'0') + text.substr(at);
    }
    return std::wstring(fill, L' ') + text;
}

std::wstring Number(const Arg& arg, const Spec& spec) {
    std::wstring digits, sign;
    if (spec.kind == L'X') {
        digits = Hex(arg.Unsigned());
    } else if (spec.kind == L'u') {
        digits = std::to_wstring(arg.Unsigned());
    } else {
        digits = arg.Decimal();
        if (!digits.empty() && digits[0] == L'-') {
            sign = L"-";
            // The minus is set aside so that the precision counts digits only: -5 with a precision
            // of 3 becomes "-005".
            digits.erase(0, 1);
        } else if (spec.plus) {
            sign = L"+";
        } else if (spec.blank) {
            sign = L" ";
        }
    }
    if (spec.precision >= 0) {
        // At least that many digits; a precision of 0 shows the number 0 as nothing.
        if (spec.precision == 0 && digits == L"0") digits.clear();
        const auto p = static_cast<std::size_t>(spec.precision);
        if (digits.size() < p) digits.insert(0, p - digits.size(), L'0');
    }
    std::wstring prefix;
    // The prefix is added after the precision and does not count towards it: 0x2F under "%#.4X"
    // gives "0X002F".
    if (spec.kind == L'X' && spec.alternate && arg.Unsigned() != 0) prefix = L"0X";
    // As printf: a precision turns the zero flag off.
    return Pad(sign + prefix + digits, spec, spec.precision < 0);
}

std::wstring Text(const Arg& arg, const Spec& spec) {
    std::wstring text = arg.IsText() ? std::wstring(arg.Text()) : arg.Decimal();
    // The precision cuts only under "s": "abc" gives "ab" for "%.2s" but stays whole for "%.2d". A
    // number under "s" is written in decimal first and then cut the same way.
    if (spec.kind == L's' && spec.precision >= 0 &&
        text.size() > static_cast<std::size_t>(spec.precision))
        text.resize(static_cast<std::size_t>(spec.precision));
    return Pad(std::move(text), spec, false);
}

// A "*": the next argument when it is a number, capped; false when there is none.
bool TakeStar(std::span<const Arg> args, std::size_t& next, long long& value) {
    if (next >= args.size() || args[next].IsText()) return false;
    value = std::clamp(args[next].Number(), -kMaxField, kMaxField);
    ++next;
    return true;
}

}  // namespace

unsigned long long Arg::Unsigned() const {
    const auto v = static_cast<unsigned long long>(number_);
    // A negative 32-bit number was widened with its sign, so the upper half is dropped: -1 gives
    // 4294967295, not 18446744073709551615.
    return bits_ == 32 ? (v & 0xFFFFFFFFull) : v;
}

std::wstring Arg::Decimal() const {
    if (unsigned_) return std::to_wstring(Unsigned());
    return std::to_wstring(number_);
}

std::wstring format(std::wstring_view pattern, std::initializer_list<Arg> args) {
    // The span borrows the list's array, which lives until the call is over.
    return format(pattern, std::span<const Arg>(args.begin(), args.size()));
}

std::wstring format(std::wstring_view pattern, std::span<const Arg> args) {
    std::wstring out;
    out.reserve(pattern.size() + 16);
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const std::size_t start = i;
        if (pattern[i] != L'%') {
            out += pattern[i++];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == L'%') {
            out += L'%';
            i += 2;
            continue;
        }
        Spec spec;
        std::size_t j = i + 1;
        for (; j < pattern.size(); ++j) {
            const wchar_t f = pattern[j];
            if (f == L'-')
                spec.left = true;
            else if (f == L'0')
                spec.zero = true;
            else if (f == L'+')
                spec.plus = true;
            else if (f == L' ')
                spec.blank = true;
            else if (f == L'#')
                spec.alternate = true;
            else
                break;
        }
        // The arguments a "*" would take are only taken once the whole conversion is known.
        std::size_t taken = next;
        // A "*" without a number to take clears this; parsing goes on, and the conversion is
        // refused further down.
        bool ok = true;
        if (j < pattern.size() && pattern[j] == L'*') {
            ++j;
            ok = TakeStar(args, taken, spec.width);
            // A negative width taken from an argument means left alignment: -8 pads on the right
            // to 8.
            if (spec.width < 0) {
                spec.left = true;
                spec.width = -spec.width;
            }
        } else {
            spec.width = ReadNumber(pattern, j);
        }
        if (ok && j < pattern.size() && pattern[j] == L'.') {
            ++j;
            if (j < pattern.size() && pattern[j] == L'*') {
                ++j;
                ok = TakeStar(args, taken, spec.precision);
                if (spec.precision < 0) spec.precision = -1;  // a negative one is none
            } else {
                spec.precision = ReadNumber(pattern, j);
            }
        }
        // Length modifiers say what the caller's argument was; ours carry their type.
        for (const std::wstring_view length : {L"I64", L"I32", L"hh", L"ll", L"h", L"l", L"w"}) {
            // The two-letter forms stand before "h" and "l" in the list; otherwise "%lld" would
            // lose one "l" and stop at the other.
            if (pattern.substr(j, length.size()) == length) {
                j += length.size();
                break;
            }
        }
        const wchar_t kind = j < pattern.size() ? pattern[j] : L'\0';
        const bool known = kind == L'd' || kind == L'i' || kind == L'u' || kind == L'X' ||
                           kind == L's' || kind == L'S';
        if (!ok || !known || taken >= args.size()) {
            // Not ours to fill: the "%" stands as written and the rest follows as text.
            out += pattern[start];
            // next is left as it was, so arguments a "*" had taken stay available. With the single
            // argument 7, "%*d %d" gives "%*d 7".
            i = start + 1;
            continue;
        }
        spec.kind = kind == L'S' ? L's' : kind == L'i' ? L'd' : kind;
        const Arg& arg = args[taken++];
        next = taken;
        // A text argument is shown as text even under a number's conversion.
        out += (spec.kind == L's' || arg.IsText()) ? Text(arg, spec) : Number(arg, spec);
        i = j + 1;
    }
    return out;
}

}  // namespace nq::text
