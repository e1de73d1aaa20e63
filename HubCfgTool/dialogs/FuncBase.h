#pragma once
// One-shot device operations of the tools page: initialise a remote unit, return the base unit
// to its factory settings, stop a remote unit's recording. The caller fills in the serials and
// the caption and calls Execute; every failure has been reported to the user when it returns
// false. The remote-unit operations take their road by the unit's model letter: base-unit
// commands through the base unit, a binary command tunnelled through it to a Bluetooth unit,
// the USB logger libraries, or the input-module initialisation.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "CmdBase.h"
#include "CmdDTIM.h"
#include "CmdSETF.h"
#include "CmdUnitInfo.h"
#include "params/PrmRemote.h"

// Step codes these operations show (besides those of MakeCmdEIWRSDefaults).
enum : int {
    kFuncModelNotSupported = 100,
    kFuncNoEINIT = 200,  // also: no EIRSP
    kFuncModeRefused = 210,
    kFuncNoRUINF = 220,
    kFuncNoRDTIM = 230,
    kFuncNoRSETF = 240,
    kFuncNoEBSTS = 250,
};

// The road on which a remote unit of a model is returned to its factory settings, and on which
// it stops recording.
enum class InitializeRoad { Unsupported, Bluetooth, ByBaseUnit, KVX832, KVX835, KVX848 };
InitializeRoad InitializeRoadOf(std::uint32_t serial);
enum class RecStopRoad { Unsupported, ByBaseUnit, KVX832, KVX835 };
RecStopRoad RecStopRoadOf(std::uint32_t serial);

class FuncBase {
  public:
    virtual ~FuncBase() = default;
    virtual bool Execute() = 0;

    // The failed command's communication-error message, when messages are on.
    void ReportCommError(const std::shared_ptr<CmdBase>& command) const;
    // "エラーが発生しました。 ( code = %d )", when messages are on.
    void ReportErrorCode(int code) const;
    // The same with a second line from the string table that says why.
    void ReportErrorCode(int code, unsigned reasonText) const;

    int messages = 1;
    std::wstring caption;
    // Where the operation's messages are shown: an operation running on a worker hands them to
    // the window thread and waits until they are closed. Empty: on the calling thread.
    std::function<void(const std::function<void()>&)> onWindowThread;

  protected:
    void OnWindowThread(const std::function<void()>& show) const;
};

// Returns a remote unit to its starting settings.
class FuncInitializeRemoteUnit : public FuncBase {
  public:
    bool Execute() override;

    PrmRemote remote;
    std::uint32_t baseSerial = 0;  // the base unit the unit lies on

  protected:
    bool InitializeKVX847BPhaze();
    bool InitializeByBaseUnit();
    bool InitializeKVX832();
    bool InitializeKVX835();
    bool InitializeKVX848();
};

// Returns the base unit to its factory settings and reads back what it then holds. Runs on the
// wait dialog's worker.
class FuncInitializeKVX844DC : public FuncBase {
  public:
    // The fixed pause between the reset and the read-back.
    static constexpr unsigned kSettleMs = 8000;

    bool Execute() override;

    std::uint32_t baseSerial = 0;
    // The pause; tests step a clock instead of sleeping.
    std::function<void(unsigned ms)> wait;
    // After Execute: the read-backs, for the caller's parameter set.
    std::shared_ptr<CmdRUINF> ruinf;
    std::shared_ptr<CmdRDTIM> rdtim;
    std::shared_ptr<CmdRSETF> rsetf;
    std::shared_ptr<CmdEBSTS> ebsts;
};

// Stops a remote unit's recording.
class FuncRecStop : public FuncBase {
  public:
    bool Execute() override;

    std::uint32_t serial = 0;
    std::uint32_t baseSerial = 0;

  protected:
    bool StopByBaseUnit();
};
