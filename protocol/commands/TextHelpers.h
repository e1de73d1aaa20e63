#pragma once
// Text conversion, Base64 and unit-discovery helpers shared by the command layer and its
// neighbours in the settings utility.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// printf-style formatting into a wide string, with the meaning the settings utility's format
// texts (string resources) were written for: in a wide format "%s" and "%c" take a wide string
// and a wide character, "%S", "%C", "%hs" and "%hc" a narrow one in the ANSI code page, "%ls",
// "%ws", "%lc" and "%wc" a wide one; "%I64d", "%I32d" and "%Id" give the integer widths of
// those names. Integer lengths otherwise follow this system's C types ("%ld" takes a long).
// "%n" is refused. A format that cannot be formatted (unknown conversion, absurd width, null
// format) gives an empty text.
std::wstring FormatWString(const wchar_t* format, ...);
std::wstring FormatWStringV(const wchar_t* format, va_list args);

// NUL-terminated narrow text in `codepage` (a Windows code-page number; 0 is the ANSI code page,
// see nq/codepage.h) to wide text. Bytes that do not decode become U+FFFD. Null gives "".
std::wstring MultiByteToWString(const char* text, unsigned codepage);

// NUL-terminated wide text to the ANSI code page; a character the code page lacks becomes '?'.
// Null gives "".
std::string WideToAnsi(const wchar_t* text);

// The pieces of `text` between occurrences of `delimiter`, empty pieces kept; "" (or null)
// gives no pieces at all.
std::vector<std::string> SplitCharString(const char* text, char delimiter);

// Base64 in the standard form of the Windows call (lines of 64 characters, each ended by
// CR LF). Writes the text and a terminator into out and returns the text's length without the
// terminator; returns 0 and leaves out untouched when capacity (in characters) cannot hold the
// text and its terminator, or when there is nothing to encode.
int Base64EncodeW(const std::uint8_t* bytes, std::size_t count, wchar_t* out, std::size_t capacity);

// Decodes `length` characters of Base64 text (0: up to the terminator, as the Windows call
// reads it; line breaks and blanks are skipped) into out and returns the byte count; returns 0
// and leaves out untouched when the text is not Base64 or capacity (in bytes) is too small.
int Base64DecodeW(const wchar_t* text, std::size_t length, std::uint8_t* out, std::size_t capacity);

// The last component of a path (split at "/" and "\" alike) without its last extension; ""
// for a null or empty path and for a path that ends in a separator.
std::wstring FileTitleOf(const wchar_t* path);

// The serial numbers of the base units attached by USB under `productId`, ascending, in out;
// returns how many there are (0 and an empty out when none or on failure). The collector's
// product id 0xDC01 is listed without the bridge's latch check.
int GetConnectedSerials(std::uint16_t productId, std::vector<std::uint32_t>& out);
