#include "params/DateTimeFormatChoice.h"

namespace {

struct Choice {
    const wchar_t* pattern;
    bool english;
};

constexpr Choice kChoices[kDateTimeFormatChoices] = {
    {L"%Y-%m-%d %H:%M:%S", false}, {L"%m-%d-%Y %H:%M:%S", false}, {L"%d-%m-%Y %H:%M:%S", false},
    {L"%Y-%b-%d %H:%M:%S", true},  {L"%b-%d-%Y %H:%M:%S", true},  {L"%d-%b-%Y %H:%M:%S", true},
};

}  // namespace

DateTimeFormat DateTimeFormatChoice(unsigned index) {
    // The kind is the index as the int the record keeps; indexes beyond int wrap as they
    // always have, and form no pattern kind.
    const int kind = static_cast<int>(index);
    if (index >= kDateTimeFormatChoices) return DateTimeFormat(kind, L"", false, false, 0);
    return DateTimeFormat(kind, kChoices[index].pattern, kChoices[index].english, false, 0);
}
