#pragma once
// Starting another program from a window.
#include <string>

// Starts a program without arguments; when it cannot be started, says so (string 5022).
bool StartProgram(const std::string& path);
