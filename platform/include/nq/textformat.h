#pragma once
// Filling a text's placeholders from typed arguments, for every text that comes from a string
// table: a resource library may replace such a text, so it is data and never a printf format.
//
// Each conversion takes the next argument, in order:
//
//     %[flags][width][.precision][length]kind      flags: - 0 + blank #
//                                                   width, precision: digits or *
//                                                   length: hh h l ll w I32 I64 (ignored: the
//                                                   argument carries its own type)
//     kind  d i   a number in decimal               s S   a text (a number: its decimal digits)
//           u     a number in decimal, unsigned     X     a number in upper-case hexadecimal
//     %%    a "%"
//
// A number given for "%s" shows its decimal digits; a text given for a number's conversion
// shows as it stands (blank-padded to the width), so a translated text that swapped a "%d" for
// a "%s" still shows what it was given. "%u" and "%X" take a negative number as the unsigned
// number of its own width (-1 from an int is FFFFFFFF). A "*" takes a number argument as the
// width (negative: left-aligned) or precision.
//
// Whatever the formatter cannot fill stays as it is written, whole, and takes no argument: a
// conversion without an argument left to take, a "*" whose argument is no number, a kind it
// does not know ("%n", "%p", "%x", "%f", "%c" ...) and a lone "%" at the end. Arguments left
// over are not shown. Widths and precisions above 4096 count as 4096: a width is layout, never
// a way to make a huge text. No text can make the formatter read what it was not given.
//
// All functions may be called from several threads at once.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace nq::text {

// One argument: a number (with the width of its type, for "%u" and "%X") or a text. A text
// argument refers to the caller's characters: it lives only for the call it is made for.
class Arg {
  public:
    Arg(int v) : number_(v), bits_(32) {}
    Arg(unsigned v) : number_(static_cast<long long>(v)), bits_(32), unsigned_(true) {}
    Arg(long v) : number_(v), bits_(64) {}
    Arg(unsigned long v) : number_(static_cast<long long>(v)), bits_(64), unsigned_(true) {}
    Arg(long long v) : number_(v), bits_(64) {}
    Arg(unsigned long long v) : number_(static_cast<long long>(v)), bits_(64), unsigned_(true) {}
    Arg(std::wstring_view text) : text_(text), isText_(true) {}
    Arg(const std::wstring& text) : text_(text), isText_(true) {}
    // Null is an empty text.
    Arg(const wchar_t* text) : text_(text ? text : L""), isText_(true) {}

    bool IsText() const { return isText_; }
    std::wstring_view Text() const { return text_; }
    long long Number() const { return number_; }
    // The number as the unsigned value of its own width.
    unsigned long long Unsigned() const;
    // Decimal digits of the number (signed unless it came from an unsigned type).
    std::wstring Decimal() const;

  private:
    long long number_ = 0;
    std::wstring_view text_;
    int bits_ = 64;
    bool unsigned_ = false;
    bool isText_ = false;
};

std::wstring format(std::wstring_view pattern, std::span<const Arg> args);
std::wstring format(std::wstring_view pattern, std::initializer_list<Arg> args);

}  // namespace nq::text
