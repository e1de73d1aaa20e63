#pragma once
// EWSTW that sends a remote unit's settings block over the radio and, when verify is set and
// the block changes a setting some units apply late, reads the unit's block back with EWSTR,
// re-reading for up to 10 s while the unit does not show it yet (CmdVerify.h). Both radio
// operations are started and then polled every 2 s until the base unit says done (40000).
// Users set the radio fields and the block as for EWSTW and judge the outcome as EWSTW's;
// a unit that never confirms fails the run in phase 7 with statusMinor 2000.
//
// EWSTR requests carry the radio addressing of CmdWireless (CH, ID, RELAY, NUM, MAX, ACT,
// BAND) and no FORMAT or DATA; the done answer's DATA is the unit's block.
#include "CmdVerify.h"
#include "CmdWireless.h"

class CmdEWSTWValid : public CmdEWSTW {
  public:
    enum State : int {
        kWrite = 0,         // the write's first request
        kWriteRunning = 1,  // polling the write
        kWritten = 2,
        kReading = 3,      // the read's first request
        kReadRunning = 4,  // polling the read
        kReadBack = 5,
    };

    explicit CmdEWSTWValid(int handle);

    int Validate() override;  // state kWrite
    int BuildRequest(int phase, TFrameBytes& request) override;
    int CheckResponse(int phase) override;
    int PollIntervalMs() override;
    bool PollAgain() override;

    int state = kWrite;
    bool verify = false;          // read back at all (and only when the block asks for it)
    std::uint32_t startTick = 0;  // when the first read was built
    TFrameBytes readBlock;        // DATA of the last completed read
    CmdVerifyTimings timings;

  private:
    int BuildWrite(int actValue, TFrameBytes& out);
    int BuildRead(int actValue, TFrameBytes& out);
};
