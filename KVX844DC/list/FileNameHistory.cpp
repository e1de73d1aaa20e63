/*
 * Keeps the remembered save options as raw fixed-size records and moves them between memory and
 * the history file. Fields are read from and written to the bytes directly, so loading and saving
 * leave bytes without an accessor as they were. Records are looked up by model and unit name;
 * saving renews the stamps of listed units, and ageing drops records whose stamps have grown too
 * old.
 */
#include "list/FileNameHistory.h"

#include <algorithm>
#include <cstring>

#include "helpers/PathHelpers.h"
#include "list/DataSetRow.h"
#include "nq/bytes.h"
#include "nq/codepage.h"
#include "nqfmt/file.h"
#include "text/LoadText.h"

namespace {

constexpr std::size_t kStampAt = 0;
constexpr std::size_t kModelAt = 8;
constexpr std::size_t kUnitNameAt = 12;
// Counts the terminator, so a name has at most 33 units; 34 units are 68 bytes, which reach from
// 12 to the options at 80.
constexpr std::size_t kUnitNameUnits = 34;
constexpr std::size_t kOptionsAt = 80;
constexpr std::size_t kSavePathAt = 84;
// 262 units are 524 bytes, which reach from 84 exactly to the record's end at 608.
constexpr std::size_t kSavePathUnits = 262;

// Stops at the first zero or at the field's end, so a field without a terminator still gives its
// full text and nothing of the next field.
std::wstring ReadUtf16Field(const HistoryRecord::Bytes& b, std::size_t at, std::size_t units) {
    std::u16string text;
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t c = nq::le::get16(b, at + 2 * i);
        if (c == 0) break;
        text += c;
    }
    return nq::codepage::utf16leToWide(text);
}

void WriteUtf16Field(HistoryRecord::Bytes& b, std::size_t at, std::size_t units,
                     const std::wstring& text) {
    std::u16string utf16 = nq::codepage::wideToUtf16le(text);
    if (utf16.size() > units - 1) {
        utf16.resize(units - 1);
        // Half a pair would be a character of its own on reading.
        if (!utf16.empty() && utf16.back() >= 0xD800 && utf16.back() <= 0xDBFF) utf16.pop_back();
    }
    // The whole field is cleared first: this supplies the terminator and leaves no rest of a
    // longer earlier text behind it.
    std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(at), units * 2, std::uint8_t{0});
    for (std::size_t i = 0; i < utf16.size(); ++i) nq::le::put16(b, at + 2 * i, utf16[i]);
}

}  // namespace

HistoryRecord HistoryRecord::Make(const Fields& f) {
    HistoryRecord r;
    r.SetStamp(f.stamp);
    nq::le::put16(r.bytes_, kModelAt, f.model);
    WriteUtf16Field(r.bytes_, kUnitNameAt, kUnitNameUnits, f.unitName);
    r.bytes_[kOptionsAt] = f.namingRule;
    r.bytes_[kOptionsAt + 1] = f.textDelimiter;
    r.bytes_[kOptionsAt + 2] = f.dateFormat;
    r.bytes_[kOptionsAt + 3] = f.lkzOutput;
    WriteUtf16Field(r.bytes_, kSavePathAt, kSavePathUnits, f.savePath);
    return r;
}

std::int64_t HistoryRecord::Stamp() const {
    return static_cast<std::int64_t>(nq::le::get64(bytes_, kStampAt));
}

void HistoryRecord::SetStamp(std::int64_t stamp) {
    nq::le::put64(bytes_, kStampAt, static_cast<std::uint64_t>(stamp));
}

std::uint16_t HistoryRecord::Model() const {
    return nq::le::get16(bytes_, kModelAt);
}

std::wstring HistoryRecord::UnitName() const {
    return ReadUtf16Field(bytes_, kUnitNameAt, kUnitNameUnits);
}

std::wstring HistoryRecord::SavePath() const {
    return ReadUtf16Field(bytes_, kSavePathAt, kSavePathUnits);
}

