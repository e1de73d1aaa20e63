#pragma once
// Small helpers shared by the viewer's dialogs, previews, lists and printing: date, elapsed-time,
// interval and unit texts, cutting a code-page-932 name without splitting a double-byte
// character, the check of an entered date, the program folder and the fitting of a box into a
// rectangle. Texts are CP932 bytes. Times become calendar time through localtime, so they follow
// the viewer's Japan-time setting (TZ). Safe on any thread.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace curvex {

// "%4d%c%02d%c%02d %2d:%02d'%02d" (year, separator, month, separator, day, hour padded with a
// blank, minute, second) of t in local time; "?" when t has no local time.
void FormatDateYmd(std::time_t t, char separator, std::string& out);

// "%02d/%02d/%04d " (month, day, year) and "hh:mm'ss", with ".mmm" only when withMilliseconds.
// "?" when t has no local time.
void FormatDateMdy(std::time_t t, std::uint16_t milliseconds, bool withMilliseconds,
                   std::string& out);

// An elapsed time as days and hh:mm'ss. Mode 0: "%d %02d:%02d'%02d"; mode 2: "%dday ..."; any
// other mode adds ".%03d" milliseconds (the fraction rounded to three decimals).
void FormatElapsed(double seconds, std::string& out, int mode);

// "1min. 30sec.", "2min.", "45sec." (or with "分" and "秒" when japanese). False, out untouched,
// when the text is longer than maxLength bytes.
bool FormatInterval(std::uint16_t interval, std::string& out, std::size_t maxLength, bool japanese);

// The unit of a channel type: "ﾟF" for 14, "hPa" for 65, "%RH" for 208 and 209, "ﾟC" for every
// other code. The degree sign is the CP932 byte 0xDF.
std::string UnitText(std::int16_t chType);

// The first n bytes of text (up to its first NUL), one byte fewer when the n-th byte would be
// the first half of a double-byte character.
std::string CutToBytes(std::string_view text, std::size_t n);

// True when b starts a double-byte character in code page 932.
bool IsLeadByte(unsigned char b);

// 0 for a valid date; else, the first failing test: 99 no structure, 1 year before 1970,
// 2 month, 3 day (Gregorian leap years), 4 hour, 5 minute, 6 second, 11 mktime not positive.
// The structure is the C library's (tm_year from 1900, tm_mon from 0) and is not changed.
int ValidateDateTime(const std::tm* t);

// The folder of the running program, without a trailing separator.
std::string ModuleFolder();

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

struct FitResult {
    int x = 0, y = 0, width = 0, height = 0;
    // 0 kept its own size, 1 filled the width (centred vertically), 2 filled the height
    // (centred horizontally).
    std::uint8_t mode = 0;
};

// Places a box of w x h into target, keeping its aspect ratio. A box that fits and is not
// forced keeps its size, centred; otherwise the largest box of whole-pixel height that fits.
// False (mode 0) for a box or rectangle without area.
bool FitRectKeepingAspect(const Rect& target, int w, int h, bool force, FitResult& out);

}  // namespace curvex
