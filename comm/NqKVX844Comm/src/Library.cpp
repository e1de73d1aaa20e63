#include "Library.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>

#include "LanLink.h"
#include "nq/paths.h"
#include "nq/strformat.h"

namespace nqkvx844 {
namespace {

constexpr const char* kMarker = "FileOutput";
constexpr const char* kFlightSocket = "NqKVX844Dll_Flight";
constexpr const char* kStartLine = "NqLK844Comm Start ----------------------------------";

// Constructed when the library loads, destroyed when it unloads.
Library g_library;

}  // namespace

bool DebugFolderUsable(const std::string& folder) {
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_regular_file(folder + "/" + kMarker, ec))
        return false;
    // Only where the program's folder takes our files; the working directory is never changed.
    return ::access(folder.c_str(), W_OK) == 0;
}

Library::Library() {
    try {
        const std::string folder = nq::paths::programDir();
        if (!DebugFolderUsable(folder)) return;
        diag = std::make_unique<DiagLog>(folder, nq::paths::runtimeDir() + "/" + kFlightSocket);
        diag->line(kStartLine);
        diag->startTimers([this] { return table.dump(); });
    } catch (...) {
        diag.reset();  // no diagnostics rather than no library
    }
}

Library::~Library() {
    // Every network link's worker ends before the table goes; open COM ports stay as they are.
    ShutdownLan();
    diag.reset();
}

Library& lib() {
    return g_library;
}

bool DebugMode() {
    return lib().diag != nullptr;
}

void Log(const char* fmt, ...) {
    if (!DebugMode()) return;
    va_list args;
    va_start(args, fmt);
    const std::string text = nq::text::vprintfText(fmt, args);
    va_end(args);
    lib().diag->line(text);
}

std::string FirstBytes(const std::uint8_t* bytes, std::size_t length) {
    std::string out;
    char hex[4];
    for (std::size_t i = 0; i < length && i < 8; ++i) {
        std::snprintf(hex, sizeof hex, "%02x ", bytes[i]);
        out += hex;
    }
    return out;
}

}  // namespace nqkvx844
