#pragma once
// The data-set list's own rules apart from its window: which context menu a right click opens,
// the order a header click sorts the rows into, which header drags are undone, when its
// commands are enabled and which files a drag offers.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "list/DataSetRow.h"
#include "list/DropFiles.h"

// The view's command ids, as its context menus send them: the Windows program's numbers less
// 1000, as the frame's menu commands carry them (wx's ids end at 32767).
inline constexpr int kViewCmdGetInfo = 31785;
inline constexpr int kViewCmdDownload = 31775;
inline constexpr int kViewCmdDelete = 31777;
inline constexpr int kViewCmdProperties = 31790;
inline constexpr int kViewCmdGraph = 31780;
inline constexpr int kViewCmdDisplayItems = 31783;

// Context menus: 310 every command, 311 outside any row, 312 without properties.
inline constexpr int kMenuOneDataSet = 310;
inline constexpr int kMenuNoRow = 311;
inline constexpr int kMenuSeveral = 312;
// The menu of a right click (none: nothing opens). onRow: the click hit a row; recordFound:
// the one selected row has its data set's record.
std::optional<int> ContextMenuFor(bool onRow, std::size_t selectedCount, bool recordFound);
// The commands of a context menu, in order (0: a separator).
std::vector<int> ContextMenuCommands(int menu);

// Download (32775) and graph (32780): enabled with nothing selected, else when a selected data
// set is of a model they handle (a single selected row must be one).
bool DownloadOrGraphEnabled(std::span<const std::uint16_t> selectedModels);
// Properties (32790): disabled only for one selected row of a model it does not handle.
bool PropertiesEnabled(std::span<const std::uint16_t> selectedModels);

// The header-click sort. sortColumn's texts of the rows in list order; column 0 compares them
// as integers (at most 32 characters read), every other column as texts. sort 1: descending,
// else ascending. The row indexes in their new order; equal rows keep their order.
std::vector<std::size_t> SortedRowOrder(std::span<const std::wstring> texts, bool numeric,
                                        int sort);
// The sort setting after a click: the other way round.
inline int NextSort(int sort) {
    return sort == 0 ? 1 : 0;
}

// A header drag that would move the column at display position 0 ("No.") or drop a column at
// position 0 is refused: the number column stays first.
bool HeaderDragAllowed(int fromPosition, int toPosition);

// The files a drag out of the list offers: the save paths of the selected data sets that were
// downloaded (status 1), as slots; a path no slot can hold is left out.
std::vector<PathSlot> DraggableFiles(std::span<const DataSetRow> selected);
