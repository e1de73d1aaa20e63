#pragma once
// The document's list of recently opened and saved files, newest first, kept in the program's
// profile: section "Recent File List", values "file1" .. "file8". The framework's own list uses
// the same section with names that differ only in case, and value names ignore case, so both
// lists read and write the same values.
#include <string>
#include <vector>

#include "nq/profile.h"

namespace curvex {

class RecentFileList {
  public:
    static constexpr const wchar_t* kSection = L"Recent File List";
    static constexpr std::size_t kSize = 8;
    static constexpr std::size_t kDisplayLength = 30;  // characters of a menu entry

    std::size_t size() const { return paths_.size(); }
    const std::string& operator[](std::size_t i) const { return paths_.at(i); }
    const std::vector<std::string>& paths() const { return paths_; }

    // To the front; an entry with the same path moves there; the oldest beyond kSize drop out.
    void Add(const std::string& path);
    void Remove(std::size_t i);

    // Entries in order up to the first missing or empty one.
    void ReadList(const nq::Profile& profile);
    // Every entry; values beyond the list's length are removed. False when the store refused.
    bool WriteList(nq::Profile& profile) const;

    // "fileN" for the N-th entry (1-based).
    static std::wstring EntryName(std::size_t n);

  private:
    std::vector<std::string> paths_;  // file-system paths (UTF-8)
};

}  // namespace curvex
