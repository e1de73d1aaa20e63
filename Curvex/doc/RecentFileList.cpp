/*
 * Keeps a list of file paths in memory, newest first, and copies it to and from numbered profile
 * values. Changes touch only the vector until WriteList runs, and ReadList replaces whatever the
 * vector held. Paths are UTF-8 in memory and wide strings in the profile, so both directions
 * convert.
 */
#include "doc/RecentFileList.h"

#include <algorithm>

#include "nq/codepage.h"
#include "nq/log.h"
#include "nq/registry.h"

namespace curvex {

std::wstring RecentFileList::EntryName(std::size_t n) {
    return L"file" + std::to_wstring(n);
}

void RecentFileList::Add(const std::string& path) {
    if (path.empty()) return;
    paths_.erase(std::remove(paths_.begin(), paths_.end(), path), paths_.end());
    paths_.insert(paths_.begin(), path);
    if (paths_.size() > kSize) paths_.resize(kSize);
}

void RecentFileList::Remove(std::size_t i) {
    if (i < paths_.size()) paths_.erase(paths_.begin() + static_cast<std::ptrdiff_t>(i));
}

void RecentFileList::ReadList(const nq::Profile& profile) {
    paths_.clear();
    for (std::size_t n = 1; n <= kSize; ++n) {
        std::wstring path = profile.getString(kSection, EntryName(n));
        if (path.empty()) break;
        paths_.push_back(nq::codepage::wideToUtf8(path));
    }
}

bool RecentFileList::WriteList(nq::Profile& profile) const {
    bool ok = true;
    // The write stands before "&& ok", so one entry that fails does not keep the later ones from
    // being written.
    for (std::size_t n = 1; n <= paths_.size(); ++n)
        ok = profile.writeString(kSection, EntryName(n), nq::codepage::utf8ToWide(paths_[n - 1])) &&
             ok;
    // A list that got shorter must delete its old tail, or the next ReadList would bring those
    // entries back: with 3 paths, file4 to file8 go.
    if (paths_.size() < kSize) {
        try {
            auto key =
                nq::reg::Key::open(nq::reg::Hive::CurrentUser,
                                   profile.keyPath() + "\\" + nq::codepage::wideToUtf8(kSection));
            if (key)
                for (std::size_t n = paths_.size() + 1; n <= kSize; ++n)
                    key->removeValue(nq::codepage::wideToUtf8(EntryName(n)));
        } catch (const nq::reg::Error& e) {
            nq::log::write(nq::log::Level::Warning, "Curvex", "recent files: %s", e.what());
            ok = false;
        }
    }
    return ok;
}

}  // namespace curvex
