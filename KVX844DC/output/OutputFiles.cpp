/*
 * Stages a new file under a temporary name in the target's own folder and renames it into place on
 * Commit, and turns wide paths and byte runs into what the format writers take. A writer
 * constructs a StagedFile, checks ok(), writes and closes the file at temp(), then calls Commit;
 * without a successful Commit the destructor unlinks it.
 */
#include "output/OutputFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "helpers/PathHelpers.h"
#include "nq/bytes.h"
#include "nq/codepage.h"
#include "nq/fd.h"

bool TargetWritable(const std::string& path) {
    struct stat st {};
    // A target that does not exist yet passes; another stat failure, such as a folder that may not
    // be searched, refuses it.
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISREG(st.st_mode)) return false;
    return static_cast<bool>(nq::UniqueFd(::open(path.c_str(), O_WRONLY | O_CLOEXEC)));
}

StagedFile::StagedFile(std::string target) : target_(std::move(target)) {
    // Each early return leaves temp_ empty, which is what ok() and Commit test.
    if (target_.empty() || !TargetWritable(target_)) return;
    std::string pattern = target_ + ".XXXXXX";
    const nq::UniqueFd fd(::mkstemp(pattern.data()));
    if (!fd) return;
    // mkstemp makes the file private; the saved file gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd.get(), 0666 & ~mask);
    temp_ = pattern;
}

StagedFile::~StagedFile() {
    if (!committed_ && !temp_.empty()) ::unlink(temp_.c_str());
}

bool StagedFile::Commit() {
    if (temp_.empty() || committed_) return false;
    // The format class has closed the file; its bytes reach the disk before it takes the name.
    {
        // fsync acts on the file, not on the descriptor, so a fresh read-only one flushes what the
        // writer wrote.
        const nq::UniqueFd fd(::open(temp_.c_str(), O_RDONLY | O_CLOEXEC));
        if (!fd || ::fsync(fd.get()) != 0) return false;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    committed_ = true;
    return true;
}

std::wstring DerivedPath(const std::wstring& path, const wchar_t* extension) {
    if (path.empty()) return {};
    const std::size_t slash = path.find_last_of(L"/\\");
    const std::size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
    // A dot before nameStart belongs to a folder: "a.b/c" with "txt" gives "a.b/c.txt".
    const std::size_t dot = path.rfind(L'.');
    const std::wstring stem =
        dot != std::wstring::npos && dot >= nameStart ? path.substr(0, dot) : path;
    return stem + L"." + extension;
}

std::string SystemPath(const std::wstring& path) {
    return nq::codepage::wideToUtf8(WithSlashes(path));
}

std::vector<std::uint16_t> Samples16(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint16_t> v(bytes.size() / 2);
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = nq::le::get16(bytes, 2 * i);
    return v;
}
