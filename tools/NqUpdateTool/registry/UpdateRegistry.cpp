/*
 * Builds the key paths of the settings store and reads and writes the updater's settings and
 * stored versions below them. The settings functions and VersionStore open keys with create, so
 * even a read leaves the key behind when it was missing. Store errors are caught here and become
 * defaults, false or an empty optional. For versions, CompareStoredVersion only reads and logs,
 * while StoreShownVersion and ResetStoredVersion change the value through WriteStoredVersion.
 */
#include "registry/UpdateRegistry.h"

#include "nq/codepage.h"
#include "nq/textformat.h"

namespace {

// What a value read into a buffer of this many bytes of UTF-16 holds at most; a longer one does
// not fit and reads as missing.
std::optional<std::wstring> readText(const nq::reg::Key& key, const char* name,
                                     std::size_t bufferBytes) {
    const auto text = key.getString(name);
    if (!text) return std::nullopt;
    std::wstring wide = nq::codepage::utf8ToWide(*text);
    // Counts two bytes per character and the terminating zero: 512 bytes take 255 characters, 64
    // bytes take 31.
    if ((wide.size() + 1) * 2 > bufferBytes) return std::nullopt;
    return wide;
}

}  // namespace

std::string SettingsKeyPath(const UpdateControlValues& values) {
    return std::string(kUpdateToolKey) + "\\" + nq::codepage::wideToUtf8(values.language) +
           "\\Apl\\" + nq::codepage::wideToUtf8(values.productKey);
}

ProxySettings ReadProxySettings(const UpdateControlValues& values) {
    ProxySettings proxy;
    try {
        const nq::reg::Key key =
            nq::reg::Key::create(nq::reg::Hive::CurrentUser, SettingsKeyPath(values));
        // The values are read one by one, so a store error keeps the fields set before it and
        // leaves the others at their defaults.
        proxy.use = key.getDword("Proxy").value_or(0) != 0;
        proxy.address = readText(key, "ProxyAddr", 512).value_or(L"");
        proxy.port = key.getDword("ProxyPort").value_or(0);
    } catch (const nq::reg::Error&) {
    }
    return proxy;
}

StartupSetting ReadStartupSetting(const UpdateControlValues& values) {
    StartupSetting startup;
    try {
        const nq::reg::Key key =
            nq::reg::Key::create(nq::reg::Hive::CurrentUser, SettingsKeyPath(values));
        // A missing value is no error: keyOpened stays true and value stays empty.
        startup.value = key.getDword("Startup");
    } catch (const nq::reg::Error&) {
        startup.keyOpened = false;
        startup.error = 5;  // as a key without the rights to create it
    }
    return startup;
}

bool WriteStartupSetting(const UpdateControlValues& values, std::uint32_t startup) {
    try {
        nq::reg::Key::create(nq::reg::Hive::CurrentUser, SettingsKeyPath(values))
            .setDword("Startup", startup);
        return true;
    } catch (const nq::reg::Error&) {
        return false;
    }
}

std::optional<std::string> VersionKeyPath(const UpdateControlValues& values,
                                          const UpdateRecord& record) {
    // The Target comes from the server: it names a group, never a path of keys.
    if (record.target.empty() || record.target.find(L'\\') != std::wstring::npos)
        return std::nullopt;
    return std::string(kUpdateToolKey) + "\\" + nq::codepage::wideToUtf8(values.language) + "\\" +
           nq::codepage::wideToUtf8(record.target) + "\\" +
           nq::codepage::wideToUtf8(values.productKey) + "\\" +
           nq::codepage::wideToUtf8(record.keyName);
}

std::optional<nq::reg::Key> VersionStore::OpenVersionKey(const UpdateRecord& record) const {
    const std::optional<std::string> path = VersionKeyPath(values_, record);
    if (!path) return std::nullopt;
    try {
        return nq::reg::Key::create(nq::reg::Hive::CurrentUser, *path);
    } catch (const nq::reg::Error&) {
        return std::nullopt;
    }
}

std::wstring VersionStore::KeyNames(const UpdateRecord& record) const {
    return values_.productKey + L"\\" + values_.language + L"\\" + record.target;
}

int VersionStore::CompareStoredVersion(const UpdateRecord& record) const {
    const std::optional<nq::reg::Key> key = OpenVersionKey(record);
    // A key that cannot be opened gives the same result and log line as a version that is not
    // newer, so a caller cannot tell the two apart.
    if (!key) {
        log_.AddLogLine(nq::text::format(L"No new Version(%s)", {KeyNames(record)}));
        return 0;
    }
    const std::wstring stored = readText(*key, "Version", 64).value_or(L"");
    // The record's version is checked before the stored one, so an unreadable record gives -1 even
    // when nothing is stored.
    const auto received = ReadVersion(record.version);
    if (!received) {
        log_.AddLogLine(nq::text::format(L"Receive Registory Version Error(%s)", {stored}));
        return -1;
    }
    const VersionText known = ScanVersion(stored);
    if (known.count != 3) {
        // A stored text of more than 31 characters also lands here, as readText gives it back as
        // missing.
        if (stored.empty()) {
            log_.AddLogLine(nq::text::format(L"New Regist(%s)", {KeyNames(record)}));
            return 2;
        }
        log_.AddLogLine(nq::text::format(L"Registory Version Error(%s)", {stored}));
        return -1;
    }
    // The numbers are compared in turn, not as text: 1.10.0 is newer than 1.9.5. An equal version
    // is not newer.
    if (*received > known.numbers) {
        log_.AddLogLine(nq::text::format(L"New Version(%s)", {KeyNames(record)}));
        return 1;
    }
    log_.AddLogLine(nq::text::format(L"No new Version(%s)", {KeyNames(record)}));
    return 0;
}

void VersionStore::StoreShownVersion(const UpdateRecord& record) const {
    const std::optional<nq::reg::Key> key = OpenVersionKey(record);
    if (!key) return;
    const auto received = ReadVersion(record.version);
    if (!received) return;
    const VersionText known = ScanVersion(readText(*key, "Version", 64).value_or(L""));
    // A stored text that cannot be read is replaced here, although CompareStoredVersion answers -1
    // for it. A valid one is only ever replaced by a newer version.
    if (known.count != 3 || *received > known.numbers)
        WriteStoredVersion(*key, (*received)[0], (*received)[1], (*received)[2]);
}

void VersionStore::ResetStoredVersion(const UpdateRecord& record) const {
    // Writes without comparing, so this can lower the stored version.
    if (const std::optional<nq::reg::Key> key = OpenVersionKey(record))
        WriteStoredVersion(*key, 1, 0, 0);
}

bool VersionStore::WriteStoredVersion(const nq::reg::Key& key, int major, int minor,
                                      int third) const {
    // 10000.10000.999 makes 15 characters and fits; 10000.10000.1000 makes 16 and does not.
    const std::wstring text = nq::text::format(L"%d.%d.%d", {major, minor, third});
    // A stored version has room for 15 characters; a longer one is refused, not cut.
    if (text.size() <= 15) {
        try {
            nq::reg::Key(key).setString("Version", nq::codepage::wideToUtf8(text));
            return true;
        } catch (const nq::reg::Error&) {
        }
    }
    // Reached by a text that is too long and by a store error alike.
    log_.AddLogLine(nq::text::format(L"Set Registory Version Error(%s)", {text}));
    return false;
}
