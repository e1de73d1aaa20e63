/*
 * Carries out one-shot operations on base units and remote units: putting back starting settings
 * and stopping a recording. Execute checks or maps the serial first, so an unsuitable model is
 * refused before anything is sent. Base-unit roads prepare command objects, run them as a batch
 * and judge them afterwards in running order; logger roads call library functions one by one until
 * one returns non-zero. Messages pass through OnWindowThread, so an operation on a worker can
 * still show them.
 */
#include "dialogs/FuncBase.h"

#include <chrono>
#include <thread>

#include "CmdKVX844B.h"
#include "CmdKVX844BM.h"
#include "CmdRegistration.h"
#include "CmdRunner.h"
#include "Executor844.h"
#include "NqKVX832Com/NqKVX832Com.h"
#include "NqKVX835Com/NqKVX835Com.h"
#include "SerialNumber/SerialNumber.h"
#include "app/AppStuff.h"
#include "app/ExecResultText.h"
#include "app/MessageHelpers.h"
#include "dialogs/DlgInitKVX848.h"
#include "params/UnitDefaultCmds.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

using norvaq::serial::FamilyOf;
using norvaq::serial::ModelFamily;
// Goes into the SetRecTblRecStart call of both logger libraries, so a change here alters the
// starting settings of both logger models.
constexpr int kRecordingIntervalDefault = 600;

}  // namespace

// The callers pass lambdas that capture their locals by reference. A hook must therefore have
// finished show before it returns; one that only queued it would leave those references dangling.
void FuncBase::OnWindowThread(const std::function<void()>& show) const {
    if (onWindowThread)
        onWindowThread(show);
    else
        show();
}

// With messages at 0 nothing is shown, and the false from Execute is the caller's only sign of the
// failure.
void FuncBase::ReportCommError(const std::shared_ptr<CmdBase>& command) const {
    if (!messages) return;
    OnWindowThread([&] { ShowCommError(caption, command); });
}

void FuncBase::ReportErrorCode(int code) const {
    if (!messages) return;
    OnWindowThread([&] { ShowErrorCode(caption, code); });
}

// reasonText is a string-table number. It is loaded inside the lambda, so the lookup happens only
// when a message is really shown, and on the thread that shows it.
void FuncBase::ReportErrorCode(int code, unsigned reasonText) const {
    if (!messages) return;
    OnWindowThread([&] { ShowErrorCode(caption, code, LoadText(reasonText)); });
}

// FuncInitializeRemoteUnit

InitializeRoad InitializeRoadOf(std::uint32_t serial) {
    // The families with a B suffix share the Bluetooth road, while KVX848 without it has a road of
    // its own. A family with no case here ends as Unsupported, so a new model is refused until it
    // is given a road.
    switch (FamilyOf(serial)) {
        case ModelFamily::KVX847B:
        case ModelFamily::KVX849B:
        case ModelFamily::KVX846B:
        case ModelFamily::KVX848B:
        case ModelFamily::KVX843B:
            return InitializeRoad::Bluetooth;
        case ModelFamily::KVX847:
        case ModelFamily::KVX849:
        case ModelFamily::KVX846:
        case ModelFamily::KVX843:
            return InitializeRoad::ByBaseUnit;
        case ModelFamily::KVX832:
            return InitializeRoad::KVX832;
        case ModelFamily::KVX835:
            return InitializeRoad::KVX835;
        case ModelFamily::KVX848:
            return InitializeRoad::KVX848;
        default:
            return InitializeRoad::Unsupported;
    }
}

// Only the Unsupported road leaves the switch. The others return their own result directly, so the
// model message below is never added to theirs.
bool FuncInitializeRemoteUnit::Execute() {
    switch (InitializeRoadOf(remote.serial)) {
        case InitializeRoad::Bluetooth:
            return InitializeKVX847BPhaze();
        case InitializeRoad::ByBaseUnit:
            return InitializeByBaseUnit();
        case InitializeRoad::KVX832:
            return InitializeKVX832();
        case InitializeRoad::KVX835:
            return InitializeKVX835();
        case InitializeRoad::KVX848:
            return InitializeKVX848();
        case InitializeRoad::Unsupported:
            break;
    }
    ReportErrorCode(kFuncModelNotSupported);
    return false;
}

