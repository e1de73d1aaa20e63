#pragma once
// A display format for instants (seconds since 1970): a calendar pattern, a serial day number
// or an elapsed time. The clock command writes its time text with it, and the settings pages
// show the base unit's clock and record times with it.
//
// Patterns use the strftime conversions and are formatted with fixed English or Japanese time
// names, never with the names of an installed locale: the texts must not change with the
// machine the program runs on.
#include <cstdint>
#include <string>

struct DateTimeText {
    std::wstring text;
    int id = 0;  // the format's id, handed back with the text
};

class DateTimeFormat {
  public:
    // Kinds; 0 to 5 and 7 format a pattern, any other value gives an empty text.
    enum : int { kSerialDay = 6, kElapsed = 8, kPattern = 7 };

    DateTimeFormat() = default;
    DateTimeFormat(int kind_, std::wstring pattern_, bool english_ = false,
                   bool appendMillis_ = false, int id_ = 0)
        : kind(kind_),
          pattern(std::move(pattern_)),
          appendMillis(appendMillis_),
          english(english_),
          id(id_) {}

    // Kind 6: the PC's local calendar time of t as a day number counted from 30 December 1899
    // with the time of day as fraction ("%.10f"). Kind 8: t as "%dday %02d:%02d:%02d". The
    // pattern kinds: the UTC calendar of t through the pattern, at most 63 characters (a
    // longer result, or a conversion the pattern may not use, gives an empty text). An instant
    // that has no calendar time gives an empty text. appendMillis adds ".000" in every case.
    DateTimeText Format(std::int64_t t) const;

    int kind = 0;
    std::wstring pattern;
    bool appendMillis = false;
    bool english = false;  // English time names; otherwise Japanese
    int id = 0;
};
