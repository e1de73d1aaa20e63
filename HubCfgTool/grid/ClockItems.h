#pragma once
// The base unit's clock, its time zone and the firmware versions as grid items. The clock is
// the PC's clock plus a stored offset, chosen in a popup (the PC's time or a date and time of
// the user's); the time zone comes from one process-wide list of zones; versions are
// read-only sub-items.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DateTimeFormat.h"
#include "grid/PUPGPBase.h"
#include "nq/timezone.h"

class PUPGPString;

// Seconds since 1970 (UTC) now; tests replace it.
using NowFunction = std::function<std::int64_t()>;
std::int64_t SystemNow();

class PGPTime : public PUPGPBase {
  public:
    PGPTime(std::wstring name, std::wstring description, std::uintptr_t data);
    DateTimeFormat format{0, L"%Y-%m-%d %H:%M:%S"};
    NowFunction now = SystemNow;
    // The PC's local time plus the offset; empty for a time not above 1230821999.
    std::wstring FormatProperty() const override;
    // Runs the popup; the offset changes when the popup gives another one. True then, so that
    // the grid's owner hears of it as of any edit (a page enables APPLY).
    bool OnClickButton(const PopupAnchor& anchor) override;
};

// A local calendar time as the two pickers hold it.
struct LocalClock {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class DlgPopupPCTimeLogic {
  public:
    // Radio 529 (the PC's time) checked whatever the value; the pickers at the current local
    // time; the PC-time text.
    void Init(std::int64_t now);
    void OnTimer(std::int64_t now);
    void OnRadio(bool pcTime);
    // The result: 0 for the PC's time, else the chosen local time (daylight time as the
    // system has it for that date) minus now. A chosen time whose offset does not fit 32 bits
    // is not taken. True when the result was set.
    bool OnOK(std::int64_t now);

    std::int32_t result = 0;  // starts as the item's value
    DateTimeFormat format;
    bool pcTime = true;       // radio 529; radio 527 otherwise
    LocalClock picked;        // pickers 514 (date) and 515 (time, "HH:mm:ss")
    std::wstring pcTimeText;  // static 536
    bool pcTimeEnabled = true, pickersEnabled = false;
    static constexpr int kTimerId = 1, kTimerMs = 1000;
};

// The local calendar time of an instant, and the instant of a local calendar time (daylight
// time decided by the system's rules for that date); false when it has none.
LocalClock ToLocalClock(std::int64_t t);
bool FromLocalClock(const LocalClock& c, std::int64_t& t);

// One zone of the time-zone list.
struct TimeZoneEntry {
    nq::timezone::Rules tzi;
    std::wstring display;
    std::wstring standardName;
    bool operator==(const TimeZoneEntry&) const = default;
};

// The process-wide list: by bias, largest first, then by display name; no two entries with
// the same bias and name. Built from the shipped zone table the first time it is needed while
// empty ("(GMT)" alone when there is no table).
std::vector<TimeZoneEntry>& TimeZoneList();
void BuildTimeZoneList();
void AddTimeZone(const TimeZoneEntry& zone);
// For tests: the list as the program starts.
void ResetTimeZoneList();
// The first zone matching a text: the name exactly, then with "(UTC" for "(GMT", then by the
// offset that follows "(GMT" or "(UTC". Null when none does.
const TimeZoneEntry* MatchTimeZone(const std::wstring& text);

class PGPTimeDiff : public PUPGPBase {
  public:
    PGPTimeDiff(std::wstring name, std::wstring description);
    // A zone name (also one saved with "(GMT" or with other city names): the matching zone
    // becomes the value; without a match the zone is cleared and the value kept.
    void SetValue(const PropValue& v) override;
    // The picked name selects its zone; false when no zone has that name.
    bool OnUpdateValue(const std::wstring& text) override;
    const TimeZoneEntry& Zone() const { return zone_; }
    // Bias in minutes of the chosen zone, UTC minus local time.
    int Bias() const { return zone_.tzi.bias; }

  protected:
    void RefillOptions();
    TimeZoneEntry zone_;
};

// The base unit's zones: the 26 whole hours from UTC-12:00 to UTC+13:00, which replace the
// process-wide list.
class PGPTimeDiff844DC : public PGPTimeDiff {
  public:
    PGPTimeDiff844DC(std::wstring name, std::wstring description);
};

// Read-only version texts as sub-items (the repeater's).
class PGPVersion : public PUPGPBase {
  public:
    PGPVersion(std::wstring name, std::uintptr_t data);
    void AddEntry(const std::wstring& name, const std::wstring& value,
                  const std::wstring& description);
    std::wstring FormatProperty() const override;
    int EntryCount() const { return count_; }

  private:
    int count_ = 0;
    std::unique_ptr<PUPGPString> first_;  // until a second entry arrives
};

// The base unit's version and RF version.
class PGPKVX844DCVersion : public PUPGPBase {
  public:
    explicit PGPKVX844DCVersion(std::wstring name);
    PUPGPString* Version() const { return version_; }
    PUPGPString* RfVersion() const { return rfVersion_; }
    std::wstring FormatProperty() const override;

  private:
    PUPGPString* version_;
    PUPGPString* rfVersion_;
};
