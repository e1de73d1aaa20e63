#include "text/LoadResText.h"

#include <unistd.h>

std::wstring LoadResText(unsigned id) {
    return nq::resources::loadString(NqUpdateToolStrings(), id);
}

std::string ResourceLibraryPath(const std::string& programDir) {
    // The program's own folder, not the current one: a library that happens to lie in whatever
    // folder the program was started from must not be loaded into it.
    return programDir + "/NqUpdateToolRes.so";
}

bool LoadResourceLibrary(const std::string& programDir) {
    const std::string path = ResourceLibraryPath(programDir);
    if (::access(path.c_str(), F_OK) != 0) return false;
    return nq::resources::loadResourceLibrary(path);
}
