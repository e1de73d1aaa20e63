#include "nq/logfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "nq/paths.h"

namespace nq::log {
namespace {

const char* levelName(Level level) {
    switch (level) {
        case Level::Error:
            return "error";
        case Level::Warning:
            return "warning";
        case Level::Info:
            return "info";
        case Level::Debug:
            return "debug";
    }
    return "?";
}

bool makeFolders(const std::string& path) {
    for (std::size_t at = 1; at != std::string::npos; ++at) {
        at = path.find('/', at);
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (at == std::string::npos) break;
    }
    return true;
}

// Several instances of a program may write one file: each line is one append.
class LogFile {
  public:
    LogFile(std::string program, std::string path)
        : program_(std::move(program)), path_(std::move(path)) {}
    ~LogFile() {
        if (fd_ >= 0) ::close(fd_);
    }

    void write(Level level, const char* module, const std::string& message) {
        std::lock_guard lock(mutex_);
        if (level <= Level::Warning)
            std::fprintf(stderr, "%s: %s: %s: %s\n", program_.c_str(), levelName(level), module,
                         message.c_str());
        if (!open()) return;
        char stamp[32] = "";
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        if (::localtime_r(&now, &tm)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
        const std::string line = std::string(stamp) + " [" + std::to_string(::getpid()) + "] " +
                                 levelName(level) + " " + module + ": " + message + "\n";
        if (::write(fd_, line.data(), line.size()) < 0) return;
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && static_cast<std::size_t>(st.st_size) > kMaxLogFileBytes) {
            ::rename(path_.c_str(), (path_ + ".1").c_str());
            ::close(fd_);
            fd_ = -1;
        }
    }

  private:
    bool open() {
        if (fd_ >= 0) return true;
        if (failed_) return false;
        const std::size_t slash = path_.rfind('/');
        if (slash != std::string::npos && makeFolders(path_.substr(0, slash)))
            fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            failed_ = true;
            std::fprintf(stderr, "%s: no log file %s: %s\n", program_.c_str(), path_.c_str(),
                         std::strerror(errno));
        }
        return fd_ >= 0;
    }

    std::mutex mutex_;
    std::string program_;
    std::string path_;
    int fd_ = -1;
    bool failed_ = false;
};

}  // namespace

std::string logFilePath(const std::string& program) {
    const char* state = std::getenv("XDG_STATE_HOME");
    // Only an absolute path counts here; a relative one is ignored, as the desktop does.
    const std::string base =
        state && state[0] == '/' ? std::string(state) : paths::homeDir() + "/.local/state";
    return base + "/norvaq/" + program + ".log";
}

void installProgramSink(const std::string& program, Level max) {
    // Not make_shared: its type tag is a unique symbol, and a unique symbol defined here first
    // would let the data-list library, which a format library loads and closes by name, be
    // unloaded with the desktop libraries it brought (whose load-time allocations then show as
    // leaks of no library under the sanitizers).
    std::shared_ptr<LogFile> file(new LogFile(program, logFilePath(program)));
    setSink([file](Level level, const char* module,
                   const std::string& message) { file->write(level, module, message); },
            max);
}

}  // namespace nq::log
