#pragma once
// The settings dialog's logic: whether background checks run at the calling program's start,
// the proxy, and the hidden erase of the stored versions. The fields are texts as the user
// typed them; the settings key is "<base>\<language>\Apl\<product key>" (UpdateRegistry.h).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "control/UpdateControlValues.h"
#include "nq/registry.h"

struct UpdateSettingsForm {
    bool startup = false;  // check box 1010
    bool proxy = false;    // check box 1011; the two fields are enabled with it
    std::wstring address;  // field 1012
    std::wstring port;     // field 1013
};

// The stored values (missing ones count as 0 and empty); a port of 0 leaves the field empty.
UpdateSettingsForm LoadUpdateSettings(const UpdateControlValues& values);

// A port field's number: digits only, blanks around them allowed; none otherwise.
std::optional<std::uint32_t> ReadPortField(const std::wstring& text);

// With the proxy on: 0 when the input will do, else the message to show and keep the dialog
// open for (1024 no address, 1025 no port from 1 to 65535).
unsigned ValidateProxyInput(const UpdateSettingsForm& form);

// Where the settings go; each write false when it failed.
class SettingsWriter {
  public:
    virtual ~SettingsWriter() = default;
    virtual bool WriteDword(const char* name, std::uint32_t value) = 0;
    virtual bool WriteString(const char* name, const std::wstring& text) = 0;
};

// The settings key of the store, created when missing.
class StoreSettingsWriter : public SettingsWriter {
  public:
    explicit StoreSettingsWriter(const UpdateControlValues& values) : values_(values) {}
    bool WriteDword(const char* name, std::uint32_t value) override;
    bool WriteString(const char* name, const std::wstring& text) override;

  private:
    const UpdateControlValues& values_;
};

// Writes Startup and Proxy; with the proxy on also ProxyAddr and ProxyPort, with it off an
// empty ProxyAddr only when the field is empty and ProxyPort 0 only when the field holds no
// number (otherwise the stored ones stay). The first write that fails stops the save: its
// message (1017 Startup, 1018 Proxy, 1019 ProxyAddr, 1020 ProxyPort) is returned, and what was
// written before it stays written. Validate first.
std::optional<unsigned> SaveUpdateSettings(const UpdateSettingsForm& form, SettingsWriter& writer);

// Deletes the sub-key `name` of `parent` with all its sub-keys, deepest first: 0, or the error
// (1010 an empty name, 2 no such key, 5 the store refused).
int DeleteRegistryTree(const nq::reg::Key& parent, const std::string& name);

// The erase of the stored versions, group by group ("Apl", then "Firm"): a group whose key does
// not exist is skipped and gives no entry. Erasing "Apl" also removes the Startup and proxy
// settings, which live in the same key.
struct EraseOutcome {
    std::string group;
    int error = 0;  // DeleteRegistryTree's result
};
std::vector<EraseOutcome> EraseUpdateRecords(const UpdateControlValues& values);

// The message of one group's outcome: 1022, or 1023 with the error's text.
std::wstring EraseMessage(const EraseOutcome& outcome);

// Check box 1010: string 505 with the product name, its "&" doubled so that it shows as itself.
std::wstring StartupCheckText(const UpdateControlValues& values);
