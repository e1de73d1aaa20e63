/*
 * Builds the paths, names and launch command needed at start-up and carries out the steps that use
 * them. Names and folders are looked up through LoadText at the moment of the call, so
 * LoadResourceLibrary has to run before them if its texts are to count.
 */
#include "app/Startup.h"

#include <sys/stat.h>
#include <unistd.h>

#include "helpers/PathHelpers.h"
#include "nq/codepage.h"
#include "nq/process.h"
#include "nq/resources.h"
#include "text/LoadText.h"

std::string ResourceLibraryPath(const std::string& programDir) {
    return programDir + "/Kvx844DcRes.so";
}

bool LoadResourceLibrary(const std::string& programDir) {
    const std::string path = ResourceLibraryPath(programDir);
    if (::access(path.c_str(), F_OK) != 0) return false;
    return nq::resources::loadResourceLibrary(path);
}

InstanceNames SingleInstanceNames() {
    return {nq::codepage::wideToUtf8(kvx844dc::LoadText(2130)),
            nq::codepage::wideToUtf8(kvx844dc::LoadText(1001))};
}

std::vector<std::wstring> DataFolders() {
    return {DataFolderPath(L""), DataFolderPath(kvx844dc::LoadText(2301)),
            DataFolderPath(kvx844dc::LoadText(2302))};
}

void CreateDataFolders() {
    // mkdir creates no missing parents, so the order of DataFolders matters.
    for (const std::wstring& folder : DataFolders())
        ::mkdir(nq::codepage::wideToUtf8(folder).c_str(), 0777);
}

ProgramLaunch UpdaterLaunch(const std::string& programDir) {
    return {programDir + "/NqUpdateTool", {"1"}};
}

int StartUpdater(const std::string& programDir) {
    const ProgramLaunch launch = UpdaterLaunch(programDir);
    // A file without execute permission counts as missing.
    if (::access(launch.program.c_str(), X_OK) != 0) return -1;
    return nq::process::start(launch.program, launch.args);
}

nq::Profile& AppProfile() {
    // Built on the first call; later calls return the same object.
    static nq::Profile profile(kCompanyKey, kvx844dc::OwnText(57344));
    return profile;
}
