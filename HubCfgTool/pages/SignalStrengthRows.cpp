/*
 * Lays out the titles and empty rows first, then fills the cells one column at a time from the
 * table that column's node recorded. Rows and columns go by position in the group's ranges while
 * the tables go by unit number, so the two kinds of index must not be mixed. The shade of a cell
 * is worked out from its text alone.
 */
#include "pages/SignalStrengthRows.h"

#include <algorithm>
#include <cwchar>

#include "app/UiHelpers.h"
#include "pages/TCRoute.h"
#include "params/PrmBase.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

constexpr unsigned kTextBaseUnit = 2015;  // "親機"

}  // namespace

SignalStrengthGrid BuildSignalStrengthGrid(const PrmBase& constBase, const std::wstring& group) {
    // The tables are only read; the lookup helpers take the set as it is kept.
    PrmBase& base = const_cast<PrmBase&>(constBase);
    SignalStrengthGrid grid;
    const auto [rb, re] = std::as_const(base).RepeatersOfGroup(group);
    const auto [ub, ue] = base.RemoteUnitsOfGroupConst(group);
    grid.columns = {L"", LoadText(kTextBaseUnit)};
    grid.widths = L"80,80";
    for (auto r = rb; r != re; ++r) {
        grid.columns.push_back(GetRepeaterLabel(*r));
        grid.widths += L",80";
    }
    // The title column is not a node, so cells[k] belongs under columns[k + 1]: two repeaters give
    // four columns and three cells per row.
    const std::size_t nodes = grid.columns.size() - 1;
    auto row = [&](std::wstring name, std::uint32_t serial) {
        grid.rows.push_back({std::move(name), serial, std::vector<std::wstring>(nodes)});
    };
    row(LoadText(kTextBaseUnit), base.GetSerial());
    for (auto r = rb; r != re; ++r) row(GetRepeaterLabel(*r), r->serial);
    for (auto u = ub; u != ue; ++u) row(u->name, u->serial);

    const std::size_t repeaters = static_cast<std::size_t>(re - rb);
    SignalTable* const baseTable = base.FindSignalTable(group);
    for (std::size_t k = 0; k < nodes; ++k) {
        const SignalTable* table = baseTable;
        // k = 0 is the base unit, k > 0 the repeater at position k - 1. A repeater numbered 0
        // falls back on the base unit's table; one without a table leaves its column empty.
        if (k > 0 && (rb + static_cast<std::ptrdiff_t>(k - 1))->number != 0) {
            const std::uint32_t serial = (rb + static_cast<std::ptrdiff_t>(k - 1))->serial;
            auto t = std::find_if(base.signalTables.begin(), base.signalTables.end(),
                                  [&](const SignalTable& s) { return s.nodeSerial == serial; });
            table = t == base.signalTables.end() ? nullptr : &*t;
        }
        if (!table) continue;
        auto put = [&](std::size_t rowIndex, const std::vector<std::uint16_t>& entries,
                       unsigned number) {
            if (number >= entries.size()) return;
            const unsigned level = SignalFirst(entries[number]);
            if (level != 0) grid.rows[rowIndex].cells[k] = std::to_wstring(level);
        };
        // Rows 0 .. repeaters: the base unit and the repeaters, each but the column's own node.
        for (std::size_t r = 0; r <= repeaters; ++r) {
            // Rows and columns start with the same nodes in the same order, so equal indexes mean
            // the same unit.
            if (r == k) continue;
            const unsigned n = r == 0 ? 0 : (rb + static_cast<std::ptrdiff_t>(r - 1))->number;
            put(r, table->byRepeater, n);
        }
        for (auto u = ub; u != ue; ++u)
            put(1 + repeaters + static_cast<std::size_t>(u - ub), table->byRemoteUnit,
                static_cast<unsigned>(u->unitNumber) & 0xFF);
    }
    return grid;
}

SignalShade SignalCellShade(int column, const std::wstring& text) {
    if (column == 0) return SignalShade::kNone;
    // An empty text, or one that does not begin with a number, counts as level 0.
    const int level = text.empty() ? 0 : static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
    if (level >= kStrongLevel) return SignalShade::kStrong;
    if (level >= kWeakLevel) return SignalShade::kWeak;
    return SignalShade::kNone;
}
