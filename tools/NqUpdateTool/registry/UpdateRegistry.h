#pragma once
// The updater's tree in the settings store, under HKCU "Software\NORVAQ CORPORATION\NqUpdateTool":
//
//     <language>\Apl\<product key>                Startup, Proxy, ProxyAddr, ProxyPort
//     <language>\<Target>\<product key>\<KeyName> Version: the newest version shown, "%d.%d.%d"
//
// Target is "Apl" or "Firm", so the versions of applications lie below the settings' key.
#include <cstdint>
#include <optional>
#include <string>

#include "check/UpdateRecord.h"
#include "control/UpdateControlValues.h"
#include "http/HttpSession.h"
#include "log/UpdateLog.h"
#include "nq/registry.h"

inline constexpr const char* kUpdateToolKey = "Software\\NORVAQ CORPORATION\\NqUpdateTool";

// "<base>\<language>\Apl\<product key>" (store path, "\" between levels).
std::string SettingsKeyPath(const UpdateControlValues& values);

// Proxy, ProxyAddr and ProxyPort from the settings key (created when missing); missing values,
// or a store that cannot be used, count as 0 and empty.
ProxySettings ReadProxySettings(const UpdateControlValues& values);

// The "Startup" value as the set-up finds it.
struct StartupSetting {
    bool keyOpened = true;
    int error = 0;                       // the store's failure when the key did not open
    std::optional<std::uint32_t> value;  // missing: never set
};

// The background start's "Startup" from the settings key (created when missing); keyOpened
// false when the store cannot be used.
StartupSetting ReadStartupSetting(const UpdateControlValues& values);
// Stores the first-run answer; false when it cannot be stored.
bool WriteStartupSetting(const UpdateControlValues& values, std::uint32_t startup);

// "<base>\<language>\<Target>\<product key>\<KeyName>" for a record; none when the record's
// Target could lead out of its group (it holds "\" or is empty): such a record has no stored
// version, as if its key could not be opened.
std::optional<std::string> VersionKeyPath(const UpdateControlValues& values,
                                          const UpdateRecord& record);

// The stored versions of the records a check brings. All of them log what they find (the lines
// name product key, language and Target) and never tell the user anything.
class VersionStore {
  public:
    VersionStore(const UpdateControlValues& values, UpdateLog& log) : values_(values), log_(log) {}

    // 1: the record's version is newer than the stored one; 0: it is not, or the key cannot be
    // opened; 2: nothing is stored; -1: the record's or the stored version cannot be read.
    int CompareStoredVersion(const UpdateRecord& record) const;
    // Stores the record's version when it is newer than the stored one or nothing valid is
    // stored (the version counts as shown).
    void StoreShownVersion(const UpdateRecord& record) const;
    // Stores "1.0.0", so that the next real version is announced again.
    void ResetStoredVersion(const UpdateRecord& record) const;
    // Writes "Version" as "%d.%d.%d"; false (logged) when it cannot be written or does not fit
    // the 15 characters of a stored version.
    bool WriteStoredVersion(const nq::reg::Key& key, int major, int minor, int third) const;

  private:
    std::optional<nq::reg::Key> OpenVersionKey(const UpdateRecord& record) const;
    std::wstring KeyNames(const UpdateRecord& record) const;

    const UpdateControlValues& values_;
    UpdateLog& log_;
};
