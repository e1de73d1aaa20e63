#pragma once
// One announcement of the update server: the fields of a record of a version-information reply.
#include <array>
#include <optional>
#include <string>
#include <string_view>

struct UpdateRecord {
    std::wstring keyName;  // the item key
    std::wstring target;   // registry group of the stored version: "Apl" or "Firm"
    std::wstring version;  // "1.2.3"
    std::wstring date;     // "2011/9/1"
    std::wstring subject;  // one line for the list
    std::wstring expln;    // the explanation
    std::wstring expLink;  // page with details, may be empty
    std::wstring dlLink;   // download page, may be empty
};

// A version read as "%d.%d.%d" reads it: each number after optional blanks and a sign, the
// numbers separated by single points, anything after the last number ignored. The count of
// numbers read (0 to 3) and the numbers (those not read are 0).
struct VersionText {
    int count = 0;
    std::array<int, 3> numbers{};
};
VersionText ScanVersion(std::wstring_view text);

// A version of three numbers, or of two with a third of 0.
std::optional<std::array<int, 3>> ReadVersion(std::wstring_view text);
