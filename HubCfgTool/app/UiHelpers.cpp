#include "app/UiHelpers.h"

#include "text/LoadText.h"

using hubcfgtool::LoadText;

std::wstring GetModelName(std::uint32_t serial, int moduleType) {
    const int id = norvaq::serial::ModelNameStringId(serial, moduleType);
    return id ? LoadText(static_cast<unsigned>(id)) : std::wstring();
}

#include <cwchar>
#include <mutex>

#include "DateTimeFormat.h"
#include "TextHelpers.h"
#include "nq/codepage.h"
#include "nq/textformat.h"
#include "nq/timezone.h"
#include "params/PrmBase.h"

std::wstring GetRemoteUnitModelName(const PrmRemote& unit) {
    if (unit.lx) return LoadText(2911);
    return GetModelName(unit.serial, unit.inputType);
}

std::wstring FormatRepeaterNumber(const PrmRepeater& repeater) {
    return FormatWString(L"%d", static_cast<int>(repeater.number));
}

std::wstring GetRepeaterLabel(const PrmRepeater& repeater) {
    return LoadText(2326) + L" " + FormatRepeaterNumber(repeater);
}

std::wstring FormatInterval(int seconds) {
    if (seconds >= 60 && seconds <= 3600 && seconds % 60 == 0)
        return nq::text::format(LoadText(2449), {seconds / 60});
    return nq::text::format(LoadText(2450), {seconds});
}

namespace {

// The date-format item's patterns in its order, and the strftime layouts they stand for.
struct DatePattern {
    const wchar_t* setting;
    const wchar_t* pattern;
    bool monthNames;
};
constexpr DatePattern kDatePatterns[] = {
    {L"*Y-*m-*d *H:*i:*s", L"%Y-%m-%d %H:%M:%S", false},
    {L"*Y-*M-*d *H:*i:*s", L"%Y-%b-%d %H:%M:%S", true},
    {L"*m-*d-*Y *H:*i:*s", L"%m-%d-%Y %H:%M:%S", false},
    {L"*M-*d-*Y *H:*i:*s", L"%b-%d-%Y %H:%M:%S", true},
    {L"*d-*m-*Y *H:*i:*s", L"%d-%m-%Y %H:%M:%S", false},
    {L"*d-*M-*Y *H:*i:*s", L"%d-%b-%Y %H:%M:%S", true},
};

// The built-in kinds and their layouts: 0 to 2 numeric, 3 to 5 the same with month names.
constexpr const wchar_t* kBuiltinPatterns[] = {
    L"%Y-%m-%d %H:%M:%S", L"%m-%d-%Y %H:%M:%S", L"%d-%m-%Y %H:%M:%S",
    L"%Y-%b-%d %H:%M:%S", L"%b-%d-%Y %H:%M:%S", L"%d-%b-%Y %H:%M:%S",
};

}  // namespace

DateTimeFormat MakeDateTimeFormat(const std::wstring& setting) {
    const DatePattern* chosen = &kDatePatterns[0];
    for (const DatePattern& p : kDatePatterns)
        if (setting == p.setting) {
            chosen = &p;
            break;
        }
    return DateTimeFormat(DateTimeFormat::kPattern, chosen->pattern, chosen->monthNames);
}

void SetUseMonthNames(DateTimeFormat& format, bool useMonthNames) {
    if (format.english == useMonthNames) return;
    format.english = useMonthNames;
    if (useMonthNames && format.kind >= 0 && format.kind <= 2)
        format.kind += 3;
    else if (!useMonthNames && format.kind >= 3 && format.kind <= 5)
        format.kind -= 3;
    else
        return;
    format.pattern = kBuiltinPatterns[format.kind];
}

std::int64_t GetLocalTimeBias() {
    static const std::int64_t bias = static_cast<std::int64_t>(nq::timezone::currentBias()) * 60;
    return bias;
}

std::wstring MakeNewGroupName(const PrmBase& prmBase) {
    const std::wstring format = LoadText(2389);
    for (int i = 1;; ++i) {
        std::wstring name = nq::text::format(format, {i});
        const PrmGroup* found = nullptr;
        if (!prmBase.FindGroup(name, &found)) return name;
        // A format text without a number would name the same group for ever.
        if (i > 65536) return {};
    }
}

std::wstring MakeNewUnitName(const PrmBase& prmBase) {
    for (int i = 1;; ++i) {
        std::wstring name = FormatWString(L"Unit%02d", i);
        if (!prmBase.IsRemoteUnitNameUsed(name)) return name;
    }
}

void SetColumnWidths(ColumnWidthTarget& list, const std::wstring& text) {
    if (text.empty()) return;
    std::size_t start = 0;
    for (int column = 0; column < list.ColumnCount(); ++column) {
        if (start > text.size()) break;
        const std::size_t comma = text.find(L',', start);
        const std::wstring piece =
            text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
        const int width = static_cast<int>(std::wcstol(piece.c_str(), nullptr, 10)) & 0xFFFF;
        if (!list.SetColumnWidth(column, width)) break;
        if (comma == std::wstring::npos) break;
        start = comma + 1;
    }
}

bool IsAnsiRepresentable(const std::wstring& text) {
    bool usedDefault = false;
    const std::string ansi = nq::codepage::wideToAnsi(text, &usedDefault);
    return !usedDefault && nq::codepage::ansiToWide(ansi) == text;
}
