// nqregsvr: registers a component library's classes in the settings store, or removes them, by
// calling the library's own DllRegisterServer or DllUnregisterServer.
//
//   nqregsvr [/u] [/s] <library>
//     /u  unregister (DllUnregisterServer) instead of registering
//     /s  silent: no messages, only the exit status
// "-u" and "-s" are accepted too. Exit status: 0 done, 1 bad arguments, 3 the library did not
// load, 4 it lacks the entry point, 5 the entry point reported a failure.
#include <cstdio>
#include <string>
#include <vector>

#include "nq/com.h"

namespace {

enum Exit { kDone = 0, kBadArgs = 1, kLoadFailed = 3, kNoEntry = 4, kCallFailed = 5 };

bool isOption(const std::string& a, char letter) {
    return a.size() == 2 && (a[0] == '/' || a[0] == '-') && (a[1] == letter || a[1] == letter - 32);
}

}  // namespace

int main(int argc, char** argv) {
    bool unregister = false, silent = false, badOption = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (isOption(a, 'u'))
            unregister = true;
        else if (isOption(a, 's'))
            silent = true;
        else if (a.size() == 2 && (a[0] == '/' || a[0] == '-'))
            badOption = true;
        else
            files.push_back(a);
    }
    if (badOption || files.size() != 1 || files[0].empty()) {
        if (!silent) std::fprintf(stderr, "usage: nqregsvr [/u] [/s] <library>\n");
        return kBadArgs;
    }
    const std::string& file = files[0];
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto r = nq::com::callServerRegistration(file, unregister);
    using Stage = nq::com::ServerCallResult::Stage;
    switch (r.stage) {
        case Stage::Done:
            if (!silent) std::printf("%s in %s succeeded.\n", entry, file.c_str());
            return kDone;
        case Stage::LoadFailed:
            if (!silent)
                std::fprintf(stderr, "nqregsvr: cannot load %s: %s\n", file.c_str(),
                             r.detail.c_str());
            return kLoadFailed;
        case Stage::NoEntryPoint:
            if (!silent)
                std::fprintf(stderr, "nqregsvr: %s has no entry point %s\n", file.c_str(), entry);
            return kNoEntry;
        case Stage::CallFailed:
            if (!silent)
                std::fprintf(stderr, "nqregsvr: %s in %s failed with %s\n", entry, file.c_str(),
                             nq::com::hresultText(r.result).c_str());
            return kCallFailed;
    }
    return kCallFailed;
}
