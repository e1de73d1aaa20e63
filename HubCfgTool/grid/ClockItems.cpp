/*
 * Handles a clock stored as an offset in seconds from the PC's, the choice of a time zone and
 * read-only versions. PGPTime opens a popup on DlgPopupPCTimeLogic, whose OnOK turns the chosen
 * time into the offset that PGPTime then stores. The zone functions share one list: AddTimeZone
 * keeps it sorted, MatchTimeZone searches it, and PGPTimeDiff copies its chosen entry out.
 * PGPTimeDiff844DC replaces that list for the whole process, so zone items built earlier keep
 * options from the old one.
 */
#include "grid/ClockItems.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "TextHelpers.h"
#include "app/UiHelpers.h"
#include "grid/PUPGPString.h"
#include "grid/PopupHost.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

std::int64_t SystemNow() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// ---- PGPTime

PGPTime::PGPTime(std::wstring name, std::wstring description, std::uintptr_t data)
    : PUPGPBase(std::move(name), PropValue::Int(0), std::move(description), data) {
    SetHasButton(true);
    AllowEdit(false);
}

std::wstring PGPTime::FormatProperty() const {
    // Taking off the bias turns UTC into local time; the stored offset comes on top, so 3600 shows
    // a clock one hour ahead of the PC's.
    std::int64_t t = now() - GetLocalTimeBias() + value_.num;
    if (t <= 1230821999) return {};
    return format.Format(t).text;
}

bool PGPTime::OnClickButton(const PopupAnchor& anchor) {
    return WithPopup([&](PopupHost& host) {
        DlgPopupPCTimeLogic popup;
        popup.format = format;
        popup.result = static_cast<std::int32_t>(value_.num);
        // A popup that is not confirmed and one that gives the same offset both count as no
        // change.
        if (!host.RunPCTime(popup, anchor) || popup.result == value_.num) return false;
        SetValue(PropValue::Int(popup.result));
        return true;
    });
}

LocalClock ToLocalClock(std::int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    LocalClock c;
    // On failure the caller gets the defaults of LocalClock, 1970-01-01 00:00:00.
    if (!localtime_r(&tt, &tm)) return c;
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. FromLocalClock
    // reverses both.
    c.year = tm.tm_year + 1900;
    c.month = tm.tm_mon + 1;
    c.day = tm.tm_mday;
    c.hour = tm.tm_hour;
    c.minute = tm.tm_min;
    c.second = tm.tm_sec;
    return c;
}

bool FromLocalClock(const LocalClock& c, std::int64_t& t) {
    std::tm tm{};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    tm.tm_sec = c.second;
    // The chosen date's own daylight state, not the PC's today: a date in the other season
    // would otherwise come out an hour off.
    tm.tm_isdst = -1;
    std::time_t r = std::mktime(&tm);
    // mktime reports failure as -1, so the last second before 1970 UTC is refused too. t is left
    // unchanged then.
    if (r == static_cast<std::time_t>(-1)) return false;
    t = static_cast<std::int64_t>(r);
    return true;
}

void DlgPopupPCTimeLogic::Init(std::int64_t now) {
    pcTime = true;
    // The pickers are filled even though they start disabled, so switching the radio begins at the
    // present time.
    picked = ToLocalClock(now);
    OnRadio(true);
    // Fills the text at once instead of leaving it blank until the first tick.
    OnTimer(now);
}

void DlgPopupPCTimeLogic::OnTimer(std::int64_t now) {
    pcTimeText = format.Format(now - GetLocalTimeBias()).text;
}

void DlgPopupPCTimeLogic::OnRadio(bool pc) {
    pcTime = pc;
    pcTimeEnabled = pc;
    pickersEnabled = !pc;
}

bool DlgPopupPCTimeLogic::OnOK(std::int64_t now) {
    if (pcTime) {
        result = 0;
        return true;
    }
    std::int64_t chosen = 0;
    if (!FromLocalClock(picked, chosen)) return false;
    // Both are instants in UTC, so no bias enters: chosen 1700003600 at now 1700000000 gives 3600.
    std::int64_t offset = chosen - now;
    // 32 bits of seconds reach about 68 years either way. Beyond that, result keeps its earlier
    // value.
    if (offset < INT32_MIN || offset > INT32_MAX) return false;
    result = static_cast<std::int32_t>(offset);
    return true;
}

