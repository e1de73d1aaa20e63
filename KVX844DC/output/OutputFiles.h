#pragma once
// What every file writer of a downloaded data set shares: a new file is written beside its
// target under a temporary name and takes the target's place only once it is complete, so a
// failed writer leaves neither half a file nor a lost earlier one; and the paths of the files
// written beside a data file.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// False when a file exists at path that this user cannot open for writing: such a file is
// never replaced.
bool TargetWritable(const std::string& path);

// A temporary file in the target's folder for a format class to write through its own path;
// Commit renames it over the target. Until then, and whenever Commit fails, the target keeps
// what it held and the temporary file is removed with the object.
class StagedFile {
  public:
    explicit StagedFile(std::string target);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    bool ok() const { return !temp_.empty(); }
    const char* temp() const { return temp_.c_str(); }
    bool Commit();

  private:
    std::string target_;
    std::string temp_;
    bool committed_ = false;
};

// The path with the extension of its file name (after the last "/"; a dot in a folder name does
// not count) replaced by `extension`, or with "." and `extension` appended when the name has
// none. Empty for an empty path.
std::wstring DerivedPath(const std::wstring& path, const wchar_t* extension);

// A path of this system for the format classes: UTF-8 with "/".
std::string SystemPath(const std::wstring& path);

// The 16-bit little-endian values of a byte run (an odd last byte is no value).
std::vector<std::uint16_t> Samples16(std::span<const std::uint8_t> bytes);
