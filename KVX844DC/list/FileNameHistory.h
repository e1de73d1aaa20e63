#pragma once
// The file-name history "Data_FnameHist.dat": per remote unit (model code and remote-unit
// name) the save options and save path the user chose for its data sets. The file is nothing
// but 608-byte records one after another, no header, no count; records are kept byte for byte
// as read, so that what this program does not touch stays as another version wrote it.
//
//   offset  size  content (little-endian)
//   0       8     time stamp: seconds since 1970 UTC when last written or last matched
//   8       2     model code
//   10      2     zero
//   12      68    remote-unit name, 34 UTF-16 units, zero-terminated
//   80      1     naming rule (0 not set, 1..6 part orders, 20 free name)
//   81      1     text delimiter (0 none, 1 comma, 2 tab, 3 space, 4 semicolon)
//   82      1     date format (0 Japanese order, 1 month-day-year, 2 day-month-year)
//   83      1     lkz output (non-zero: write the lkz file)
//   84      524   save path, 262 UTF-16 units, zero-terminated
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct DataSetRow;

inline constexpr std::size_t kHistoryRecordSize = 608;
// A record not stamped for longer than this (150 days) is dropped when the view starts.
inline constexpr std::int64_t kHistoryKeepSeconds = 12960000;

class HistoryRecord {
  public:
    using Bytes = std::array<std::uint8_t, kHistoryRecordSize>;

    struct Fields {
        std::int64_t stamp = 0;
        std::uint16_t model = 0;
        std::wstring unitName;
        std::uint8_t namingRule = 0, textDelimiter = 0, dateFormat = 0, lkzOutput = 0;
        std::wstring savePath;
    };

    HistoryRecord() = default;
    explicit HistoryRecord(const Bytes& bytes) : bytes_(bytes) {}
    // A zero-filled record with these fields; a text too long for its field is cut so that its
    // terminator still fits (never inside a surrogate pair).
    static HistoryRecord Make(const Fields& fields);

    std::int64_t Stamp() const;
    void SetStamp(std::int64_t stamp);
    std::uint16_t Model() const;
    std::wstring UnitName() const;
    std::uint8_t NamingRule() const { return bytes_[80]; }
    std::uint8_t TextDelimiter() const { return bytes_[81]; }
    std::uint8_t DateFormat() const { return bytes_[82]; }
    std::uint8_t LkzOutput() const { return bytes_[83]; }
    std::wstring SavePath() const;
    // Same model code and the same remote-unit name, compared exactly.
    bool Matches(std::uint16_t model, const std::wstring& unitName) const;

    const Bytes& bytes() const { return bytes_; }

  private:
    Bytes bytes_{};
};

using FileNameHistory = std::vector<HistoryRecord>;

// "Data_FnameHist.dat" in the folder of the program's own files.
std::string FileNameHistoryPath();

// The whole records of the bytes; a partial last record is left out.
FileNameHistory ParseFileNameHistory(std::span<const std::uint8_t> bytes);
// Appends the records of the file; a missing or unreadable file adds nothing.
void LoadFileNameHistory(const std::string& path, FileNameHistory& history);
// Drops every record stamped more than kHistoryKeepSeconds before now (future stamps stay).
void AgeFileNameHistory(FileNameHistory& history, std::int64_t now);
// Stamps now into every record whose remote unit is listed among rows, then writes all records
// (atomically). 0, or -1 with the history unchanged when the file could not be written.
int SaveFileNameHistory(const std::string& path, FileNameHistory& history,
                        std::span<const DataSetRow> rows, std::int64_t now);

// The first record of that remote unit, or null.
const HistoryRecord* FindFileNameHistory(const FileNameHistory& history, std::uint16_t model,
                                         const std::wstring& unitName);
// The record of a data set's save options as the property dialog's OK stores them, stamped now.
HistoryRecord HistoryRecordForRow(const DataSetRow& row, std::int64_t now);
// Whether a save path fits the record's field with its terminator (261 UTF-16 units): a longer
// path would be cut into the name of another file.
bool SavePathFitsHistory(const std::wstring& path);
// The longest save path that fits, in UTF-16 units (what a user reads as characters).
inline constexpr int kSavePathMaxLength = 261;

// Replaces the record of the same remote unit, or appends it.
void PutFileNameHistory(FileNameHistory& history, const HistoryRecord& record);
