#pragma once
// The column layout "Data_Column.dat": which columns of the data-set list are shown, in which
// order and how wide. One block of 516 bytes, in memory and in the file alike:
//
//   offset  size      content (little-endian)
//   0       4         number of entries in use (i32)
//   4       32 x 16   entries in display order: caption string id (u32), width in pixels
//                     (i32), 8 zero bytes
//
// Columns are named by the caption string id of their display-item row, so the file does not
// depend on the language of the captions.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "list/DspItemTable.h"

inline constexpr std::size_t kColumnLayoutSize = 516;
inline constexpr std::size_t kColumnLayoutEntries = 32;

struct ColumnLayoutEntry {
    std::uint32_t captionId = 0;
    std::int32_t width = 0;
    bool operator==(const ColumnLayoutEntry&) const = default;
};

struct ColumnLayout {
    std::int32_t count = 0;
    std::array<ColumnLayoutEntry, kColumnLayoutEntries> entries{};
    bool operator==(const ColumnLayout&) const = default;

    // The entries in use: count, clamped to the 32 the block holds.
    std::span<const ColumnLayoutEntry> InUse() const;
};

std::array<std::uint8_t, kColumnLayoutSize> EncodeColumnLayout(const ColumnLayout& layout);
// None unless exactly 516 bytes.
std::optional<ColumnLayout> DecodeColumnLayout(std::span<const std::uint8_t> bytes);

// "Data_Column.dat" in the folder of the program's own files.
std::string ColumnLayoutPath();
// None for a missing file or one of any other size than 516 bytes.
std::optional<ColumnLayout> LoadColumnLayoutFile(const std::string& path);
// Written atomically; false when it could not be.
bool SaveColumnLayoutFile(const std::string& path, const ColumnLayout& layout);

// One column of the list as it stands: its caption, width and display position.
struct ShownColumn {
    std::wstring caption;
    int width = 0;
    int position = 0;
};
// The layout of the list's columns (at most the first 32): each column whose caption is that
// of a display-item row takes the entry of its display position; other columns are left out.
ColumnLayout CaptureColumnLayout(std::span<const ShownColumn> columns, const DspItemColumns& table);

// A column to create, in order.
struct NewColumn {
    int captionId = 0;
    std::wstring caption;  // loaded from captionId
    int width = 0;
};
// The list's columns when the view starts: those of the layout file (entries with caption id 0
// skipped) or, without one, the table's default columns. A column narrower than its caption
// starts at its default width.
std::vector<NewColumn> ColumnsAtStart(const std::optional<ColumnLayout>& file,
                                      const DspItemColumns& table);
// The columns after a change of the shown items: the layout's columns that are still shown, in
// the layout's order and widths, then the newly shown ones in table order with their default
// widths; a column narrower than its caption gets its default width.
std::vector<NewColumn> ColumnsKeepingLayout(const ColumnLayout& layout,
                                            const DspItemColumns& table);
// Every column of the layout, shown or not (entries with caption id 0 skipped).
std::vector<NewColumn> ColumnsOfLayout(const ColumnLayout& layout);
// The table's shown columns in table order, each with its current width (the default while
// that is 0).
std::vector<NewColumn> ColumnsOfTable(const DspItemColumns& table);

// The view's copy of the list into the table: each column found in the list (by its caption)
// is shown with the list's width.
void CopyColumnsIntoTable(std::span<const ShownColumn> columns, DspItemColumns& table);
