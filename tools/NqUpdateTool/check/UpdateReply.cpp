/*
 * Reads update records out of a reply by searching a wide copy of its text for keys, moving
 * forward from a position. A KeyName found there has to pass the language, item, #Begin/#End and
 * field checks in turn, and a record that fails one moves the position on so that the search can
 * resume behind it. The helpers return offsets into that same text, which is how one check tells
 * the next where to start. Records are appended to the caller's list, which also serves to detect
 * duplicates.
 */
#include "check/UpdateReply.h"

#include <algorithm>

#include "nq/codepage.h"
#include "nq/textformat.h"

namespace {

constexpr std::size_t npos = std::wstring::npos;

// Where the line that holds `from` ends: at its LF, or at the CR of a CR LF. npos when the text
// ends first.
std::size_t lineEndFrom(const std::wstring& text, std::size_t from) {
    const std::size_t lf = text.find(L'\n', from);
    if (lf == npos) return npos;
    // The test against `from` keeps a CR that lies before the value from being taken for part of
    // this line's end.
    return lf > from && text[lf - 1] == L'\r' ? lf - 1 : lf;
}

// The value after a key at `at` up to its line end, and that end (the text's end when the line
// has none, `terminated` telling which).
struct Line {
    std::wstring value;
    std::size_t end = 0;
    bool terminated = false;
};

Line lineAfter(const std::wstring& text, std::size_t at, std::size_t keyLength) {
    const std::size_t from = at + keyLength;
    const std::size_t end = lineEndFrom(text, from);
    // Text after the key is dropped when no line end follows, so a line cut off in the middle
    // yields no half value.
    if (end == npos) return {std::wstring(), text.size(), false};
    return {text.substr(from, end - from), end, true};
}

void log(const ReplyContext& c, const std::wstring& line) {
    if (c.log) c.log->AddLogLine(line);
}

struct Field {
    std::wstring_view name;
    std::wstring UpdateRecord::*member;
    bool mayBeEmpty;
};

// The order matters: each field is searched from the end of the one before, so a reply that lists
// them in another order fails.
constexpr Field kFields[] = {
    {L"KeyName=", &UpdateRecord::keyName, false}, {L"Target=", &UpdateRecord::target, false},
    {L"Version=", &UpdateRecord::version, false}, {L"Date=", &UpdateRecord::date, false},
    {L"Subject=", &UpdateRecord::subject, false}, {L"Expln=", &UpdateRecord::expln, false},
    {L"ExpLink=", &UpdateRecord::expLink, true},  {L"DLLink=", &UpdateRecord::dlLink, true},
};

}  // namespace

int ParseUpdateReply(std::string_view reply, const ReplyContext& c,
                     std::vector<UpdateRecord>& results) {
    const std::wstring text = nq::codepage::ansiToWide(reply.substr(0, reply.find('\0')));
    if (text.find(kUpdateMarker) == npos) {
        log(c, L"Data Format Error. Error 404?");
        return 0;
    }

    constexpr std::wstring_view kKeyName = L"KeyName=";
    constexpr std::wstring_view kLanguage = L"Language=";
    // Every pass moves the position past the KeyName it found, so the loop always ends.
    std::size_t position = 0;
    for (std::size_t record; (record = text.find(kKeyName, position)) != npos;) {
        const Line key = lineAfter(text, record, kKeyName.size());

        const std::size_t lang = text.find(kLanguage, key.end);
        // key.end points at the CR, so with CR LF a Language on the next line is 2 characters away
        // and one empty line makes it 4; two empty lines make 6 and fail.
        if (lang == npos || lang - key.end > 4) {
            log(c, nq::text::format(L"Language Error!(%s-%s)", {key.value, L""}));
            position = key.end;
            continue;
        }
        const Line language = lineAfter(text, lang, kLanguage.size());
        // Records for another item or language are normal in a reply, so they are passed over
        // without a log line.
        if (key.value != c.itemKey || language.value != c.language) {
            position = language.end;
            continue;
        }

        const std::size_t begin = text.find(L"#Begin", language.end);
        const std::size_t end = text.find(L"#End", language.end);
        if (begin == npos || end == npos || end < begin) {
            log(c, nq::text::format(L"BeginEnd Error!(%s-%s)", {key.value, language.value}));
            // With no #End in the rest of the text no later record could be complete either.
            if (end == npos) break;
            position = end;
            continue;
        }
        // A second #Begin before the #End means that the first record lost its #End. Resuming just
        // behind the first #Begin still finds the KeyName of the record that follows.
        if (const std::size_t again = text.find(L"#Begin", begin + 1);
            again != npos && again < end) {
            log(c, nq::text::format(L"BeginEnd Error!(%s-%s)", {key.value, language.value}));
            position = begin + 1;
            continue;
        }

        UpdateRecord r;
        std::size_t from = record;
        bool complete = true;
        for (const Field& f : kFields) {
            const std::size_t at = text.find(f.name, from);
            // A field found beyond #End belongs to a later record and counts as missing here.
            // Fields that may be empty must still be present.
            const Line value = at == npos || at > end ? Line{} : lineAfter(text, at, f.name.size());
            if (at == npos || at > end ||
                (!f.mayBeEmpty && (value.value.empty() || !value.terminated))) {
                log(c, nq::text::format(L"%s Data Error!(%s-%s)",
                                        {f.name, key.value, language.value}));
                complete = false;
                break;
            }
            r.*f.member = value.value;
            from = value.end;
        }
        // If the very first field fails, `from` still equals `record` and would find the same
        // KeyName again; key.end prevents that.
        position = std::max(from, key.end);
        if (!complete) continue;

        bool duplicate = false;
        for (const UpdateRecord& earlier : results)
            duplicate = duplicate || earlier.keyName == r.keyName;
        // Tested before the version, so once a record of this key is listed, a later one with
        // 1.0.0 is logged as a duplicate and resets nothing.
        if (duplicate) {
            log(c, nq::text::format(L"Duplicate Data Error!(%s-%s)", {key.value, language.value}));
            continue;
        }
        const VersionText v = ScanVersion(r.version);
        // The count matters: "1.0" also gives the numbers 1, 0, 0 but a count of 2, so it is
        // listed and does not reset.
        if (v.count == 3 && v.numbers == std::array<int, 3>{1, 0, 0}) {
            if (c.resetVersion) c.resetVersion(r);
            continue;
        }
        results.push_back(std::move(r));
    }
    return 0;
}