// ---- The zone list

namespace {

// The list is created on the first call, so it exists whenever another function asks for it.
std::vector<TimeZoneEntry>& ZoneSlot() {
    static std::vector<TimeZoneEntry> list;
    return list;
}

// The bias is UTC minus local time, so the largest first means west to east: 720 (UTC-12:00) comes
// before -780 (UTC+13:00). AddTimeZone's binary search depends on this order.
bool Before(const TimeZoneEntry& a, const TimeZoneEntry& b) {
    if (a.tzi.bias != b.tzi.bias) return a.tzi.bias > b.tzi.bias;
    return a.display < b.display;  // code unit by code unit
}

// The text with its characters 2 to 4 read as "UTC".
std::wstring AsUtc(const std::wstring& text) {
    // The text must have at least 4 characters; MatchTimeZone checks that before each call.
    std::wstring t = text;
    t[1] = L'U';
    t[2] = L'T';
    t[3] = L'C';
    return t;
}

bool StartsWithZonePrefix(const std::wstring& t) {
    return t.rfind(L"(GMT", 0) == 0 || t.rfind(L"(UTC", 0) == 0;
}

}  // namespace

std::vector<TimeZoneEntry>& TimeZoneList() {
    return ZoneSlot();
}

void ResetTimeZoneList() {
    ZoneSlot().clear();
}

void AddTimeZone(const TimeZoneEntry& zone) {
    auto& list = ZoneSlot();
    auto at = std::lower_bound(list.begin(), list.end(), zone, Before);
    // In a sorted list an equal entry can only stand at the insertion point, so one comparison
    // finds a duplicate. The standard name is not compared: the entry already there wins.
    if (at != list.end() && at->tzi.bias == zone.tzi.bias && at->display == zone.display) return;
    list.insert(at, zone);
}

void BuildTimeZoneList() {
    // A list that has been filled is left alone, including the one PGPTimeDiff844DC puts in place.
    if (!ZoneSlot().empty()) return;
    // The shipped table stands for the registry's list of zones.
    for (const auto& z : nq::timezone::zones())
        AddTimeZone({z.rules, z.display ? z.display : L"", z.standardName ? z.standardName : L""});
    if (ZoneSlot().empty()) AddTimeZone({{}, L"(GMT)", L""});
}

// Each pass covers the whole list before a looser one starts, so an exact name near the end beats
// a looser match near the front. The pointer leads into the list and is valid only until the list
// changes.
const TimeZoneEntry* MatchTimeZone(const std::wstring& text) {
    const auto& list = ZoneSlot();
    for (const auto& z : list)
        if (z.display == text) return &z;
    if (text.size() >= 4) {
        std::wstring utc = AsUtc(text);
        for (const auto& z : list)
            if (z.display.size() >= 4 && AsUtc(z.display) == utc) return &z;
    }
    if (StartsWithZonePrefix(text) && text.size() >= 11) {
        // The seven characters after the prefix include the closing bracket: "(GMT+01:00) Name"
        // gives "+01:00)". A bare "(GMT)" is too short for this pass.
        std::wstring offset = text.substr(4, 7);
        for (const auto& z : list)
            if (z.display.size() >= 11 && z.display.compare(4, 7, offset) == 0) return &z;
    }
    return nullptr;
}

// ---- PGPTimeDiff

PGPTimeDiff::PGPTimeDiff(std::wstring name, std::wstring description)
    : PUPGPBase(std::move(name), PropValue::Str({}), std::move(description), 2623) {
    BuildTimeZoneList();
    RefillOptions();
    AllowEdit(false);
}

// The options are copies of the names, so this must run again after the list changes.
void PGPTimeDiff::RefillOptions() {
    RemoveAllOptions();
    for (const auto& z : TimeZoneList()) AddOption(z.display);
}

