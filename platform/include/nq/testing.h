#pragma once
// Test support, header-only. ctest runs every case in its own process and many at once, so each
// test that touches the settings store gives it its own file:
//
//     class MyTest : public ::testing::Test {
//         nq::testing::ScopedStore store_;  // before the first store call
//     };
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

#include "nq/fd.h"
#include "nq/registry.h"
#include "nq/wait.h"

namespace nq::testing {

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it on destruction.
class ScopedTempDir {
  public:
    explicit ScopedTempDir(const std::string& prefix = "nqtest") {
        const char* base = ::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + prefix + ".XXXXXX";
        if (!::mkdtemp(tmpl.data()))
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + tmpl);
        path_ = tmpl;
    }
    ~ScopedTempDir() {
        std::error_code ec;
        // A test may have taken write permission away from a subfolder; give it back first.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code ignored;
            if (it->is_directory(ignored))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(path_, ec);
    }
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Sets an environment variable for the scope, restoring the previous value (or its absence).
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
};

// A settings store of its own in a fresh folder: NQ_REGISTRY points at it for the scope.
class ScopedStore {
  public:
    ScopedStore() : dir_("nqstore"), env_("NQ_REGISTRY", dir_.file("registry.db")) {}
    ~ScopedStore() { nq::reg::closeStore(); }
    ScopedStore(const ScopedStore&) = delete;
    ScopedStore& operator=(const ScopedStore&) = delete;

    std::string path() const { return dir_.file("registry.db"); }
    const ScopedTempDir& dir() const { return dir_; }

  private:
    ScopedTempDir dir_;
    ScopedEnv env_;
};

// The whole content of a file that another process writes (in one rename, so it is never seen
// half written), once it is there; nullopt when it did not come within the time.
inline std::optional<std::string> waitForFile(
    const std::string& path, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    std::optional<std::string> content;
    nq::waitUntil(
        [&] {
            std::ifstream in(path, std::ios::binary);
            if (!in) return false;
            std::stringstream all;
            all << in.rdbuf();
            content = all.str();
            return true;
        },
        timeout);
    return content;
}

// Runs a program (no shell) with this process's environment and collects what it writes.
struct ProgramResult {
    int exitCode = -1;  // -1 when it did not exit normally (killed, signal)
    bool timedOut = false;
    std::string out;
    std::string err;
};

enum class Stdin {
    Closed,    // the input, then end of file
    Held,      // the input, then held open until the program ends: a program that waits for
               // more input runs into the deadline
    Terminal,  // a pseudo-terminal on which the input is typed (isatty(0) is true)
};

namespace detail {
inline void makePipe(UniqueFd& r, UniqueFd& w) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    r.reset(p[0]);
    w.reset(p[1]);
}
inline void writeAll(int fd, const std::string& s) {
    for (size_t off = 0; off < s.size();) {
        ssize_t n = ::write(fd, s.data() + off, s.size() - off);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw std::system_error(errno, std::generic_category(), "write stdin");
        off += static_cast<size_t>(n);
    }
}
}  // namespace detail

inline ProgramResult runProgram(const std::vector<std::string>& argv, const std::string& input = "",
                                Stdin mode = Stdin::Closed,
                                std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    UniqueFd inR, inW, outR, outW, errR, errW;
    detail::makePipe(outR, outW);
    detail::makePipe(errR, errW);
    if (mode == Stdin::Terminal) {
        inW.reset(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (!inW || ::grantpt(inW.get()) != 0 || ::unlockpt(inW.get()) != 0)
            throw std::system_error(errno, std::generic_category(), "posix_openpt");
        inR.reset(::open(::ptsname(inW.get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (!inR) throw std::system_error(errno, std::generic_category(), "open pts");
    } else {
        detail::makePipe(inR, inW);
    }
    detail::writeAll(inW.get(), input);
    if (mode == Stdin::Closed) inW.reset();

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, inR.get(), 0);
    posix_spawn_file_actions_adddup2(&fa, outW.get(), 1);
    posix_spawn_file_actions_adddup2(&fa, errW.get(), 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) throw std::system_error(rc, std::generic_category(), "spawn " + argv[0]);
    inR.reset();
    outW.reset();
    errW.reset();

    ProgramResult r;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (outR || errR) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            r.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd p[2] = {{outR.get(), POLLIN, 0}, {errR.get(), POLLIN, 0}};
        if (::poll(p, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        UniqueFd* fds[2] = {&outR, &errR};
        std::string* sinks[2] = {&r.out, &r.err};
        for (int i = 0; i < 2; ++i) {
            if (!*fds[i] || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t n = ::read(fds[i]->get(), buf, sizeof buf);
            if (n > 0)
                sinks[i]->append(buf, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                fds[i]->reset();
        }
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    return r;
}

// A program started without waiting for it (window programs in their tests); killed and reaped
// if the test leaves it running.
class Child {
  public:
    explicit Child(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (args.empty() ||
            ::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return pid_ > 0; }
    long Pid() const { return pid_; }
    // The exit code once it ended (-1 when a signal ended it), none while it runs.
    std::optional<int> Poll() {
        if (pid_ <= 0) return std::nullopt;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Poll until it ends or the time is up.
    std::optional<int> Wait(std::chrono::milliseconds timeout) {
        std::optional<int> rc;
        nq::waitUntil([&] { return (rc = Poll()).has_value(); }, timeout,
                      std::chrono::milliseconds(20));
        return rc;
    }

  private:
    pid_t pid_ = -1;
};

}  // namespace nq::testing
