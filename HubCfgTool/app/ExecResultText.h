#pragma once
// The texts a message box shows for an outcome of the newer command layer, from the settings
// utility's string table (LoadText.h).
#include <string>

#include "ExecResult.h"

namespace norvaq::com {

class Tcmd;

// Empty for success. Without codes, the message (ANSI code page). Otherwise the text of the
// first code (the link failure it names, else "失敗") directly followed by "(code)"; further
// codes and the message are not shown.
std::wstring ExecResultText(ExecResult result);

// The report of a command whose answer was not its success: "通信エラー", a line feed, then
// "( name = judgement value )".
std::wstring TcmdFailureText(const Tcmd& command);

}  // namespace norvaq::com
