#pragma once
// The texts of the remote-unit list: one row per registered unit with its 17 columns, and the
// list's column headings.
#include <array>
#include <string>

#include "params/PrmRemote.h"

inline constexpr int kRemoteUnitColumns = 17;

// 機種, シリアル番号, グループ名, 子機番号, 子機名, 周波数チャンネル, 記録間隔, then the
// upper and lower limits of channels 1 to 4 and the upper limits of channels 5 and 6.
std::array<std::wstring, kRemoteUnitColumns> RemoteUnitColumnHeadings();

// Model, serial, group, unit numbers ("5, 6" for a unit on two numbers), name, channel,
// interval, and while alarms are on each enabled limit with its unit.
std::array<std::wstring, kRemoteUnitColumns> RemoteUnitRowTexts(const PrmRemote& unit);
