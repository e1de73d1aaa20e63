/*
 * Registers the suite's controls and the viewer's document type when a program starts.
 * startProgram() leads to registerInstalled(), which goes through the control table and then the
 * viewer, looking for each file in the program folder. A file that is absent, or whose registry
 * entries already hold the wanted text, is passed over, so an ordinary start mostly reads.
 * Exceptions are logged item by item, and the count returned covers only what was newly written.
 */
#include "nq/suite.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <exception>
#include <optional>

#include "norvaq/com/Graph1.h"
#include "norvaq/com/NQListView.h"
#include "nq/com.h"
#include "nq/log.h"
#include "nq/logfile.h"
#include "nq/paths.h"
#include "nq/registry.h"

namespace nq::suite {
namespace {

constexpr const char* kModule = "suite";
// The viewer's title (its string 57344), the document type's name.
constexpr const char* kViewerTitle = "カーヴェクス";

struct SuiteControl {
    const char* library;
    const char* clsid;
    const char* pageClsid;
};
// Both classes of each library: a half-removed registration is written anew.
constexpr SuiteControl kControls[] = {
    {"libNQLISTVIEW.so", norvaq::nqlistview::kClsid, norvaq::nqlistview::kPageClsid},
    {"libPLOTCTL3.so", norvaq::graph1::kClsid, norvaq::graph1::kPageClsid},
};

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> defaultValue(reg::Hive hive, const std::string& key) {
    const auto k = reg::Key::open(hive, key);
    return k ? k->getString("") : std::nullopt;
}

bool controlInPlace(const SuiteControl& c, const std::string& library) {
    for (const char* clsid : {c.clsid, c.pageClsid}) {
        const auto server = defaultValue(reg::Hive::ClassesRoot,
                                         std::string("CLSID\\") + clsid + "\\InprocServer32");
        // An absent value compares unequal to any path, so a missing class and one that points to
        // another copy both lead to registration.
        if (server != library) return false;
    }
    return true;
}

// The library's path as it records itself when it registers (links resolved).
std::string realPath(const std::string& path) {
    char real[PATH_MAX];
    // realpath fails for a file that does not exist; the path then comes back as given and the
    // caller's isFile() turns it down.
    return ::realpath(path.c_str(), real) ? std::string(real) : path;
}

bool registerControl(const SuiteControl& c, const std::string& folder) {
    const std::string library = realPath(folder + "/" + c.library);
    if (!isFile(library) || controlInPlace(c, library)) return false;
    const auto r = com::callServerRegistration(library, false);
    if (r.stage != com::ServerCallResult::Stage::Done) {
        log::write(log::Level::Warning, kModule, "%s not registered: %s %s", library.c_str(),
                   r.stage == com::ServerCallResult::Stage::CallFailed
                       ? com::hresultText(r.result).c_str()
                       : "cannot load",
                   r.detail.c_str());
        return false;
    }
    log::write(log::Level::Info, kModule, "registered %s", library.c_str());
    return true;
}

bool viewerInPlace(const std::string& viewer) {
    // The command must match to the letter, but the extension need only exist, whatever type it
    // names. An extension given to another type therefore does not cause a rewrite at each start.
    return defaultValue(reg::Hive::ClassesRoot,
                        std::string(kViewerDocType) + "\\shell\\open\\command") ==
               viewerOpenCommand(viewer) &&
           reg::Key::exists(reg::Hive::ClassesRoot, kViewerExtension);
}

void writeType(const std::string& viewer, bool withExtension) {
    reg::Transaction tx;
    reg::Key type = reg::Key::create(reg::Hive::ClassesRoot, kViewerDocType);
    type.setString("", kViewerTitle);
    type.createSubkey("DefaultIcon").setString("", viewer + ",0");
    type.createSubkey("shell\\open\\command").setString("", viewerOpenCommand(viewer));
    if (withExtension)
        reg::Key::create(reg::Hive::ClassesRoot, kViewerExtension).setString("", kViewerDocType);
    // Reached only when none of the writes above threw.
    tx.commit();
}

bool registerViewer(const std::string& folder) {
    const std::string viewer = folder + "/" + kViewerProgram;
    if (!isFile(viewer) || viewerInPlace(viewer)) return false;
    // An extension the user has given to another type keeps it.
    writeType(viewer, !reg::Key::exists(reg::Hive::ClassesRoot, kViewerExtension));
    log::write(log::Level::Info, kModule, "registered the document type for %s", viewer.c_str());
    return true;
}

}  // namespace

// For /opt/nq/view this gives "/opt/nq/view" "%1"; the quotes keep paths with spaces in one
// argument. viewerInPlace() compares against this exact text, so a change of its form makes
// existing registrations count as out of date.
std::string viewerOpenCommand(const std::string& viewerPath) {
    return "\"" + viewerPath + "\" \"%1\"";
}

// Takes over the extension even when it belongs to another type, unlike registerViewer(), and lets
// exceptions reach the caller.
void writeViewerDocumentType(const std::string& viewerPath) {
    writeType(viewerPath, true);
}

int registerInstalled(const std::string& folder) {
    int written = 0;
    for (const SuiteControl& c : kControls) {
        // Each item has its own try, so one that throws does not keep the rest from being
        // registered.
        try {
            written += registerControl(c, folder) ? 1 : 0;
        } catch (const std::exception& e) {
            log::write(log::Level::Warning, kModule, "%s: %s", c.library, e.what());
        }
    }
    try {
        written += registerViewer(folder) ? 1 : 0;
    } catch (const std::exception& e) {
        log::write(log::Level::Warning, kModule, "document type: %s", e.what());
    }
    return written;
}

int registerInstalled() {
    try {
        return registerInstalled(paths::programDir());
    } catch (const std::exception& e) {
        log::write(log::Level::Warning, kModule, "no program folder: %s", e.what());
        return 0;
    }
}

void startProgram(const std::string& program) {
    // The sink goes in first so that it is there for what the registration logs.
    log::installProgramSink(program);
    registerInstalled();
}

}  // namespace nq::suite
