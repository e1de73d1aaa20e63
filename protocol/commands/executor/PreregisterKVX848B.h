#pragma once
// What the Bluetooth pre-registration dialog sends before a KVX848B is registered: the unit's
// input mode, set to the cable plugged in, through the base unit it lies on. The dialog takes
// ChangeModeTask in as its own nested task and runs it with AppStuff::ExecuteInOtherThread;
// the task touches only its commands and the executor, which the dialog reads after the run
// (the EISET answer's DATA is the unit's settings block in its new mode).
#include <chrono>
#include <functional>

#include "CmdKVX844B.h"
#include "CmdKVX844BM.h"
#include "Executor844.h"

namespace PreregisterKVX848B {

class ChangeModeTask {
  public:
    using Sleep = std::function<void(std::chrono::milliseconds)>;

    // The unit restarts into its new input mode; its settings block is read back only after
    // that.
    static constexpr std::chrono::milliseconds kRestartWait{7000};

    // Prepares EISCL (ACT 0, 64 zero bytes), the tunnel of CmdInitKVX848B with `mode` and
    // EISET (ACT 1). sleep waits the restart (default: this thread sleeps).
    ChangeModeTask(norvaq::com::KVX844::Executor844& executor, unsigned serial,
                   norvaq::com::KVX844B::CmdInitKVX848B::Mode mode, Sleep sleep = {});

    // Opens the base unit over USB, runs EISCL, the tunnel, waits, runs EISET. Throws the
    // ExecResult of a failed open or run unchanged, a copy of a command whose answer was not
    // its success, and stops there. Leaves the link open: the executor's owner closes it.
    void operator()();

    norvaq::com::KVX844::Executor844& executor;
    unsigned serial;
    norvaq::com::KVX844BM::CmdEISCL eiscl;
    norvaq::com::KVX844BM::CmdEISOH<norvaq::com::KVX844B::CmdInitKVX848B> tunnel;
    norvaq::com::KVX844BM::CmdEISET eiset;

  private:
    Sleep sleep_;
};

}  // namespace PreregisterKVX848B
