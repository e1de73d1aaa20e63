#pragma once
// One command of the settings utility's older command layer: a base-unit protocol command with
// its parameters, the link it goes over, its retry policy and, after a run, its outcome (the
// step reached and the answer's STATUS numbers).
//
// The command runner (CmdRunner.h) drives a command only through the virtual operations below;
// a subclass changes what a command sends, accepts and waits for by overriding them. The runner's
// worker thread is the only one that touches a command while it runs; its starter reads it after
// the run has ended.
#include <cstdint>
#include <memory>
#include <string>

#include "TFrame.h"

// The step a command reached last (`phase`): 18 once every step of a run succeeded.
inline constexpr short kCmdPhaseDone = 18;

class CmdBase {
  public:
    CmdBase(const std::string& name, int handle, int retries);
    CmdBase(const CmdBase&) = default;
    CmdBase& operator=(const CmdBase&) = default;
    virtual ~CmdBase() = default;

    // A new command of the same class with the same fields. A class that does not override
    // this clones into a plain CmdBase: its own fields and behaviour are not carried over.
    virtual std::unique_ptr<CmdBase> Clone() const;
    virtual std::string GetName() const;
    // Called at the start of every attempt; 0 when the command is ready to go.
    virtual int Validate();
    // The request of phase 3 (first request) or 7 (polling request); 0 when built. This class
    // sends its name alone, whatever params holds.
    virtual int BuildRequest(int phase, TFrameBytes& request);
    // The request that cancels a running command (phase 15); an empty request means there is
    // none, which is what this class gives.
    virtual int BuildCancelRequest(int phase, TFrameBytes& request);
    // 3: no further answer is expected after the exchange and the polling.
    virtual int ExtraReceive();
    // Parses one answer frame into answers and the status numbers; 0 or a TFrameParseResult.
    // phase is 4 for the first answer, 8 for polling answers; parsing is the same for both.
    virtual int ParseResponse(int phase, const TFrameBytes& frame);
    // 0 when the parsed answer is accepted (phase 6 after the first answer, 10 after a polling
    // answer). This class accepts a minor STATUS number of 0 (else 4) and then takes the answer's
    // parameters into params.
    virtual int CheckResponse(int phase);
    // After the last answer: params takes the answer's parameters.
    virtual int Complete();
    // Seconds to wait for the answer of phase 3 (first), 7 (polling) and 15 (cancel); phase 19
    // asks for the run record. 5 everywhere here.
    virtual int TimeoutSec(int phase);
    // Milliseconds between polling rounds; 0 means the command does not poll.
    virtual int PollIntervalMs();
    // Whether another polling round follows the one just checked.
    virtual bool PollAgain();

    // Copies the value of key into out: 0; 1 when params lacks the key (out unchanged).
    int GetParam(const std::string& key, TFrameBytes& out) const;
    void RemoveParam(const std::string& key);
    void SetAct(int act);                // "ACT", decimal text
    void SetCh(int ch);                  // "CH", decimal text, not range-checked
    void SetNum(int num);                // "NUM", decimal text, not range-checked
    void SetID(const std::uint8_t* id);  // "ID", the 8 bytes at id
    // "NAME" as an 8-byte field: the text in the ANSI code page followed by zero bytes. A text
    // of more than 8 bytes sets nothing and gives 1; otherwise 0.
    int SetName(const std::wstring& text);
    void SetData(const TFrameBytes& data);  // "DATA"
    TFrameBytes GetData() const;            // "DATA", empty when absent

    // Fields, in the order the command layer has always laid them out; subclasses add theirs
    // behind them.
    std::string name;            // protocol command name in ASCII, e.g. "RUINF"
    int handle = 0;              // link handle: the serial number (USB) or the LAN open's handle
    int givenHandle = 0;         // the handle given at construction, never changed
    std::string lanHost;         // LAN base unit, ANSI code page; empty: the link is USB
    int lanPort = 0;             // TCP port of a LAN base unit (passed on as 16 bits)
    std::string lanPassword;     // login password of a LAN base unit; never logged
    int retries = 0;             // repeats of a failed attempt (0: one attempt)
    bool stopOnFailure = false;  // a command that still fails ends the whole list
    short phase = 0;             // the last step the runner reached; kCmdPhaseDone after success
    std::uint16_t statusMajor = 0;
    std::uint16_t statusMinor = 0;  // also 1000 minus the link library's code after its failure
    TFrameBytes request;            // the last request built
    TFrameBytes response;           // the last answer received
    TFrameParams params;            // what the next request sends; the accepted answer's afterwards
    TFrameParams answers;           // the parameters of the last parsed answer

  protected:
    // The request most commands send: params and the name, whatever the phase. Nonzero when
    // params cannot be sent (a value or the whole payload beyond 65,535 bytes).
    int BuildParamsRequest(TFrameBytes& out) const;
};

// The judgement value of the command's last STATUS: major * 10000 + minor.
inline int CmdJudgement(const CmdBase& cmd) {
    return TFrameJudgement(cmd.statusMajor, cmd.statusMinor);
}

// Readers of single parameters of params: 0 when found, 1 when absent (out unchanged).
// Decimal text, read as atoi reads it (values beyond int are clamped).
int GetParamInt(const CmdBase& cmd, const std::string& key, int& out);
// Text in the ANSI code page, up to its first zero byte (names travel zero-padded).
int GetParamCString(const CmdBase& cmd, const std::string& key, std::wstring& out);
// "SER" as hexadecimal digits, as 32 bits (a text beyond 32 bits reads as 0xFFFFFFFF).
int GetParamSerial(const CmdBase& cmd, unsigned& out);
