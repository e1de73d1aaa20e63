/*
 * Turns the control file's bytes into the value set, and the command line into the start argument.
 * ParseControlFile reads a limited block and hands it to ParseControlText, which searches one wide
 * copy of the text key by key. Where a search may start depends on what was found before, and an
 * error flag raised by an early key holds back values that come later. ControlValuesComplete then
 * tests what the parse result leaves open.
 */
#include "control/UpdateControlValues.h"

#include <fstream>
#include <optional>

#include "nq/codepage.h"

namespace {

using Pos = std::optional<std::size_t>;

constexpr std::wstring_view kLineEnd = L"\r\n";
constexpr std::size_t kKeyLength = 5;

Pos find(const std::wstring& text, std::wstring_view what, Pos from) {
    // An empty start gives an empty result, so searches can be chained without testing each step.
    // The size test covers a key that stands at the very end of the text.
    if (!from || *from > text.size()) return std::nullopt;
    const std::size_t at = text.find(what, *from);
    return at == std::wstring::npos ? Pos() : Pos(at);
}

// A key line found at `key`: its value and where its CR LF lies (none: the value is empty).
struct KeyLine {
    std::wstring value;
    Pos end;
};

KeyLine lineAt(const std::wstring& text, std::size_t key) {
    const Pos end = find(text, kLineEnd, key + kKeyLength);
    if (!end) return {};
    // With the key at 10 and the CR LF at 18, the value starts at 15 and is 18 - 10 - 5 = 3
    // characters long.
    return {text.substr(key + kKeyLength, *end - key - kKeyLength), end};
}

// Also clears the request path and the current item key, which the parse itself does not fill.
void clearFileValues(UpdateControlValues& v) {
    v.serverHost.clear();
    v.serverPath.clear();
    v.requestPath.clear();
    v.currentItemKey.clear();
    v.productName.clear();
    v.productKey.clear();
    v.itemKeys.clear();
    v.language.clear();
    v.windowTitle.clear();
    v.logFileName.clear();
}

bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

}  // namespace

UpdateControlValues& ControlValues() {
    static UpdateControlValues values;
    return values;
}

std::string ControlFilePath(const std::string& programDir) {
    return programDir + "/" + kControlFileName;
}

int ParseControlFile(const std::string& path, UpdateControlValues& values) {
    // Cleared before the file is opened, so that a failure leaves no values of an earlier parse
    // behind.
    clearFileValues(values);
    std::ifstream file(path, std::ios::binary);
    if (!file) return -1;
    std::string bytes(kControlFileReadLimit, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the limit ends the read early; gcount tells how many bytes of the buffer
    // are real.
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return ParseControlText(bytes, values);
}

int ParseControlText(std::string_view bytes, UpdateControlValues& values) {
    clearFileValues(values);
    // Both cuts come before the conversion because the limit counts bytes, not characters.
    bytes = bytes.substr(0, kControlFileReadLimit);
    bytes = bytes.substr(0, bytes.find('\0'));
    const std::wstring text = nq::codepage::ansiToWide(bytes);
    bool error = false;

    // Server: host up to the first "/" of its own line, the rest of the line is the path.
    Pos lineEnd;
    if (const Pos srv = find(text, L"#SRV=", 0)) {
        lineEnd = find(text, kLineEnd, *srv + kKeyLength);
        const Pos slash = find(text, L"/", *srv + kKeyLength);
        if (lineEnd) {
            const std::size_t from = *srv + kKeyLength;
            // "#SRV=host/a/b" gives the host "host" and the path "/a/b". A slash behind the line
            // end belongs to some other line and leaves the path empty.
            if (slash && *slash < *lineEnd) {
                values.serverHost = text.substr(from, *slash - from);
                values.serverPath = text.substr(*slash, *lineEnd - *slash);
            } else {
                values.serverHost = text.substr(from, *lineEnd - from);
            }
        }
    } else {
        error = true;
    }

    // The product key belongs to the product name: it is looked for only after that line.
    if (const Pos maa = find(text, L"#MAA=", 0)) {
        if (!error) {
            const KeyLine line = lineAt(text, *maa);
            values.productName = line.value;
            lineEnd = line.end;
        }
    } else {
        error = true;
    }

    Pos filFrom;
    if (const Pos key = find(text, L"#KEY=", lineEnd)) {
        const KeyLine line = lineAt(text, *key);
        // When "#MAA=" is missing, this line is still looked for from the server line's end and
        // the items after it are read, but the key is not kept, so the parse returns -1.
        if (!error) values.productKey = line.value;
        filFrom = line.end;
    } else {
        error = true;
    }

    // Items: each "#FIL=" after the previous one's line; one without CR LF ends the list.
    for (Pos at = filFrom; (at = find(text, L"#FIL=", at));) {
        const KeyLine line = lineAt(text, *at);
        if (!line.end) break;
        // An empty item is skipped without ending the list.
        if (!line.value.empty()) values.itemKeys.push_back(line.value);
        at = line.end;
    }

    // These three may stand anywhere in the text, but each is looked for only if the one before
    // was found: without "#TIT=" the log file name stays empty too, and the parse can still return
    // 0.
    if (!values.itemKeys.empty() && !error) {
        if (const Pos lng = find(text, L"#LNG=", 0)) {
            values.language = lineAt(text, *lng).value;
            if (const Pos tit = find(text, L"#TIT=", 0)) {
                values.windowTitle = lineAt(text, *tit).value;
                if (const Pos log = find(text, L"#LOG=", 0))
                    values.logFileName = lineAt(text, *log).value;
            }
        }
    }

    return !values.productKey.empty() && !values.itemKeys.empty() && !values.language.empty() ? 0
                                                                                              : -1;
}

// Does not look at the item keys; the parse result covers those, so start-up needs both tests.
bool ControlValuesComplete(const UpdateControlValues& v) {
    return !v.serverHost.empty() && !v.productName.empty() && !v.productKey.empty() &&
           !v.language.empty() && !v.windowTitle.empty();
}

std::wstring StartArgumentFromCommandLine(std::wstring_view line) {
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back())) line.remove_suffix(1);
    while (!line.empty() && line.front() == L'"') line.remove_prefix(1);
    // For a line of "1" x, quotes included, this leaves 1. A line without quotes is kept whole, so
    // 1 2 stays "1 2" and does not select background mode.
    return std::wstring(line.substr(0, line.find(L'"')));
}

std::wstring CommandLineOf(int argc, const char* const* argv) {
    std::wstring line;
    // Starts at 1 because argv[0] names the program. Arguments are joined without putting quotes
    // back.
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += L' ';
        line += nq::codepage::utf8ToWide(argv[i]);
    }
    return line;
}
