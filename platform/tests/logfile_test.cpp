/*
 * Checks the program log: where its file lies, what goes to the file and what to standard error,
 * how its size is bounded, and what happens when the folder cannot be made. Each writing test
 * points XDG_STATE_HOME into a temporary folder, redirects standard error to a file, installs the
 * sink, writes lines, and removes the sink before it reads the results. The sink and descriptor 2
 * belong to the whole process, so both have to be put back before the test ends.
 */
#include "nq/logfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "nq/testing.h"

namespace fs = std::filesystem;
using nq::testing::ScopedEnv;
using nq::testing::ScopedTempDir;

namespace {

// Binary mode returns the bytes as they are stored. A file that cannot be opened gives an empty
// text, so a check for an expected line then fails.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Standard error into a file for the scope.
class CapturedStderr {
  public:
    explicit CapturedStderr(const std::string& path) : path_(path) {
        // Text still buffered belongs to the old target, so it is flushed before descriptor 2 is
        // switched.
        std::fflush(stderr);
        saved_ = ::dup(2);
        std::FILE* f = std::fopen(path.c_str(), "w");
        ::dup2(::fileno(f), 2);
        // Closing the stream is fine at this point, because descriptor 2 is now a duplicate that
        // keeps the file open.
        std::fclose(f);
    }
    ~CapturedStderr() { Restore(); }
    // Ends the capture before reading, so that everything is flushed to the file. Anything written
    // to standard error later goes to the real one.
    std::string Text() {
        Restore();
        return ReadFile(path_);
    }

  private:
    void Restore() {
        // Text and the destructor both come here; -1 marks the work as done, so the second call
        // does not close a descriptor twice.
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    std::string path_;
    int saved_ = -1;
};

TEST(LogFile, PathFromTheStateSettingOrTheHomeFolder) {
    ScopedEnv home("HOME", "/home/u");
    // An unset, an empty and a relative state folder all fall back to the one under HOME; only an
    // absolute path is used.
    struct Case {
        std::optional<std::string> state;
        const char* want;
    } cases[] = {
        {"/var/state", "/var/state/norvaq/Curvex.log"},
        {std::nullopt, "/home/u/.local/state/norvaq/Curvex.log"},
        {"", "/home/u/.local/state/norvaq/Curvex.log"},
        {"relative/state", "/home/u/.local/state/norvaq/Curvex.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        ScopedEnv state("XDG_STATE_HOME", c.state);
        EXPECT_EQ(nq::log::logFilePath("Curvex"), c.want);
    }
}

TEST(LogFile, EachLineGoesToTheProgramsFileMadeWithItsFoldersWarningsToStandardErrorToo) {
    ScopedTempDir dir;
    ScopedEnv state("XDG_STATE_HOME", dir.file("state"));
    // Declared after dir, so standard error is restored before the folder holding its file is
    // removed.
    CapturedStderr err(dir.file("stderr"));
    nq::log::installProgramSink("KVX844DC");
    nq::log::write(nq::log::Level::Warning, "serial", "COM%d: permission denied", 3);
    nq::log::write(nq::log::Level::Info, "suite", "registered");
    nq::log::write(nq::log::Level::Debug, "serial", "not at this level");
    nq::log::setSink(nullptr);

    const std::string text = err.Text();
    // On standard error the program's name leads the line. The file is already named after the
    // program, so its lines carry only level, module and message.
    EXPECT_NE(text.find("KVX844DC: warning: serial: COM3: permission denied\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("registered"), std::string::npos) << text;
    const std::string file = ReadFile(dir.file("state/norvaq/KVX844DC.log"));
    EXPECT_NE(file.find("] warning serial: COM3: permission denied\n"), std::string::npos) << file;
    EXPECT_NE(file.find("] info suite: registered\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("not at this level"), std::string::npos);
    // The folder that the sink made must be open to its owner alone, mode 0700.
    EXPECT_EQ(fs::status(dir.file("state/norvaq")).permissions() & fs::perms::all,
              fs::perms::owner_all);
}

TEST(LogFile, KeptToItsBoundWithTheOneBefore) {
    ScopedTempDir dir;
    ScopedEnv state("XDG_STATE_HOME", dir.path());
    CapturedStderr err(dir.file("stderr"));
    nq::log::installProgramSink("Curvex");
    const std::string line(1000, 'x');
    // Enough lines to fill the bound about three times over, as each one is longer than the 1000
    // characters counted here.
    const std::size_t lines = 3 * nq::log::kMaxLogFileBytes / line.size();
    for (std::size_t i = 0; i < lines; ++i)
        nq::log::write(nq::log::Level::Info, "view", "%zu %s", i, line.c_str());
    nq::log::write(nq::log::Level::Info, "view", "the last line");
    nq::log::setSink(nullptr);
    err.Text();

    const std::string path = dir.file("norvaq/Curvex.log");
    // The bound may be passed by the line that crosses it, so one line and 100 bytes for its
    // prefix are allowed on top.
    EXPECT_LE(fs::file_size(path), nq::log::kMaxLogFileBytes + line.size() + 100);
    EXPECT_LE(fs::file_size(path + ".1"), nq::log::kMaxLogFileBytes + line.size() + 100);
    // The older file must be larger than the bound: a file is set aside only after it has grown
    // past it, not before.
    EXPECT_GT(fs::file_size(path + ".1"), nq::log::kMaxLogFileBytes);
    EXPECT_FALSE(fs::exists(path + ".2"));
    EXPECT_NE(ReadFile(path).find("the last line"), std::string::npos);
}

TEST(LogFile, AFolderThatCannotBeMadeLeavesStandardError) {
    ScopedTempDir dir;
    // A regular file sits where the state folder should be, so no folder can be made below it. The
    // temporary stream closes the file at the end of the statement.
    std::ofstream(dir.file("blocked")) << "a file where the folder would go";
    ScopedEnv state("XDG_STATE_HOME", dir.file("blocked"));
    CapturedStderr err(dir.file("stderr"));
    nq::log::installProgramSink("NqLauncher");
    nq::log::write(nq::log::Level::Error, "app", "first");
    nq::log::write(nq::log::Level::Error, "app", "second");
    nq::log::setSink(nullptr);
    const std::string text = err.Text();
    // Both messages must still reach standard error, though the log file could not be opened for
    // either.
    EXPECT_NE(text.find("NqLauncher: error: app: first\n"), std::string::npos) << text;
    EXPECT_NE(text.find("NqLauncher: error: app: second\n"), std::string::npos);
    // Said once, not at every line.
    const auto said = text.find("no log file");
    ASSERT_NE(said, std::string::npos);
    // Searching from one past the first hit finds a second notice if there is one.
    EXPECT_EQ(text.find("no log file", said + 1), std::string::npos);
}

}  // namespace
