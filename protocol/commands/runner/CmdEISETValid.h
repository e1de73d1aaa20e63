#pragma once
// EISET that writes the settings block of the remote unit placed on the base unit and then
// reads the unit's block back (EISET with ACT 1), re-reading every 2 s for up to 10 s while a
// unit that applies changes late does not show the new block yet (CmdVerify.h). Users set ACT
// and DATA as for EISET and judge the outcome as EISET's (50000); a unit that never confirms
// fails the run in phase 7 with statusMinor 2000. After the run readBlock holds what the unit
// showed last.
//
// The runner drives it through its state: the write is its exchange, every read-back one of
// the polling rounds, of which the runner always runs at least one.
#include "CmdRegistration.h"
#include "CmdVerify.h"

class CmdEISETValid : public CmdEISET {
  public:
    enum State : int { kWrite = 0, kWritten = 2, kReading = 3, kReadBack = 5 };

    explicit CmdEISETValid(int handle, int retries = 0);

    // State kWrite; sentBlock = DATA.
    int Validate() override;
    int BuildRequest(int phase, TFrameBytes& request) override;
    // A minor number not 0 fails in every state.
    int CheckResponse(int phase) override;
    int PollIntervalMs() override;
    // After a read-back: whether the unit still shows the old late setting.
    bool PollAgain() override;

    int state = kWrite;
    // Asked for by the strategies for some units; the read-back follows every write whatever
    // it says, since the unit's confirmation is what this command is for.
    bool verify = false;
    std::uint32_t startTick = 0;  // when the first read-back was built
    TFrameBytes sentBlock;        // the block being written
    TFrameBytes readBlock;        // DATA of the last read-back
    CmdVerifyTimings timings;

  private:
    int BuildReadBack(TFrameBytes& out);
};
