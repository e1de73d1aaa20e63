// What the suite's entries cost a program's start once they are in place: a process that opens
// the settings store and reads its profile, as every start does, with and without the check
// that every program makes first, and the check alone.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "SuiteFolder.h"
#include "nq/registry.h"
#include "nq/suite.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Installed {
    std::string folder;
    Installed() {
        char tmpl[] = "/tmp/nqsuitebench.XXXXXX";
        const std::string dir = ::mkdtemp(tmpl);
        ::setenv("NQ_REGISTRY", (dir + "/registry.db").c_str(), 1);
        folder = dir + "/lib/norvaq";
        nq::testing::InstallSuiteFolder(folder);
        nq::reg::Key::create(nq::reg::Hive::CurrentUser,
                             "Software\\NORVAQ CORPORATION\\KVX-844DC Manager\\Settings")
            .setDword("Sort", 1);
        nq::suite::registerInstalled(folder);
    }
    ~Installed() { fs::remove_all(fs::path(folder).parent_path().parent_path()); }
};

const Installed& installed() {
    static const Installed i;
    return i;
}

void ReadProfile() {
    auto k = nq::reg::Key::open(nq::reg::Hive::CurrentUser,
                                "Software\\NORVAQ CORPORATION\\KVX-844DC Manager\\Settings");
    benchmark::DoNotOptimize(k->getDword("Sort"));
}

// A start: this program again, which opens the store and reads the profile, with or without the
// check first.
void Start(benchmark::State& state, const char* mode) {
    const std::string& folder = installed().folder;
    const std::string self = fs::read_symlink("/proc/self/exe");
    for (auto _ : state) {
        const char* argv[] = {self.c_str(), mode, folder.c_str(), nullptr};
        pid_t pid = 0;
        if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, const_cast<char**>(argv),
                          environ) != 0) {
            state.SkipWithError("spawn");
            return;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the start failed");
    }
}

void BM_StartWithoutSuiteCheck(benchmark::State& state) {
    Start(state, "--start-without");
}
BENCHMARK(BM_StartWithoutSuiteCheck)->Unit(benchmark::kMillisecond);

void BM_StartWithSuiteCheck(benchmark::State& state) {
    Start(state, "--start-with");
}
BENCHMARK(BM_StartWithSuiteCheck)->Unit(benchmark::kMillisecond);

// The check alone, in a process whose store is open already.
void BM_SuiteCheckAllInPlace(benchmark::State& state) {
    const std::string& folder = installed().folder;
    for (auto _ : state)
        if (nq::suite::registerInstalled(folder) != 0) state.SkipWithError("wrote entries");
}
BENCHMARK(BM_SuiteCheckAllInPlace)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 &&
        (std::string(argv[1]) == "--start-with" || std::string(argv[1]) == "--start-without")) {
        if (std::string(argv[1]) == "--start-with" && nq::suite::registerInstalled(argv[2]) != 0)
            return 1;
        ReadProfile();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
