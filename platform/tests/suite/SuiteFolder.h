#pragma once
// An installed suite's folder for the suite-entry tests and benchmark: copies of the two
// control libraries (a library registers the path it was loaded from, so each folder needs its
// own files), links to what they load beside themselves, and a stand-in viewer.
#include <filesystem>
#include <fstream>
#include <string>

namespace nq::testing {

inline void InstallSuiteFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    fs::copy_file(NQLISTVIEW_LIBRARY, folder + "/libNQLISTVIEW.so");
    fs::copy_file(PLOTCTL3_LIBRARY, folder + "/libPLOTCTL3.so");
    const fs::path built = fs::path(NQLISTVIEW_LIBRARY).parent_path();
    for (const char* lib : {"libnqui.so", "libnqplatform.so"})
        fs::create_symlink(built / lib, folder + "/" + lib);
    std::ofstream(folder + "/Curvex") << "viewer";
}

}  // namespace nq::testing
