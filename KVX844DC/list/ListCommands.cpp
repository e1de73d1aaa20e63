/*
 * Holds the list's decisions as functions of plain values, with no window and no stored state. The
 * menu number ContextMenuFor picks is what ContextMenuCommands expands into command ids.
 */
#include "list/ListCommands.h"

#include <algorithm>
#include <cwchar>
#include <numeric>

#include "helpers/ModelTexts.h"

// The click position is tested first, so a click outside the rows gives its menu whatever is
// selected. A missing record matters for a single selection alone.
std::optional<int> ContextMenuFor(bool onRow, std::size_t selectedCount, bool recordFound) {
    if (!onRow) return kMenuNoRow;
    if (selectedCount == 0) return std::nullopt;
    if (selectedCount == 1) return recordFound ? std::optional<int>(kMenuOneDataSet) : std::nullopt;
    return kMenuSeveral;
}

std::vector<int> ContextMenuCommands(int menu) {
    switch (menu) {
        case kMenuOneDataSet:
            return {kViewCmdGetInfo, 0, kViewCmdDownload,    kViewCmdDelete, 0, kViewCmdProperties,
                    kViewCmdGraph,   0, kViewCmdDisplayItems};
        case kMenuSeveral:
            return {kViewCmdGetInfo, 0, kViewCmdDownload,    kViewCmdDelete, 0,
                    kViewCmdGraph,   0, kViewCmdDisplayItems};
        case kMenuNoRow:
            return {kViewCmdGetInfo, 0, kViewCmdDisplayItems};
        default:
            return {};
    }
}

// One supported model among several is enough, so the selection may still hold data sets of other
// models.
bool DownloadOrGraphEnabled(std::span<const std::uint16_t> selectedModels) {
    if (selectedModels.empty()) return true;
    return std::any_of(selectedModels.begin(), selectedModels.end(), IsSupportedModel);
}

bool PropertiesEnabled(std::span<const std::uint16_t> selectedModels) {
    return selectedModels.size() != 1 || IsSupportedModel(selectedModels.front());
}

namespace {

// Text that does not start with a number reads as 0 and sorts with the zeros.
long NumberOf(const std::wstring& text) {
    const std::wstring head = text.substr(0, 32);
    return std::wcstol(head.c_str(), nullptr, 10);
}

}  // namespace

std::vector<std::size_t> SortedRowOrder(std::span<const std::wstring> texts, bool numeric,
                                        int sort) {
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const bool descending = sort == 1;
    // Both directions use a strict comparison, which the sort requires and which keeps equal rows
    // in list order. Numbers 10, 9, 10 sorted descending give the indexes 0, 2, 1, not a reversed
    // ascending order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (numeric) {
            const long x = NumberOf(texts[a]), y = NumberOf(texts[b]);
            return descending ? x > y : x < y;
        }
        const int c = texts[a].compare(texts[b]);
        return descending ? c > 0 : c < 0;
    });
    return order;
}

bool HeaderDragAllowed(int fromPosition, int toPosition) {
    return fromPosition != 0 && toPosition != 0;
}

std::vector<PathSlot> DraggableFiles(std::span<const DataSetRow> selected) {
    std::vector<PathSlot> slots;
    for (const DataSetRow& row : selected) {
        if (row.downloadStatus != 1) continue;
        if (const std::optional<PathSlot> slot = ToPathSlot(row.savePath)) slots.push_back(*slot);
    }
    return slots;
}