void PGPTimeDiff::SetValue(const PropValue& v) {
    const TimeZoneEntry* z = v.type == VarType::Str ? MatchTimeZone(v.text) : nullptr;
    if (!z) {
        zone_ = {};
        return;
    }
    // A copy, so the zone outlives a clearing of the list. The value takes the list's own
    // spelling: a saved "(GMT+01:00)" can become "(UTC+01:00)".
    zone_ = *z;
    StoreValue(PropValue::Str(z->display));
    RecomputeModified();
}

bool PGPTimeDiff::OnUpdateValue(const std::wstring& text) {
    bool result = PUPGPBase::OnUpdateValue(text);
    // The zone is compared with the value after the base has handled the text, and searched for
    // only if the two differ.
    if (value_.text == zone_.display) return result;
    for (const auto& z : TimeZoneList())
        if (z.display == value_.text) {
            zone_ = z;
            return result;
        }
    return false;
}

PGPTimeDiff844DC::PGPTimeDiff844DC(std::wstring name, std::wstring description)
    : PGPTimeDiff(std::move(name), std::move(description)) {
    auto& list = TimeZoneList();
    std::wstring prefix = L"UTC";
    // The base constructor has already built the list, so its first name shows whether zones are
    // written with GMT or UTC. This must be read before the list is cleared.
    if (!list.empty() && list.front().display.size() >= 4)
        prefix = list.front().display.substr(1, 3);
    list.clear();
    for (int n = 720; n >= -780; n -= 60) {
        std::wstring offset;
        // The sign is turned round because the bias is UTC minus local time: 720 gives "-12:00"
        // and -60 gives "+01:00". Zero gets no offset, just "(UTC)" or "(GMT)".
        if (n != 0)
            offset = FormatWString(L"%c%02d:%02d", n < 0 ? L'+' : L'-', std::abs(n) / 60,
                                   std::abs(n) % 60);
        TimeZoneEntry z;
        z.tzi.bias = n;
        z.display = L"(" + prefix + offset + L")";
        AddTimeZone(z);
    }
    // The base constructor filled the options from the old list.
    RefillOptions();
}

// ---- Versions

PGPVersion::PGPVersion(std::wstring name, std::uintptr_t data) : PUPGPBase(std::move(name), data) {
    AllowEdit(false);
}

void PGPVersion::AddEntry(const std::wstring& name, const std::wstring& value,
                          const std::wstring& description) {
    ++count_;
    // The running count doubles as the entry's data word: 1 for the first, 2 for the second.
    auto entry = std::make_unique<PUPGPString>(name, description, count_);
    entry->readOnly = true;
    entry->readOnlyNameColor = entry->readOnlyValueColor = kBlack;
    entry->SetValue(PropValue::Str(value));
    entry->CommitValue(false);
    // A single version is held back and shown as this item's own value, without sub-items. The
    // second entry moves both below the item.
    if (count_ == 1) {
        first_ = std::move(entry);
        return;
    }
    // The move leaves first_ null, so a third entry does not add the first one again.
    if (first_) AddSubItem(std::move(first_));
    AddSubItem(std::move(entry));
}

std::wstring PGPVersion::FormatProperty() const {
    if (first_) return first_->FormatProperty();
    if (!SubItems().empty()) return SubItems().front()->FormatProperty();
    return {};
}

PGPKVX844DCVersion::PGPKVX844DCVersion(std::wstring name) : PUPGPBase(std::move(name), 2626) {
    auto version = std::make_unique<PUPGPString>(LoadText(2626), LoadText(2627), 10);
    auto rf = std::make_unique<PUPGPString>(LoadText(2628), LoadText(2629), 20);
    version->readOnly = rf->readOnly = true;
    // The pointers are taken before ownership passes to the sub-items, and are valid as long as
    // those exist.
    version_ = version.get();
    rfVersion_ = rf.get();
    SetDescription(version_->GetDescription());
    AddSubItem(std::move(version));
    AddSubItem(std::move(rf));
    readOnly = true;
    AllowEdit(false);
}

std::wstring PGPKVX844DCVersion::FormatProperty() const {
    return version_->FormatProperty();
}
