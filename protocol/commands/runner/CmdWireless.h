#pragma once
// Commands that make the base unit talk over the radio to a remote unit or a repeater, possibly
// through a route of repeaters. The base unit accepts such a command at once and then carries it
// out on its own for a while; the PC polls it every 500 ms until it says it is done. EWSTW sends a
// remote unit's settings block, EWLRU and EWLEX are the two radio-link tests of the
// signal-strength test.
//
// Request parameters (on the wire in ascending key order):
//   ACT     decimal text  first request: act; every polling request: 1; cancel request: 2
//   BAND    decimal text  only when band is not 0
//   CH      decimal text  frequency channel
//   DATA    raw bytes     EWSTW only: the remote unit's settings block
//   FORMAT  decimal text  EWSTW only
//   ID      raw, 8 bytes  the unit's radio ID
//   MAX     decimal text  only when max >= 0
//   NUM     decimal text  only when num >= 0: the unit number
//   RELAY   raw bytes     route through repeaters; one zero byte: no repeater
// Answers: STATUS 4/0000 (judgement 40000) done, 4/0001 (40001) still running. EWLRU and EWLEX
// answer LEVEL: 3-byte entries of station number, first level and second level.
//
// None of these classes clones into itself: a clone is a plain CmdBase.
#include <string>

#include "CmdBase.h"

// Judgement values of a radio operation: done (the users count only this as success), and still
// running in the base unit.
inline constexpr int kCmdWirelessDone = 40000;
inline constexpr int kCmdWirelessRunning = 40001;

class CmdWireless : public CmdBase {
  public:
    // Retries 0; the fields below take their values after construction.
    CmdWireless(const std::string& name, int handle);

    // Phase 3 (first request) sends act, 7 (polling) ACT 1, 15 (cancel) ACT 2; any other phase
    // gives 1 and no frame.
    int BuildRequest(int phase, TFrameBytes& request) override;
    // The first answer (phase 6) needs a minor number of 0; a polling answer (phase 10) must be
    // done or still running. Otherwise 4. An accepted answer's parameters go into params.
    int CheckResponse(int phase) override;
    // 500 ms: never 0, so at least one polling round follows every first answer.
    int PollIntervalMs() override;
    // While the base unit says the operation is still running.
    bool PollAgain() override;

    // Stores the route; an empty one as one zero byte (no repeater). 1, and nothing stored, for a
    // route longer than a parameter can carry; otherwise 0.
    int SetRelay(const TFrameBytes& route);

    int act = 0;                            // ACT of the first request
    int ch = 0;                             // CH
    TFrameBytes id = TFrameBytes(8, 0);     // ID: the unit's 8-byte radio ID
    TFrameBytes relay = TFrameBytes(1, 0);  // RELAY: the route through repeaters
    int num = -1;                           // NUM, sent when 0 or more
    int max = -1;                           // MAX, sent when 0 or more
    int band = 0;                           // BAND, sent when not 0

  protected:
    // The ACT a request of this phase carries; false for a phase that has no request.
    bool ActForPhase(int phase, int& actValue) const;
    // params = the radio addressing with ACT = actValue, and nothing else. Verifying commands
    // build their read-back requests from these under another command name.
    void SetWirelessParams(int actValue);
};

// Sends a remote unit's settings block over the radio.
class CmdEWSTW : public CmdWireless {
  public:
    explicit CmdEWSTW(int handle);
    // The radio request with FORMAT and DATA added, in every phase that has a request.
    int BuildRequest(int phase, TFrameBytes& request) override;

    TFrameBytes block;  // DATA: the settings block
    int format = 0;     // FORMAT
};

// Radio-link test towards the unit; it has no cancel request.
class CmdEWLRU : public CmdWireless {
  public:
    explicit CmdEWLRU(int handle);
};

// The other radio-link test; a cancel while it polls sends its request with ACT 2, which stops
// the test in the base unit.
class CmdEWLEX : public CmdWireless {
  public:
    explicit CmdEWLEX(int handle);
    int BuildCancelRequest(int phase, TFrameBytes& request) override;
};
