/*
 * Moves the list's column arrangement between the columns on screen, the display-item table and a
 * fixed block saved to disk. A shown column is tied to its table row by caption text, while a
 * layout entry is tied to it by caption id. On the way out a layout is captured, encoded and
 * written; on the way in it is read, decoded and turned into columns to create. Nothing is kept
 * between calls, so the caller holds both layout and table.
 */
#include "list/ColumnLayout.h"

#include <algorithm>

#include "helpers/PathHelpers.h"
#include "nq/bytes.h"
#include "nq/codepage.h"
#include "nqfmt/file.h"
#include "text/LoadText.h"

namespace {

constexpr std::size_t kEntriesAt = 4;
constexpr std::size_t kEntrySize = 16;

// Null when the table has no such row, which an id read from a file can cause.
const DspItemColumn* RowById(const DspItemColumns& table, std::uint32_t id) {
    for (const DspItemColumn& c : table)
        if (static_cast<std::uint32_t>(c.captionId) == id) return &c;
    return nullptr;
}

}  // namespace

std::span<const ColumnLayoutEntry> ColumnLayout::InUse() const {
    // The count may come straight from a file, so it is bounded before use: -5 gives no entries
    // and 100 gives 32. The span points into this layout and must not outlive it.
    const auto n = static_cast<std::size_t>(
        std::clamp<std::int32_t>(count, 0, static_cast<std::int32_t>(kColumnLayoutEntries)));
    return std::span<const ColumnLayoutEntry>(entries).first(n);
}

std::array<std::uint8_t, kColumnLayoutSize> EncodeColumnLayout(const ColumnLayout& layout) {
    // Zeroing the block first supplies the last 8 bytes of each entry, which the loop does not
    // write. Entry 1 has its id at 20 and its width at 24, and bytes 28 to 35 stay zero.
    std::array<std::uint8_t, kColumnLayoutSize> b{};
    nq::le::put32(b, 0, static_cast<std::uint32_t>(layout.count));
    for (std::size_t i = 0; i < kColumnLayoutEntries; ++i) {
        nq::le::put32(b, kEntriesAt + i * kEntrySize, layout.entries[i].captionId);
        nq::le::put32(b, kEntriesAt + i * kEntrySize + 4,
                      static_cast<std::uint32_t>(layout.entries[i].width));
    }
    return b;
}

// Only the size is checked here; count, ids and widths are taken as stored, and InUse bounds the
// count later.
std::optional<ColumnLayout> DecodeColumnLayout(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kColumnLayoutSize) return std::nullopt;
    ColumnLayout layout;
    layout.count = nq::le::getI32(bytes, 0);
    for (std::size_t i = 0; i < kColumnLayoutEntries; ++i) {
        layout.entries[i].captionId = nq::le::get32(bytes, kEntriesAt + i * kEntrySize);
        layout.entries[i].width = nq::le::getI32(bytes, kEntriesAt + i * kEntrySize + 4);
    }
    return layout;
}

std::string ColumnLayoutPath() {
    return nq::codepage::wideToUtf8(DataFolderPath(kvx844dc::LoadText(2301)) + L"/Data_Column.dat");
}

std::optional<ColumnLayout> LoadColumnLayoutFile(const std::string& path) {
    nqfmt::File file;
    if (!file.open(path.c_str(), nqfmt::File::Mode::ReadDenyWrite)) return std::nullopt;
    // One byte more than the block: a longer file is not a layout.
    std::array<std::uint8_t, kColumnLayoutSize + 1> b{};
    const long n = file.read(b);
    if (n != static_cast<long>(kColumnLayoutSize)) return std::nullopt;
    return DecodeColumnLayout(std::span<const std::uint8_t>(b).first(kColumnLayoutSize));
}

bool SaveColumnLayoutFile(const std::string& path, const ColumnLayout& layout) {
    nqfmt::AtomicOutput out(path);
    if (!out.ok()) return false;
    // The commit runs only after a complete write, so a failed write is not committed.
    return out.file().write(EncodeColumnLayout(layout)) && out.commit();
}

