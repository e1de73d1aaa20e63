#include "nq/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace nq::process {

int start(const std::string& program, const std::vector<std::string>& args,
          const std::string& workDir) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    // The child gets standard input, output and error only: a descriptor of ours left open in a
    // program that outlives us would keep our files, sockets and locks alive.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    // glibc's posix_spawn reports a failed exec (missing program, bad folder) as its result.
    int r = program.find('/') == std::string::npos
                ? ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                : ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) {
        errno = r;
        return -1;
    }
    // The programs started here (the updater, a graph viewer) outlive the request; waiting on a
    // thread of our own reaps them without touching the process-wide SIGCHLD disposition.
    std::thread([pid] {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return pid;
}

bool openDocument(const std::string& pathOrUrl) {
    if (pathOrUrl.empty()) return false;
    // A relative name starting with "-" would be read as an option of the handler.
    std::string target = pathOrUrl[0] == '-' ? "./" + pathOrUrl : pathOrUrl;
    return start("xdg-open", {target}) > 0;
}

}  // namespace nq::process
