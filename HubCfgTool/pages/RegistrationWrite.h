#pragma once
// How the pages judge a registration write (WSETF) and its read-back (RSETF): a read-back that
// arrived is stored into the sheet's parameter set and backed up whatever the write did, since
// it is what the collector now holds; then a failed write, else a failed read-back, is shown.
// A failed backup is reported by the backup itself and is no failure of the change.
#include <memory>
#include <string>

#include "CmdSETF.h"

class PrmBase;

bool JudgeRegistrationWrite(const std::wstring& caption, const std::shared_ptr<PrmBase>& base,
                            const std::shared_ptr<CmdWSETF>& write,
                            const std::shared_ptr<CmdRSETF>& read);
