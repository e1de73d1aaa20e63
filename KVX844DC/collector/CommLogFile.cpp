/*
 * Writes the log lines to a file, and tracks the keys B and D as a pair. KeyDown reports when the
 * pair is complete, Answer takes the reply to the question that follows, and KeyUp clears a key's
 * state.
 */
#include "collector/CommLogFile.h"

#include "helpers/PathHelpers.h"
#include "nq/codepage.h"
#include "nqfmt/file.h"
#include "text/LoadText.h"

std::string CommLogPath() {
    return nq::codepage::wideToUtf8(DataFolderPath(kvx844dc::LoadText(2301)) +
                                    L"/KVX844DC_CommLog.txt");
}

bool WriteCommLogFile(const std::string& path, const std::vector<std::wstring>& lines) {
    nqfmt::AtomicOutput out(path);
    if (!out.ok()) return false;
    std::string bytes;
    for (const std::wstring& line : lines) {
        bytes += nq::codepage::wideToAnsi(line);
        bytes += "\r\n";
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // commit runs only after a successful write.
    return out.file().write(std::span<const std::uint8_t>(data, bytes.size())) && out.commit();
}

bool DebugModeKeys::KeyDown(int key, bool ctrlDown) {
    bool* marked = key == 'B' ? &bMarked_ : key == 'D' ? &dMarked_ : nullptr;
    bool* down = key == 'B' ? &bDown_ : key == 'D' ? &dDown_ : nullptr;
    if (!marked) return false;
    // Auto-repeat sends more key-downs while a key is held; only the first counts.
    if (*down) return false;
    *down = true;
    lastKey_ = key;
    if (ctrlDown) *marked = true;
    // Only the other key's mark decides: with B marked, D completes the pair even without Ctrl.
    const bool otherMarked = key == 'B' ? dMarked_ : bMarked_;
    return otherMarked;
}

void DebugModeKeys::KeyUp(int key) {
    if (key == 'B') bMarked_ = bDown_ = false;
    if (key == 'D') dMarked_ = dDown_ = false;
}

bool DebugModeKeys::Answer(bool yes) {
    if (!yes) {
        // Only the last key loses its mark, so releasing and pressing it again can complete the
        // pair anew.
        if (lastKey_ == 'B') bMarked_ = false;
        if (lastKey_ == 'D') dMarked_ = false;
    }
    return yes;
}
