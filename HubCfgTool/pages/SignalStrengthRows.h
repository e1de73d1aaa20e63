#pragma once
// What the signal table of the wireless route page shows for one group: a column per node (the
// base unit and each repeater of the group), a row per base unit, repeater and remote unit, and
// in each cell the level the column's node recorded for the row's unit, empty for level 0.
#include <cstdint>
#include <string>
#include <vector>

class PrmBase;

struct SignalStrengthRow {
    std::wstring name;
    std::uint32_t serial = 0;
    std::vector<std::wstring> cells;  // one per node column; empty for no level
};

struct SignalStrengthGrid {
    std::vector<std::wstring> columns;  // an empty title, "親機", then each repeater's label
    std::wstring widths;                // "80,80" and ",80" per repeater
    std::vector<SignalStrengthRow> rows;
};

SignalStrengthGrid BuildSignalStrengthGrid(const PrmBase& base, const std::wstring& group);

// The cell colours: strong from level 3, weak from level 1, and the no-signal colour for level
// 0, an empty cell and the first column.
enum class SignalShade { kStrong, kWeak, kNone };
inline constexpr int kStrongLevel = 3;
inline constexpr int kWeakLevel = 1;
SignalShade SignalCellShade(int column, const std::wstring& text);
