#pragma once
// Commands that register remote units and repeaters with the base unit, relay settings and
// requests through it to the remote unit placed on it, set up repeaters, initialise the base
// unit and pass inspection and Bluetooth requests. Their users set the parameters through the
// CmdBase setters (ID, NAME, CH, NUM, ACT, DATA) or the fields below, and judge the outcome:
//
//   class      name   request                                         success judged by users
//   CmdEIREG   EIREG  params, BAND = band                             50000
//   CmdEISET   EISET  params (ACT, DATA, ...)                         50000
//   CmdEISCL   EISCL  exactly ACT = act and DATA = data               50000
//   CmdEIWRS   EIWRS  params (MODE)
//   CmdEIRSP   EIRSP  params (MODE)                                   50000
//   CmdEINIT   EINIT  params (MODE); 10 s for the first answer        20000
//   CmdEISER   EISER  the name alone; the answer carries SER
//   CmdEISOH   EISOH  params and DATA = data (params left as they are) 50000
//   CmdKENSA   KENSA  params, CMD = cmdText, DATA = data
//   CmdRBLEP   RBLEP  the name alone; answer NUM, CH, BAND, BATT, ENABLE 20000
//   CmdRRUST   RRUST  the name alone; answer ID, NUM, CH, BAND
//   CmdWRUST   WRUST  params (ID, NUM, CH, BAND)                      20000
//
// The commands relaying to the remote unit (EIREG, EISET, EISCL, EIRSP, EISOH) succeed with
// STATUS 5/0000. All take the answer with a minor number of 0, wait 5 s for an answer (EINIT's
// first: 10 s) and do not poll. None clones into itself: a clone is a plain CmdBase.
#include <memory>
#include <string>

#include "CmdBase.h"

// Judgement values the users of these commands count as success.
inline constexpr int kCmdRelayDone = 50000;
inline constexpr int kCmdBaseUnitDone = 20000;

// Registers the remote unit placed on the base unit: ID (the group's radio ID), NAME, NUM, CH.
class CmdEIREG : public CmdBase {
  public:
    explicit CmdEIREG(int handle, int retries = 0);
    // BAND = band is put into params, where it stays, and params are sent.
    int BuildRequest(int phase, TFrameBytes& request) override;

    int band = 0;
};

// Writes (ACT 0, DATA = the 64-byte settings block) or reads (ACT 1) the placed unit's settings.
class CmdEISET : public CmdBase {
  public:
    explicit CmdEISET(int handle, int retries = 0);
    int BuildRequest(int phase, TFrameBytes& request) override;
};

// Writes (ACT 0) or reads (ACT 1) the placed unit's scale expressions. The request is built from
// the fields alone: whatever params held is dropped.
class CmdEISCL : public CmdBase {
  public:
    explicit CmdEISCL(int handle, int retries = 0);
    int BuildRequest(int phase, TFrameBytes& request) override;

    int act = 0;
    TFrameBytes data;
};

// Returns a unit to its defaults after EIREG and EISET (MODE).
class CmdEIWRS : public CmdBase {
  public:
    explicit CmdEIWRS(int handle, int retries = 0);
    int BuildRequest(int phase, TFrameBytes& request) override;
};

// Stops the recording of the placed unit (MODE).
class CmdEIRSP : public CmdBase {
  public:
    explicit CmdEIRSP(int handle, int retries = 0);
    int BuildRequest(int phase, TFrameBytes& request) override;
};

// Initialises the base unit, or a Bluetooth repeater ("FACTORY": factory settings), which takes
// its time before it answers.
class CmdEINIT : public CmdBase {
  public:
    explicit CmdEINIT(int handle, int retries = 0);
    int BuildRequest(int phase, TFrameBytes& request) override;
    // 10 s for the first answer, 5 s otherwise.
    int TimeoutSec(int phase) override;
    // MODE = the text in the ANSI code page and false; an empty text sets nothing and gives true.
    bool SetMode(const std::wstring& text);
};

// Asks for the serial number (SER) of the remote unit placed on the base unit.
class CmdEISER : public CmdBase {
  public:
    explicit CmdEISER(int handle);
};

// Passes a frame (DATA) through the base unit to the placed unit; the answer's DATA is the
// unit's reply. Further parameters (TIME) come from params.
class CmdEISOH : public CmdBase {
  public:
    explicit CmdEISOH(int handle, int retries = 0);
    int BuildRequest(int phase, TFrameBytes& request) override;

    TFrameBytes data;
};

// An inspection request: CMD (a text such as "28") and DATA.
class CmdKENSA : public CmdBase {
  public:
    explicit CmdKENSA(int handle, int retries = 0);
    // CMD and DATA are put into params, where they stay, and params are sent.
    int BuildRequest(int phase, TFrameBytes& request) override;

    std::string cmdText;
    TFrameBytes data;
};

// Reads a Bluetooth repeater's settings: NUM, CH, BAND, BATT and ENABLE.
class CmdRBLEP : public CmdBase {
  public:
    explicit CmdRBLEP(int handle, int retries = 0);
};

// A repeater's settings: ID, NUM (0 to 250), CH and BAND. The setters check what the repeater
// cannot take and answer 0 when set, 1 when refused.
class CmdRUST : public CmdBase {
  public:
    CmdRUST(const std::string& name, int handle, int retries);
    // A number above 250 (a negative one included, taken as unsigned) is refused.
    int SetNum(unsigned int num);
    // A negative channel is refused.
    int SetCh(int ch);
    int SetBand(int band);  // never refused
};

class CmdRRUST : public CmdRUST {
  public:
    CmdRRUST(int handle, int retries);
};

class CmdWRUST : public CmdRUST {
  public:
    explicit CmdWRUST(int handle, int retries = 0);
    int BuildRequest(int phase, TFrameBytes& request) override;
};

// New commands with 0 retries; empty when none could be made.
std::shared_ptr<CmdEIREG> MakeCmdEIREG(int handle);
std::shared_ptr<CmdEISET> MakeCmdEISET(int handle);
std::shared_ptr<CmdWRUST> MakeCmdWRUST(int handle);