// The stored name is compared, so a unit name matches only if it fits the field uncut.
bool HistoryRecord::Matches(std::uint16_t model, const std::wstring& unitName) const {
    return Model() == model && UnitName() == unitName;
}

std::string FileNameHistoryPath() {
    return nq::codepage::wideToUtf8(DataFolderPath(kvx844dc::LoadText(2301)) +
                                    L"/Data_FnameHist.dat");
}

FileNameHistory ParseFileNameHistory(std::span<const std::uint8_t> bytes) {
    FileNameHistory history;
    // Only whole records are taken: 1300 bytes give the records at 0 and 608, and the last 84
    // bytes are left out.
    for (std::size_t at = 0; at + kHistoryRecordSize <= bytes.size(); at += kHistoryRecordSize) {
        HistoryRecord::Bytes b;
        std::memcpy(b.data(), bytes.data() + at, kHistoryRecordSize);
        history.emplace_back(b);
    }
    return history;
}

void LoadFileNameHistory(const std::string& path, FileNameHistory& history) {
    nqfmt::File file;
    if (!file.open(path.c_str(), nqfmt::File::Mode::ReadDenyWrite)) return;
    for (;;) {
        HistoryRecord::Bytes b{};
        // A short read, at the end of the file or on an error, ends the loop; the records read
        // before it stay in the history.
        if (file.read(b) != static_cast<long>(kHistoryRecordSize)) break;
        history.emplace_back(b);
    }
}

void AgeFileNameHistory(FileNameHistory& history, std::int64_t now) {
    // The stamp is the file's: any 64-bit value, so the difference from now could overflow.
    const std::int64_t oldest = now - kHistoryKeepSeconds;
    // A stamp exactly at the limit stays: with now at 20000000 the limit is 7040000, and only
    // smaller stamps go.
    std::erase_if(history, [oldest](const HistoryRecord& r) { return r.Stamp() < oldest; });
}

int SaveFileNameHistory(const std::string& path, FileNameHistory& history,
                        std::span<const DataSetRow> rows, std::int64_t now) {
    // The stamps are set in a copy, which replaces the caller's history only after the commit.
    // Each failure before that leaves the history as it was.
    FileNameHistory stamped = history;
    for (HistoryRecord& r : stamped) {
        const bool listed = std::any_of(rows.begin(), rows.end(), [&](const DataSetRow& row) {
            return r.Matches(row.model, row.unitName);
        });
        if (listed) r.SetStamp(now);
    }
    nqfmt::AtomicOutput out(path);
    if (!out.ok()) return -1;
    for (const HistoryRecord& r : stamped)
        if (!out.file().write(r.bytes())) return -1;
    if (!out.commit()) return -1;
    history = std::move(stamped);
    return 0;
}

// The pointer leads into the vector, so it must not be used after records are added or erased.
const HistoryRecord* FindFileNameHistory(const FileNameHistory& history, std::uint16_t model,
                                         const std::wstring& unitName) {
    for (const HistoryRecord& r : history)
        if (r.Matches(model, unitName)) return &r;
    return nullptr;
}

// If several records match, only the first is replaced, which is also the one FindFileNameHistory
// returns. The whole record is overwritten, stamp included.
void PutFileNameHistory(FileNameHistory& history, const HistoryRecord& record) {
    const std::wstring unit = record.UnitName();
    for (HistoryRecord& r : history) {
        if (r.Matches(record.Model(), unit)) {
            r = record;
            return;
        }
    }
    history.push_back(record);
}

HistoryRecord HistoryRecordForRow(const DataSetRow& row, std::int64_t now) {
    return HistoryRecord::Make({.stamp = now,
                                .model = row.model,
                                .unitName = row.unitName,
                                .namingRule = row.namingRule,
                                .textDelimiter = row.textDelimiter,
                                .dateFormat = row.dateFormat,
                                .lkzOutput = row.lkzOutput,
                                .savePath = row.savePath});
}

// Counts UTF-16 units, not characters: a character stored as a surrogate pair takes two of the
// 261.
bool SavePathFitsHistory(const std::wstring& path) {
    return nq::codepage::wideToUtf16le(path).size() < kSavePathUnits;
}