bool FuncInitializeRemoteUnit::InitializeKVX847BPhaze() {
    using namespace norvaq::com;
    KVX844::Executor844 executor;
    KVX844BM::CmdEISOH<KVX844B::CmdInitRemoteUnit> tunnel(
        std::make_shared<KVX844B::CmdInitRemoteUnit>());
    const unsigned handle = baseSerial;
    // Each step throws on failure so that the next is not tried: nothing is executed on a port
    // that did not open, and the tunnel's own answer is looked at only once the transfer itself
    // succeeded.
    const ExecResult result = AppStuff::ExecuteInOtherThread([&] {
        if (ExecResult r = executor.openUsb(handle); !r.isSuccess()) throw r;
        if (ExecResult r = executor.execute(tunnel); !r.isSuccess()) throw r;
        if (!tunnel.isOk()) throw tunnel;
    });
    // Closes on success and failure alike, and before the message, so the port is not held while
    // the user reads it.
    executor.close();
    if (result.isSuccess()) return true;
    // This road has always shown its failure, whatever the messages switch says.
    OnWindowThread([&] { ShowInfoMessage(caption, ExecResultText(result)); });
    return false;
}

bool FuncInitializeRemoteUnit::InitializeByBaseUnit() {
    std::shared_ptr<CmdEIREG> eireg;
    std::shared_ptr<CmdEISET> eiset;
    std::shared_ptr<CmdEIWRS> eiwrs;
    // A non-zero code means the commands could not be prepared; the method then ends before
    // anything is sent.
    if (const int code = MakeCmdEIWRSDefaults(baseSerial, remote.serial, eireg, eiset, eiwrs);
        code != 0) {
        ReportErrorCode(code);
        return false;
    }
    RunCmds3(eireg, eiset, eiwrs);
    // Judged in the order they were run, so the user sees the first command that failed and not a
    // later one that suffered from it. Here kCmdRelayDone is the ending that counts, where the
    // base unit's own commands need kCmdBaseUnitDone.
    const std::shared_ptr<CmdBase> order[] = {eireg, eiset, eiwrs};
    for (const auto& command : order) {
        if (CmdJudgement(*command) == kCmdRelayDone) continue;
        ReportCommError(command);
        return false;
    }
    return true;
}

