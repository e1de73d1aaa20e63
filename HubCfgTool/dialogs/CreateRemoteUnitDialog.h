#pragma once
// The settings dialog of a remote unit with its strategy, chosen by the unit's model letter:
// the remote-units page and the tools page open every unit dialog through here.
#include <memory>

#include "dialogs/DlgRemoteSettings.h"
#include "params/PrmRemote.h"

// The dialog (variant 2, the remote-unit help) with its strategy set, or empty for a model or
// input module that has no dialog here; callers test for empty.
std::shared_ptr<DlgRemoteSettings> CreateRemoteUnitDialog(const PrmRemote& remote);

// Why a unit that has no dialog here cannot be set up, for the user: "connect the sensor" for a
// KVX-848 family unit that reports no input module (160, or 0 as a KVX848B may), else that the
// unit is not supported, with its serial number.
std::wstring NoRemoteUnitDialogText(const PrmRemote& remote);
