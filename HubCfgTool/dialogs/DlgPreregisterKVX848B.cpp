/*
 * Runs the question about the plugged-in cable and the input switch that follows from it. DoModal
 * hands the dialog to the installed host; the window calls OnOK, which waits for a base unit and
 * lets ChangeMode do the exchange on another thread. The host slot is shared by the process and
 * guarded by its mutex.
 */
#include "dialogs/DlgPreregisterKVX848B.h"

#include <mutex>

#include "Executor844.h"
#include "PreregisterKVX848B.h"
#include "app/AppStuff.h"
#include "app/ExecResultText.h"
#include "app/MessageHelpers.h"
#include "dialogs/WaitForDataCollector.h"
#include "params/PrmRemoteBlock.h"
#include "params/ScaleExpr.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

enum : unsigned { kTextConnectSensor = 2941 };  // "センサを接続してから子機登録して下さい。"

struct HostSlot {
    std::mutex mutex;
    std::shared_ptr<PreregisterHost> host;
};

HostSlot& Host() {
    static HostSlot slot;
    return slot;
}

}  // namespace

std::shared_ptr<PreregisterHost> SetPreregisterHost(std::shared_ptr<PreregisterHost> host) {
    HostSlot& slot = Host();
    std::lock_guard lock(slot.mutex);
    // The swap leaves the previous host in the parameter, so the caller gets it back and can
    // reinstall it later.
    std::swap(slot.host, host);
    return host;
}

int DlgPreregisterKVX848B::DoModal() {
    std::shared_ptr<PreregisterHost> host;
    {
        HostSlot& slot = Host();
        std::lock_guard lock(slot.mutex);
        // Copies the pointer and frees the lock before the modal run, so the host stays alive and
        // can be exchanged while the dialog is open.
        host = slot.host;
    }
    return host ? host->RunModal(*this) : kRemoteSettingsCancelled;
}

void DlgPreregisterKVX848B::OnOK(PreregisterView& view) {
    ScopedWindowDisable ok(view, kPreregisterOk);
    ScopedWindowDisable cancel(view, kPreregisterCancel);
    ScopedWindowDisable pulse(view, kPreregisterPulse);
    ScopedWindowDisable noise(view, kPreregisterNoise);
    ScopedWindowDisable other(view, kPreregisterOther);
    if (choice != kPreregisterPulse && choice != kPreregisterNoise) {
        ShowInfoMessage(caption, LoadText(kTextConnectSensor));
        view.EndDialog(kRemoteSettingsCancelled);
        return;
    }
    const unsigned serial = WaitForDataCollector(caption.c_str(), 0, nullptr);
    // No serial means no base unit to work with; the dialog stays open for another try.
    if (serial == 0) return;
    if (ChangeMode(serial, choice == kPreregisterPulse ? 1 : 2)) view.EndDialog(kRemoteSettingsOk);
}

bool DlgPreregisterKVX848B::ChangeMode(unsigned serial, int mode) {
    using norvaq::com::KVX844B::CmdInitKVX848B;
    norvaq::com::KVX844::Executor844 executor;
    PreregisterKVX848B::ChangeModeTask task(executor, serial,
                                            static_cast<CmdInitKVX848B::Mode>(mode));
    const norvaq::com::ExecResult result = AppStuff::ExecuteInOtherThread([&] { task(); });
    if (!result.isSuccess()) ShowInfoMessage(caption, norvaq::com::ExecResultText(result));
    if (remote) {
        SettingsBlock block;
        // Without a DATA answer the block stays empty, and the record is still passed on with that
        // empty block.
        if (auto data = task.eiset.answer.getBytes("DATA"))
            block.assign(data->begin(), data->end());
        PrmRemoteFromUnitBlock(block, remote);
        for (ScaleExpr& e : remote->scaleExprs) ParseScaleExprText("", e, 0);
    }
    if (executor.isOpen()) executor.close();
    return result.isSuccess();
}
