#pragma once
// Texts with placeholders, as the updater's messages and log lines are built, through the
// platform's formatter (nq/textformat.h): "%s" takes the next text, "%d" the next number, "%%"
// gives "%". What it cannot fill (another kind, a placeholder without an argument) is kept as
// it stands, so a resource library's text can never make the formatting read what it was not
// given.
#include <initializer_list>
#include <string>
#include <string_view>

#include "nq/textformat.h"

class FormatArg {
  public:
    FormatArg(std::wstring_view text) : text_(text) {}
    FormatArg(const std::wstring& text) : text_(text) {}
    FormatArg(const wchar_t* text) : text_(text ? text : L"") {}
    FormatArg(long long number) : number_(number), isNumber_(true) {}
    FormatArg(int number) : FormatArg(static_cast<long long>(number)) {}
    FormatArg(unsigned number) : FormatArg(static_cast<long long>(number)) {}
    FormatArg(long number) : FormatArg(static_cast<long long>(number)) {}
    FormatArg(unsigned long number) : FormatArg(static_cast<long long>(number)) {}

    // What the argument stands for in the text, whether "%s" or "%d" asked for it.
    std::wstring text() const;
    // The argument as the formatter takes it.
    nq::text::Arg arg() const;

  private:
    std::wstring_view text_{};
    long long number_ = 0;
    bool isNumber_ = false;
};

std::wstring FormatText(std::wstring_view pattern, std::initializer_list<FormatArg> args);
