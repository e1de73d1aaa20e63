#pragma once
// What the main window shows of a check's records: the rows of its result list (newer records
// marked), the explanation, the two web links of the chosen record and what a click on one of
// them does, and the step a background check takes next.
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check/UpdateRecord.h"
#include "log/UpdateLog.h"

struct ResultRow {
    std::size_t record = 0;  // index into the check's records: rows leave some records out
    bool newer = false;      // shows the "new" mark
    std::wstring subject, version, date;
};

enum class ResultStep {
    Stay,     // manual mode: the window stays as it is
    End,      // background mode, nothing newer: the program ends a second later
    AskOpen,  // background mode, something newer: the user is asked to open the window
};

struct ResultDisplay {
    std::vector<ResultRow> rows;
    unsigned explanationId = 1014;  // string id of the explanation text
    ResultStep next = ResultStep::Stay;
};

// compare: CompareStoredVersion for a record. japaneseSystem: the date is shown as received;
// else read as year/month/day and shown by FormatUpdateDate.
ResultDisplay BuildUpdateResults(const std::vector<UpdateRecord>& records, bool background,
                                 bool japaneseSystem,
                                 const std::function<int(const UpdateRecord&)>& compare,
                                 UpdateLog& log);

// "%b %d %Y" as the C library's own locale writes it ("Sep 01 2011"); empty when the time
// cannot be taken apart.
std::wstring FormatUpdateDate(std::time_t time);
// A Date of the reply on a system in another language: year/month/day as local midnight,
// formatted; a text that is no such date (a year before 1900, a month outside 1-12, a day
// outside 1-31) is shown as received.
std::wstring ShownDate(const std::wstring& date, bool japaneseSystem);

// Whether the desktop's language is Japanese: the first of LC_ALL, LC_MESSAGES and LANG that
// is set begins with "ja".
bool SystemLanguageIsJapanese();

// Only web addresses are ever handed to the browser: the server's text must not become a file
// or a program to open.
bool IsWebAddress(const std::wstring& link);

// The links shown for the chosen record.
struct LinkVisibility {
    bool details = false;   // the record has a details page
    bool download = false;  // and a download page of its own
};
LinkVisibility LinksFor(const UpdateRecord& record);

// A click on a link: the message to show (string id, with the record's Subject when it takes
// one) and the address to open after it, if any.
struct LinkAction {
    unsigned messageId = 0;
    std::wstring subject;
    std::wstring open;
};
enum class LinkKind { Details, Download };
LinkAction OnLinkClicked(LinkKind kind, const std::vector<UpdateRecord>& records,
                         const std::optional<std::size_t>& selectedRecord);
