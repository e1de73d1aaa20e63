#pragma once
// What the update checker checks, for whom and under which title: read once at start-up from
// the control file "NqUpdateToolMng.txt" beside the program, then shared by the whole program.
//
// The file is text in the ANSI code page; only its first 1024 bytes count. Each value follows
// its five-character key ("#SRV=", "#MAA=", "#KEY=", "#FIL=", "#LNG=", "#TIT=", "#LOG=") and runs
// to the next CR LF; a key found without a CR LF after it has an empty value, so the last line
// must end with CR LF. Keys are found anywhere in the text, exactly and with case; values are
// kept untrimmed.
#include <string>
#include <string_view>
#include <vector>

struct UpdateControlValues {
    std::wstring serverHost;             // "#SRV=" up to its first "/"
    std::wstring serverPath;             // "#SRV=" from its first "/" on, else empty
    std::wstring requestPath;            // of the item being asked for (set per item by the check)
    std::wstring currentItemKey;         // that item's key
    std::wstring productName;            // "#MAA="
    std::wstring productKey;             // "#KEY="
    std::vector<std::wstring> itemKeys;  // every non-empty "#FIL=", in file order
    std::wstring language;               // "#LNG="
    std::wstring windowTitle;            // "#TIT="
    std::wstring logFileName;            // "#LOG=", empty: no log file
    std::wstring startArgument;          // "1" background mode; anything else manual mode
    std::string programDir;              // folder of the control file and of the log file
};

// The program's one set, filled by the start-up.
UpdateControlValues& ControlValues();

inline constexpr std::size_t kControlFileReadLimit = 1024;
inline constexpr const char* kControlFileName = "NqUpdateToolMng.txt";

// "<programDir>/NqUpdateToolMng.txt".
std::string ControlFilePath(const std::string& programDir);

// Fills the values read from the file at path (the argument and the program folder stay as
// they are). 0 when the product key, at least one item key and the language were found; -1 when
// not, or when the file cannot be opened.
int ParseControlFile(const std::string& path, UpdateControlValues& values);
// The same over the file's bytes (cut at 1024 bytes and at a NUL byte).
int ParseControlText(std::string_view bytes, UpdateControlValues& values);

// What start-up also requires besides a successful parse: server host, product name, product
// key, language and window title all non-empty.
bool ControlValuesComplete(const UpdateControlValues& values);

// The start argument from the command line (the program's arguments joined by blanks): blanks
// around it removed, then its first token delimited by double quotes, so that 1 and "1" both
// give "1".
std::wstring StartArgumentFromCommandLine(std::wstring_view commandLine);
std::wstring CommandLineOf(int argc, const char* const* argv);

inline bool IsBackgroundMode(const UpdateControlValues& values) {
    return values.startArgument == L"1";
}
