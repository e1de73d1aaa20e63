/*
 * Packs path slots into a drop-files block and reads such a block back into paths. Writer and
 * reader share the header fields at bytes 0 and 16 and the double zero that ends the list. The
 * reader checks each step against the block's size and keeps the paths found before a broken end.
 */
#include "list/DropFiles.h"

#include <algorithm>
#include <cwchar>

#include "nq/bytes.h"
#include "nq/codepage.h"

std::vector<std::uint8_t> BuildDropFilesBlock(std::span<const PathSlot> slots) {
    std::vector<std::uint8_t> block(kDropFilesHeaderSize, 0);
    nq::le::put32(block, 0, kDropFilesHeaderSize);
    nq::le::put32(block, 16, 1);
    for (const PathSlot& slot : slots) {
        // The length is bounded because a full slot has no terminator.
        const std::wstring_view path(slot.data(), ::wcsnlen(slot.data(), slot.size()));
        const auto utf16 = nq::codepage::wideToUtf16leBytes(path);
        block.insert(block.end(), utf16.begin(), utf16.end());
        block.insert(block.end(), {0, 0});
    }
    // An empty list ends with this zero alone, 22 bytes in all.
    block.insert(block.end(), {0, 0});
    return block;
}

std::vector<std::wstring> DropFilesPaths(std::span<const std::uint8_t> block) {
    std::vector<std::wstring> paths;
    if (block.size() < kDropFilesHeaderSize) return paths;
    const std::uint32_t start = nq::le::get32(block, 0);
    if (start < kDropFilesHeaderSize || start > block.size() || nq::le::get32(block, 16) != 1)
        return paths;
    std::size_t at = start;
    while (at + 1 < block.size()) {
        std::size_t end = at;
        while (end + 1 < block.size() && (block[end] | block[end + 1]) != 0) end += 2;
        if (end + 1 >= block.size() || end == at) break;  // unterminated, or the closing 0
        paths.push_back(nq::codepage::utf16leToWide(block.subspan(at, end - at)));
        at = end + 2;
    }
    return paths;
}

std::optional<PathSlot> ToPathSlot(const std::wstring& path) {
    PathSlot slot{};
    // An embedded zero would end the path early when the slot is read.
    if (path.size() > slot.size() || path.find(L'\0') != std::wstring::npos) return std::nullopt;
    std::copy(path.begin(), path.end(), slot.begin());
    return slot;
}
