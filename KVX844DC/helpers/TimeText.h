#pragma once
// Times as the collector manager shows them and puts them into file names: local time by this
// PC's zone rules (TZ), with English month abbreviations whatever locale the window toolkit has
// set, since the Windows program formatted in the C locale.
#include <cstdint>
#include <string>

// Formats seconds since 1970 (UTC) as local time. The pattern knows %Y %m %d %H %M %S %b and
// %%; every other character is copied. Empty when the time cannot be broken down.
std::wstring FormatLocalTime(std::int64_t seconds, const wchar_t* pattern);

// The row texts ("2020/08/27 01:39'16" in Japanese, "Aug-27-2020 01:39'16" otherwise) and the
// date of file names ("2020-08-27-013916", "Aug-27-2020-013916").
std::wstring DataSetTimeText(std::int64_t seconds, bool japanese);
std::wstring FileDateText(std::int64_t seconds, bool japanese);

// Whether the system's default language is Japanese (primary language 0x11): the first of
// LC_ALL, LC_MESSAGES and LANG that is set names a "ja" locale.
bool SystemLanguageIsJapanese();
