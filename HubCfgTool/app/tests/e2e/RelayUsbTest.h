#pragma once
// A fixture for newer-layer tasks against the listed simulated base unit: one executor over the
// real link library, and a task runner that judges each command as the settings utility does.
#include "Executor844.h"
#include "SimBaseUnitTest.h"
#include "app/AppStuff.h"

class RelayUsbTest : public SimBaseUnitTest {
  protected:
    // On a task thread: opens the base unit, then runs the commands in order; a failed run
    // throws its result, a command whose answer is not its success throws a copy of itself.
    template <typename... Cmds>
    norvaq::com::ExecResult RunTask(Cmds&... cmds) {
        using norvaq::com::ExecResult;
        return AppStuff::ExecuteInOtherThread([&] {
            if (ExecResult r = executor_.openUsb(unit_.serial()); !r.isSuccess()) throw r;
            auto run = [&](auto& cmd) {
                if (ExecResult r = executor_.execute(cmd); !r.isSuccess()) throw r;
                if (!cmd.isOk()) throw cmd;
            };
            (run(cmds), ...);
        });
    }

    norvaq::com::KVX844::Executor844 executor_;
};
