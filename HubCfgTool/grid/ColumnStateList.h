#pragma once
// A list's column layout as the lists keep it in the profile and in the string table: per column
// its display order, whether it is shown and its width, as a short text such as
// "0 1 80, 1 1 120". -1 in a field leaves that field of the list unchanged when applied.
#include <string>
#include <vector>

struct ColumnState {
    int order = -1;    // index of the column shown at this state's display position
    int width = -1;    // pixels; for a hidden column the width it comes back with
    int visible = -1;  // 0 hidden, else shown
};

class ColumnStateList : public std::vector<ColumnState> {
  public:
    // Replaces the list by one state per comma-separated piece. Each piece is read as three
    // numbers, order, visible and width; anything that is not a digit (a minus sign too) only
    // separates them and a missing number reads as 0, so every piece gives a state, an empty one
    // {0, 0, 0}. A number too long for an int stays at the largest int. Always true.
    bool FromString(const std::wstring& text);
    // "order visible width" per state, joined by commas, never a comma at the end.
    std::wstring ToString() const;
};
