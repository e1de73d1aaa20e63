#pragma once
// What the data-set property dialog lists of a data set: per logger family a fixed list of
// items (by the string id of their title) and the value text of each item, made from the data
// set's record. Titles and texts are loaded by string id each time, so a resource library
// translates them.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "list/DataSetRow.h"

// The ten lists. Every list starts with the same six items (model, group, remote unit,
// interval, recording mode, start method).
enum class PropertyList {
    OneChannel,
    TwoChannels,
    Pulse,
    Analogue,
    IlluminanceUv,
    Channels3And4,
    FourChannels,
    Co2Channel,
    Channels2And3,
    ThreeChannels,
};

// The item ids of a list, in order; built once, never changed.
std::span<const int> PropertyItemTable(PropertyList list);
// The list of a data set by its model code (for 1127 its channel types, for 1152 its part);
// none for a model without one.
std::optional<PropertyList> PropertyListFor(const DataSetRow& row);

// The value text of an item; empty for an id without one.
std::wstring FormatPropertyValue(const DataSetRow& row, int itemId);
// Limit texts: channels 1 to 4, and 5 and 6 for the integrated illuminance and UV limits
// (upper only). Empty when the channel's limits are not set.
std::wstring FormatUpperLimit(const DataSetRow& row, int channel);
std::wstring FormatLowerLimit(const DataSetRow& row, int channel);
// Item 1012 ("記録データ数") and item 1043 ("警報監視対象").
std::wstring RecordCountText(const DataSetRow& row);
std::wstring AlarmTargetText(const DataSetRow& row);

struct PropertyItem {
    int id = 0;
    std::wstring title;
    std::wstring value;
};
// The rows the dialog shows for a data set: empty for a model without a list.
std::vector<PropertyItem> FillPropertyItems(const DataSetRow& row);
