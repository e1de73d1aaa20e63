/*
 * Looks up three graph programs in the settings store and reports each as installed or not. For
 * Norvaq Curves the command found is reduced to a program path and that file must exist, with the
 * install location as second try. Curvex and LayerPlot need no file, just a readable command. A
 * store error counts as not found.
 */
#include "list/GraphPrograms.h"

#include <sys/stat.h>

#include <optional>
#include <string>

#include "helpers/PathHelpers.h"
#include "nq/codepage.h"
#include "nq/registry.h"

namespace {

constexpr const char* kNorvaqCurvesCommand = "NorvaqCurves.Document\\shell\\open\\command";
constexpr const char* kCurvexCommand = "NqCurvex.Document\\shell\\open\\command";
constexpr const char* kLayerPlotCommand = "LayerPlot.Document\\shell\\open\\command";
// The lookups read into a buffer of 260 bytes: a longer value is not read.
constexpr std::size_t kValueBufferBytes = 260;

// The size limit counts the terminator: 129 wide characters make 260 bytes and pass, 130 make 262
// and give nothing.
std::optional<std::string> ReadString(nq::reg::Hive hive, const char* key, const char* name) {
    try {
        const auto k = nq::reg::Key::open(hive, key);
        if (!k) return std::nullopt;
        auto v = k->getString(name);
        if (!v) return std::nullopt;
        // As the Windows program read it: UTF-16 with its terminator.
        if ((nq::codepage::utf8ToWide(*v).size() + 1) * 2 > kValueBufferBytes) return std::nullopt;
        return v;
    } catch (const nq::reg::Error&) {
        return std::nullopt;
    }
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The program an open command names: the command without its " %1" (also quoted), and
// without quotes around the program.
std::string CommandProgram(std::string command) {
    // A command "/opt/a b/x" "%1" loses its argument here and its outer quotes below, which leaves
    // /opt/a b/x.
    for (const char* arg : {" \"%1\"", " %1"}) {
        const auto at = command.find(arg);
        if (at != std::string::npos) command.erase(at, std::string(arg).size());
    }
    // The size test keeps a lone quote character from counting as both the opening and the closing
    // one.
    if (command.size() >= 2 && command.front() == '"' && command.back() == '"')
        command = command.substr(1, command.size() - 2);
    return command;
}

bool NorvaqCurvesInstalled() {
    if (const auto command = ReadString(nq::reg::Hive::ClassesRoot, kNorvaqCurvesCommand, ""))
        if (IsFile(CommandProgram(*command))) return true;
    // Reached when the open command is missing or names no existing file. This value lies in the
    // current user's hive, under the same key path.
    if (const auto location =
            ReadString(nq::reg::Hive::CurrentUser, kNorvaqCurvesCommand, "InstallLocation")) {
        const std::wstring exe =
            WithSlashes(nq::codepage::utf8ToWide(*location) + L"\\NorvaqCurves.exe");
        if (IsFile(nq::codepage::wideToUtf8(exe))) return true;
    }
    return false;
}

}  // namespace

GraphPrograms DetectGraphPrograms() {
    GraphPrograms g;
    g.norvaqCurves = NorvaqCurvesInstalled();
    g.curvex = ReadString(nq::reg::Hive::ClassesRoot, kCurvexCommand, "").has_value();
    g.layerPlot = ReadString(nq::reg::Hive::ClassesRoot, kLayerPlotCommand, "").has_value();
    return g;
}
