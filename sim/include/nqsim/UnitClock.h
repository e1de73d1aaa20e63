#pragma once
// The clock of a simulated base unit or collector: its answers to RDTIM and WDTIM. The unit's
// wall clock runs a skew ahead of the PC's local time; a WDTIM moves it to the written time
// (the skew becomes the written time minus the PC's local time), so a later RDTIM reads the new
// time back as it runs on.
//
//     auto clock = std::make_shared<nqsim::UnitClock>(nqsim::UnitClockOptions{.skew = 600});
//     clock->readReply();       // STATUS, DTIME (the PC's local time + 600 s), BIAS, DIFF, ZONE
//     clock->write(request);    // DTIME and DIFF of a WDTIM
//     clock->skew();            // where the written time left the clock
//
// DTIME is 14 digits, YYYYMMDDhhmmss; DIFF sign and hhmm ("+0900"). Safe to use from any thread.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "nqsim/TFrameUnit.h"

namespace nqsim {

// The STATUS the collector gives its clock answers, in its own form: the collector manager
// looks for this text.
inline const char* const kCollectorStatusDone = "0002-0000";

struct UnitClockOptions {
    std::int64_t skew = 0;  // seconds: the unit's clock minus the PC's local time
    int biasMinutes = 540;  // BIAS as the unit reports it
    std::string diff = "+0900";
    std::string zone = "Tokyo";
    std::string status = kStatusDone;  // STATUS of a clock answer carried out
};

// The PC's local time now as the seconds of its calendar (the UTC offset, daylight saving
// included, added to the time since 1970).
std::int64_t PcLocalTime();

// 14 digits for the calendar of `wall` (seconds of a calendar, read as UTC), or "" when it has
// no calendar; the calendar seconds of 14 digits, nullopt when they are no time.
std::string DTimeText(std::int64_t wall);
std::optional<std::int64_t> DTimeSeconds(const std::string& text);

// Whether `text` is a zone offset as DIFF carries it: sign and four digits, minutes below 60.
bool IsDiffText(const std::string& text);

class UnitClock {
  public:
    explicit UnitClock(UnitClockOptions options = {});

    // The answer to RDTIM.
    Reply readReply() const;
    // Takes a WDTIM: DTIME (when present) sets the clock, DIFF (when present) the zone offset.
    // A DTIME that is no time, or a DIFF of another form, changes nothing and is refused with
    // STATUS 0002/0001.
    Reply write(const Request& request);

    std::int64_t skew() const;
    std::string diff() const;
    // The unit's clock now, as RDTIM would carry it.
    std::string dtime() const;
    // DTIME and DIFF of the last WDTIM that was taken; empty before one.
    std::string writtenTime() const;
    std::string writtenDiff() const;

  private:
    mutable std::mutex mutex_;
    UnitClockOptions options_;
    std::string writtenTime_;
    std::string writtenDiff_;
};

}  // namespace nqsim
