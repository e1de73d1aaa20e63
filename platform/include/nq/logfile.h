#pragma once
// The diagnostic log's sink of every program of the suite: each line goes to the program's own
// file in the user's state folder, where a user can find why something failed afterwards, and
// warnings and errors to standard error as well (the desktop's session log when the program was
// started from a menu; a terminal stays quiet about what went as it should).
#include <cstddef>
#include <string>

#include "nq/log.h"

namespace nq::log {

// Past this size a log file becomes "<file>.1" (the one before it goes) and a new one starts.
inline constexpr std::size_t kMaxLogFileBytes = 256 * 1024;

// $XDG_STATE_HOME/norvaq/<program>.log, ~/.local/state without that setting.
std::string logFilePath(const std::string& program);

// Installs the sink for messages up to `max`. A folder or file that cannot be made leaves
// standard error alone, and says so there once.
void installProgramSink(const std::string& program, Level max = Level::Info);

}  // namespace nq::log
