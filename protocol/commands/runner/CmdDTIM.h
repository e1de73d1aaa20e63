#pragma once
// The base unit's clock: RDTIM reads it with the unit's time-zone data and measures how far it
// is from the PC's clock, WDTIM sets it. While the base unit is busy (STATUS 3/0090) both
// commands ask again every 200 ms until it answers anything else.
//
// Parameters:
//   DTIME  RDTIM answer, WDTIM request  14 ANSI digits: yyyymmddhhmmss
//   BIAS   RDTIM answer                 decimal text, minutes
//   DIFF   RDTIM answer, WDTIM request  5 characters: sign and hhmm ("+0900")
//   ZONE   RDTIM answer                 zone name text
#include <memory>
#include <string>

#include "CmdBase.h"

class CmdDTIM : public CmdBase {
  public:
    CmdDTIM(const std::string& name, int handle, int retries);

    std::unique_ptr<CmdBase> Clone() const override;
    // Busy (major 3) and "no data" (1/0003) answers are accepted and leave params as they
    // were; another nonzero minor number refuses the answer (4).
    int CheckResponse(int phase) override;
    int PollIntervalMs() override;
    bool PollAgain() override;

    // "DTIME" = text in the ANSI code page when that is exactly 14 bytes (0); otherwise 1 and
    // nothing changes.
    int SetDTime(const std::wstring& text);
    // "DIFF" likewise with exactly 5 bytes.
    int SetDiff(const std::wstring& text);

    int clockOffset = 0;  // seconds: base unit's clock minus the PC's, as the last RDTIM found
    int zoneOffset = 0;   // seconds added to the PC's time when WDTIM writes the clock
    bool pollWhileBusy = true;
};

class CmdRDTIM : public CmdDTIM {
  public:
    CmdRDTIM(int handle, int retries);
    std::unique_ptr<CmdBase> Clone() const override;
    // Takes the answer and, when it has DTIME, sets clockOffset from it and BIAS.
    int Complete() override;
};

class CmdWDTIM : public CmdDTIM {
  public:
    explicit CmdWDTIM(int handle);
    std::unique_ptr<CmdBase> Clone() const override;
    // With a "DTIME" in params (an empty one asks for it), writes the PC's UTC time plus
    // zoneOffset and clockOffset into it at the start of every attempt.
    int Validate() override;
    int BuildRequest(int phase, TFrameBytes& request) override;
};
