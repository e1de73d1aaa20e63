/*
 * Reduces a registration write and its read-back to one result for the caller, and keeps the
 * parameter set in step with the device before any error is shown.
 */
#include "RegistrationWrite.h"

#include "MessageHelpers.h"
#include "PrmBase.h"
#include "SettingsBackup.h"

namespace {

constexpr int kJudgementDone = 20000;

}  // namespace

bool JudgeRegistrationWrite(const std::wstring& caption, const std::shared_ptr<PrmBase>& base,
                            const std::shared_ptr<CmdWSETF>& write,
                            const std::shared_ptr<CmdRSETF>& read) {
    // True means that no error was shown; without both commands nothing is judged or stored.
    if (!write || !read) return true;
    if (CmdJudgement(*read) == kJudgementDone && base) {
        base->SetCommand(read);
        // A failed backup is reported; the collector holds the change all the same.
        SaveSettingsFile(*base, caption);
    }
    if (CmdJudgement(*write) != kJudgementDone) {
        ShowCommError(caption, write);
        return false;
    }
    if (CmdJudgement(*read) != kJudgementDone) {
        ShowCommError(caption, read);
        return false;
    }
    return true;
}
