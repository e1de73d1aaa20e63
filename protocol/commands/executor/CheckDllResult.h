#pragma once
// Negative results of the base-unit link library (NqKVX844Comm) as results of the newer layer.
#include <string>

namespace norvaq::com {

// Where in a command the library failed: the result's second code.
enum DllStep : int {
    kDllStepOpen = 101,
    kDllStepSend = 102,
    kDllStepReceive = 103,
};

// Returns when result >= 0. Otherwise throws ExecResult(5, message, code, where): the message is
// "<function> : <error name>(<result>)" in the ANSI code page, the code 1000 minus the result
// for the library's own codes (-10 to -30, e.g. 1028 for TIMEOUT_ERR) and 1099 ("ERROR") for
// any other.
void CheckDllResult(int result, int where, const std::wstring& functionName);

}  // namespace norvaq::com
