/*
 * Runs three prepared commands in a fixed order over one USB link: EISCL, the tunnelled mode
 * command, then EISET once the restart wait is over. The constructor fills in every argument, so a
 * run only sends, and the first failure leaves by exception with the later commands unsent.
 */
#include "PreregisterKVX848B.h"

#include <string>
#include <thread>

namespace PreregisterKVX848B {
namespace {

using norvaq::com::ExecResult;
using norvaq::com::Executor;

template <typename Cmd>
void RunOrThrow(Executor& executor, Cmd& command) {
    if (ExecResult r = executor.execute(command); !r.isSuccess()) throw r;
    // Thrown by its static type Cmd, so a handler can catch the concrete command and read the
    // answer in it.
    if (!command.isOk()) throw command;
}

}  // namespace

ChangeModeTask::ChangeModeTask(norvaq::com::KVX844::Executor844& executor_, unsigned serial_,
                               norvaq::com::KVX844B::CmdInitKVX848B::Mode mode, Sleep sleep)
    : executor(executor_), serial(serial_), sleep_(std::move(sleep)) {
    eiscl.setPrm("ACT", "0");
    eiscl.setPrm("DATA", std::string(norvaq::com::KVX844BM::CmdEISCL::kDataSize, '\0'));
    tunnel.inner()->mode = mode;
    eiset.setPrm("ACT", "1");
    if (!sleep_) sleep_ = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
}

void ChangeModeTask::operator()() {
    if (ExecResult r = executor.openUsb(serial); !r.isSuccess()) throw r;
    RunOrThrow(executor, eiscl);
    RunOrThrow(executor, tunnel);
    sleep_(kRestartWait);
    RunOrThrow(executor, eiset);
}

}  // namespace PreregisterKVX848B
