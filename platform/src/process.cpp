#include "nq/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string_view>
#include <thread>

#include "nq/language.h"

extern char** environ;

namespace nq::process {

namespace {

int spawn(const std::string& program, const std::vector<std::string>& args,
          const std::string& workDir, char** env) {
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
                ? ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), env)
                : ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env);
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

}  // namespace

int start(const std::string& program, const std::vector<std::string>& args,
          const std::string& workDir) {
    return spawn(program, args, workDir, environ);
}

bool openDocument(const std::string& pathOrUrl) {
    if (pathOrUrl.empty()) return false;
    // A relative name starting with "-" would be read as an option of the handler.
    std::string target = pathOrUrl[0] == '-' ? "./" + pathOrUrl : pathOrUrl;
    // The desktop's handler and what it opens get the user's own message language, not the one
    // this program chose for its toolkit's texts.
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).substr(0, 9) != "LANGUAGE=") vars.emplace_back(*e);
    if (const auto language = nq::language::userLanguage()) vars.push_back("LANGUAGE=" + *language);
    std::vector<char*> env;
    for (std::string& v : vars) env.push_back(v.data());
    env.push_back(nullptr);
    return spawn("xdg-open", {target}, {}, env.data()) > 0;
}

}  // namespace nq::process
