#pragma once
// The update server's version-information reply. The body of "<path>/AppVerInfo_<item>.txt",
// text in the ANSI code page up to its first NUL byte, lines ending in CR LF (a bare LF also
// ends a line):
//
//     Norvaq Update Information          the marker; a reply without it is no reply of ours
//     KeyName=<item key>                 a record starts here
//     Language=<language>                at most one empty line after KeyName
//     #Begin
//     Target=Apl                         "Apl" or "Firm"
//     Version=1.2.3
//     Date=2011/9/1
//     Subject=<one line>
//     Expln=<explanation>
//     ExpLink=<address>                  may be empty
//     DLLink=<address>                   may be empty
//     #End
//
// Any number of records, for any item and language; only those of the item asked for and of
// the control file's language count.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "check/UpdateRecord.h"
#include "log/UpdateLog.h"

inline constexpr std::wstring_view kUpdateMarker = L"Norvaq Update Information";

struct ReplyContext {
    std::wstring itemKey;   // the item asked for
    std::wstring language;  // the control file's language
    UpdateLog* log = nullptr;
    // A record with version 1.0.0 resets its stored version instead of being listed.
    std::function<void(const UpdateRecord&)> resetVersion;
};

// Appends the matching, well-formed records of the reply to results; a record whose KeyName is
// already among them is dropped. Malformed records are logged and skipped, and the rest of the
// reply is still read. Always returns 0.
int ParseUpdateReply(std::string_view reply, const ReplyContext& context,
                     std::vector<UpdateRecord>& results);