bool FuncInitializeRemoteUnit::InitializeKVX832() {
    const std::uint32_t s = remote.serial;
    // The order matters: the settings and the lock come first, the running recording is stopped
    // next, and only then is the new recording table set and started. Nothing is undone on
    // failure: if the fifth step, RecStop, returns non-zero, the first four have already taken
    // effect and no new recording is started.
    const std::function<int()> steps[] = {
        [s] { return NqKVX832Com_SetComInfo(s, "GROUP1", "KVX-832", 1, 1); },
        [s] { return NqKVX832Com_SetRadioCommSettings(s, 0, 1); },
        [s] { return NqKVX832Com_SetDsp(s, 0, 63); },
        [s] { return NqKVX832Com_SwitchLock(s, 0); },
        [s] { return NqKVX832Com_RecStop(s); },
        [s] {
            return NqKVX832Com_SetRecTblRecStart(s, kRecordingIntervalDefault, 0, 0, 2, 0, 0, 0, 0,
                                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        },
    };
    for (const auto& step : steps) {
        if (const int code = step(); code != 0) {
            if (messages) OnWindowThread([&] { ShowKVX832ComError(caption, code); });
            return false;
        }
    }
    return true;
}

bool FuncInitializeRemoteUnit::InitializeKVX835() {
    const std::uint32_t s = remote.serial;
    // The same sequence as for the KVX832, but SetDsp takes one value less and SetRecTblRecStart a
    // shorter argument list, so the two lists cannot be merged by swapping the library alone.
    const std::function<int()> steps[] = {
        [s] { return NqKVX835Com_SetComInfo(s, "GROUP1", "KVX-835", 1, 1); },
        [s] { return NqKVX835Com_SetRadioCommSettings(s, 0, 1); },
        [s] { return NqKVX835Com_SetDsp(s, 0); },
        [s] { return NqKVX835Com_SwitchLock(s, 0); },
        [s] { return NqKVX835Com_RecStop(s); },
        [s] {
            return NqKVX835Com_SetRecTblRecStart(s, kRecordingIntervalDefault, 0, 0, 2, 0, 0, 0, 0,
                                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        },
    };
    for (const auto& step : steps) {
        if (const int code = step(); code != 0) {
            if (messages) OnWindowThread([&] { ShowKVX835ComError(caption, code); });
            return false;
        }
    }
    return true;
}

bool FuncInitializeRemoteUnit::InitializeKVX848() {
    // Only the pulse input type is passed on; any other type counts as no module. The dialog is
    // given the base unit's serial, not the remote unit's.
    const int module = remote.inputType == norvaq::serial::kInputPulse ? norvaq::serial::kInputPulse
                                                                       : norvaq::serial::kInputNone;
    DlgInitKVX848 dialog;
    return dialog.Initialize(baseSerial, module);
}

// FuncInitializeKVX844DC

bool FuncInitializeKVX844DC::Execute() {
    if (!norvaq::serial::IsCollector(baseSerial)) {
        ReportErrorCode(kFuncModelNotSupported);
        return false;
    }
    const int handle = static_cast<int>(baseSerial);
    auto einit = std::make_shared<CmdEINIT>(handle, 0);
    einit->stopOnFailure = true;
    // SetMode gives true when it set nothing.
    if (einit->SetMode(L"FACTORY")) {
        ReportErrorCode(kFuncModeRefused);
        return false;
    }
    // The read-back commands are made only after the serial and the mode were accepted. An Execute
    // refused earlier leaves these members as they were, which is null on a first run.
    ruinf = std::make_shared<CmdRUINF>(handle, 0);
    rdtim = std::make_shared<CmdRDTIM>(handle, 0);
    rsetf = std::make_shared<CmdRSETF>(handle, 0);
    rsetf->chunkSize = 2048;
    ebsts = std::make_shared<CmdEBSTS>(handle, 0);
    ebsts->stopOnFailure = true;
    // The reset runs alone, because the unit gets 8000 ms, that is 8 seconds, before the first
    // read-back. Its outcome is not looked at until the reads are over, so the pause and the reads
    // also follow a reset that failed.
    RunCmds1(einit);
    if (wait)
        wait(kSettleMs);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
    RunCmds4(ruinf, rdtim, rsetf, ebsts);
    // The reset stands first, so its failure is reported rather than that of a read which came
    // after it.
    const std::shared_ptr<CmdBase> order[] = {einit, ruinf, rdtim, rsetf, ebsts};
    for (const auto& command : order) {
        if (CmdJudgement(*command) == kCmdBaseUnitDone) continue;
        ReportCommError(command);
        return false;
    }
    return true;
}

// FuncRecStop

RecStopRoad RecStopRoadOf(std::uint32_t serial) {
    using norvaq::serial::BlockLayout;
    // Decided by the settings-block layout, where InitializeRoadOf goes by model family. There is
    // thus no separate Bluetooth road here: layouts A, B and KVX848 all stop through the same
    // base-unit command.
    switch (norvaq::serial::SettingsBlockLayout(serial)) {
        case BlockLayout::A:
        case BlockLayout::B:
        case BlockLayout::KVX848:
            return RecStopRoad::ByBaseUnit;
        case BlockLayout::KVX832:
            return RecStopRoad::KVX832;
        case BlockLayout::KVX835:
            return RecStopRoad::KVX835;
        case BlockLayout::Refused:
            break;
    }
    return RecStopRoad::Unsupported;
}

bool FuncRecStop::Execute() {
    switch (RecStopRoadOf(serial)) {
        case RecStopRoad::ByBaseUnit:
            return StopByBaseUnit();
        case RecStopRoad::KVX832:
            // The logger libraries address the unit by its own serial; baseSerial plays no part on
            // these two roads.
            if (const int code = NqKVX832Com_RecStop(serial); code != 0) {
                if (messages) OnWindowThread([&] { ShowKVX832ComError(caption, code); });
                return false;
            }
            return true;
        case RecStopRoad::KVX835:
            if (const int code = NqKVX835Com_RecStop(serial); code != 0) {
                if (messages) OnWindowThread([&] { ShowKVX835ComError(caption, code); });
                return false;
            }
            return true;
        case RecStopRoad::Unsupported:
            break;
    }
    ReportErrorCode(kFuncModelNotSupported);
    return false;
}

bool FuncRecStop::StopByBaseUnit() {
    auto eirsp = std::make_shared<CmdEIRSP>(static_cast<int>(baseSerial), 0);
    // The value is the character '1', byte 0x31, and not the number 1.
    eirsp->params["MODE"] = TFrameBytes{'1'};
    RunCmds1(eirsp);
    if (CmdJudgement(*eirsp) == kCmdRelayDone) return true;
    ReportCommError(eirsp);
    return false;
}