ColumnLayout CaptureColumnLayout(std::span<const ShownColumn> columns,
                                 const DspItemColumns& table) {
    ColumnLayout layout;
    for (std::size_t i = 0; i < columns.size() && i < kColumnLayoutEntries; ++i) {
        const ShownColumn& c = columns[i];
        // Tested before the cast below, which would turn -1 into a huge index.
        if (c.position < 0 || c.position >= static_cast<int>(kColumnLayoutEntries)) continue;
        const auto row = std::find_if(table.begin(), table.end(), [&](const DspItemColumn& r) {
            return r.caption == c.caption;
        });
        if (row == table.end()) continue;
        // The display position picks the entry, not the order in the span: the third column passed
        // in, if shown first, fills entry 0.
        layout.entries[static_cast<std::size_t>(c.position)] = {
            static_cast<std::uint32_t>(row->captionId), c.width};
        ++layout.count;
    }
    return layout;
}

std::vector<NewColumn> ColumnsOfLayout(const ColumnLayout& layout) {
    std::vector<NewColumn> columns;
    for (const ColumnLayoutEntry& e : layout.InUse())
        if (e.captionId != 0)
            columns.push_back(
                {static_cast<int>(e.captionId), kvx844dc::LoadText(e.captionId), e.width});
    return columns;
}

std::vector<NewColumn> ColumnsOfTable(const DspItemColumns& table) {
    std::vector<NewColumn> columns;
    for (const ListColumn& c : VisibleListColumns(table))
        columns.push_back({table[c.item].captionId, c.caption, c.width});
    return columns;
}

std::vector<NewColumn> ColumnsAtStart(const std::optional<ColumnLayout>& file,
                                      const DspItemColumns& table) {
    std::vector<NewColumn> columns;
    // The file's presence alone decides: a layout without usable entries gives no columns, not the
    // defaults.
    if (file) {
        columns = ColumnsOfLayout(*file);
        for (NewColumn& c : columns) c.width = UsableColumnWidth(table, c.captionId, c.width);
        return columns;
    }
    // Without a file the default flag and default width count; the row's current visible flag is
    // not consulted.
    for (const DspItemColumn& c : table)
        if (c.defaultVisible == 1)
            columns.push_back({c.captionId, kvx844dc::LoadText(static_cast<unsigned>(c.captionId)),
                               c.defaultWidth});
    return columns;
}

// Works in two passes. With 1004 and 1002 in the layout and 1002 and 1003 visible in the table,
// the first pass drops 1004 and keeps 1002, and the second appends 1003.
std::vector<NewColumn> ColumnsKeepingLayout(const ColumnLayout& layout,
                                            const DspItemColumns& table) {
    std::vector<NewColumn> columns;
    const auto inUse = layout.InUse();
    for (const ColumnLayoutEntry& e : inUse) {
        const DspItemColumn* row = RowById(table, e.captionId);
        if (row && row->visible)
            columns.push_back({row->captionId, kvx844dc::LoadText(e.captionId),
                               UsableColumnWidth(table, row->captionId, e.width)});
    }
    for (const DspItemColumn& c : table) {
        if (!c.visible) continue;
        const bool inLayout = std::any_of(inUse.begin(), inUse.end(), [&](const auto& e) {
            return e.captionId == static_cast<std::uint32_t>(c.captionId);
        });
        if (!inLayout)
            columns.push_back({c.captionId, kvx844dc::LoadText(static_cast<unsigned>(c.captionId)),
                               c.defaultWidth});
    }
    return columns;
}

// Rows without a matching column keep their visible flag and width, so this shows columns but
// hides none. With equal captions the first row wins.
void CopyColumnsIntoTable(std::span<const ShownColumn> columns, DspItemColumns& table) {
    for (const ShownColumn& c : columns) {
        for (DspItemColumn& row : table) {
            if (row.caption == c.caption) {
                row.visible = 1;
                row.width = c.width;
                break;
            }
        }
    }
}
