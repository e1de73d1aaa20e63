#pragma once
// The settings dialog of a remote unit with its strategy, chosen by the unit's model letter:
// the remote-units page and the tools page open every unit dialog through here.
#include <memory>

#include "DlgRemoteSettings.h"
#include "PrmRemote.h"

// The dialog (variant 2, the remote-unit help) with its strategy set, or empty for a model or
// input module that has no dialog here; callers test for empty.
std::shared_ptr<DlgRemoteSettings> CreateRemoteUnitDialog(const PrmRemote& remote);
