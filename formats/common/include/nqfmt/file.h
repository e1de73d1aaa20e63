#pragma once
// The file object of the format classes: one descriptor, closed by its owner. Windows' share
// modes become flock locks, so two of our programs never write one file at once:
//   Exclusive   - no other opener may read or write (LOCK_EX);
//   DenyWrite   - others may read but not write (LOCK_SH).
// An open whose lock is held elsewhere fails at once, as a sharing violation does.
#include <cstdint>
#include <span>
#include <string>

namespace nqfmt {

class File {
  public:
    enum class Mode {
        ReadExclusive,    // read, no other opener
        ReadDenyWrite,    // read, others may read
        CreateExclusive,  // create or truncate for reading and writing, no other opener
    };

    File() = default;
    ~File() { close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    File& operator=(File&& other) noexcept;

    bool open(const char* path, Mode mode);
    bool isOpen() const { return fd_ >= 0; }
    // False when the close reports an error (the data may not have reached the disk).
    bool close();

    // Reads up to out.size() bytes; fewer only at the end of the file. -1 on an error.
    long read(std::span<std::uint8_t> out);
    // Writes all bytes or fails.
    bool write(std::span<const std::uint8_t> bytes);
    bool sync();
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

// Reads a whole file (at most maxBytes); false when it cannot be opened or read or is larger.
bool readWholeFile(const char* path, std::string& out, std::size_t maxBytes);

// A save that keeps the file that was there until the new one is complete: the bytes go to a
// temporary file in the target's folder, are flushed, and replace the target by rename. The
// temporary is removed when commit() is never reached.
class AtomicOutput {
  public:
    explicit AtomicOutput(std::string target);
    ~AtomicOutput();
    AtomicOutput(const AtomicOutput&) = delete;
    AtomicOutput& operator=(const AtomicOutput&) = delete;

    bool ok() const { return file_.isOpen(); }
    File& file() { return file_; }
    const std::string& tempPath() const { return temp_; }
    // Flushes, closes and renames over the target; false (target unchanged) on any failure.
    bool commit();

  private:
    std::string target_;
    std::string temp_;
    File file_;
    bool committed_ = false;
};

}  // namespace nqfmt
