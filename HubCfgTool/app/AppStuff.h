#pragma once
// Runs one task of the newer command layer on a thread of its own while the calling window
// thread stays responsive, and hands back how it ended.
#include <functional>

#include "ExecResult.h"

namespace AppStuff {

// Call on the window thread. The task runs on a new thread; meanwhile the calling thread
// dispatches its pending events (nq/pump.h) in steps of 100 ms, so windows, and new user input,
// are handled while the task runs. The task must touch no window.
//
// Result: success when the task returns; an ExecResult it throws, unchanged; a thrown command
// (a copy of a failed Tcmd) as kind 5 with its TcmdFailureText in the ANSI code page; another
// standard exception (also an empty task) as kind 5 with its what(); anything else, and a
// thread that cannot be started (the task then does not run), as kind 5 with the code 9999.
norvaq::com::ExecResult ExecuteInOtherThread(const std::function<void()>& task);

}  // namespace AppStuff
