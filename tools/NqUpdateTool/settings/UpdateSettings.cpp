/*
 * Holds the rules of the settings dialog apart from its window: loading the form, checking the
 * proxy input, saving, and erasing the product's keys. ValidateProxyInput and SaveUpdateSettings
 * return message numbers for LoadResText, with 0 or an empty optional for success. Saving goes
 * through the SettingsWriter interface, and StoreSettingsWriter is the one that writes to the
 * store. Erasing collects an outcome for each group, which EraseMessage turns into text.
 */
#include "settings/UpdateSettings.h"

#include <cerrno>
#include <cstring>
#include <cwctype>

#include "nq/codepage.h"
#include "nq/textformat.h"
#include "registry/UpdateRegistry.h"
#include "text/LoadResText.h"

namespace {

constexpr int kErrorNotFound = 2;
constexpr int kErrorAccess = 5;
constexpr int kErrorBadKey = 1010;

std::wstring ErrorText(int error) {
    switch (error) {
        case kErrorNotFound:
            return nq::codepage::utf8ToWide(std::strerror(ENOENT));
        case kErrorAccess:
            return nq::codepage::utf8ToWide(std::strerror(EACCES));
        case kErrorBadKey:
            return nq::codepage::utf8ToWide(std::strerror(EINVAL));
        default:
            return std::to_wstring(error);
    }
}

}  // namespace

UpdateSettingsForm LoadUpdateSettings(const UpdateControlValues& values) {
    UpdateSettingsForm form;
    const ProxySettings proxy = ReadProxySettings(values);
    try {
        // ReadProxySettings above creates the key when it is missing, so a plain open is enough
        // here.
        if (const auto key =
                nq::reg::Key::open(nq::reg::Hive::CurrentUser, SettingsKeyPath(values)))
            form.startup = key->getDword("Startup").value_or(0) != 0;
    } catch (const nq::reg::Error&) {
    }
    form.proxy = proxy.use;
    form.address = proxy.address;
    // Port 0 is shown as an empty field; SaveUpdateSettings turns the empty field back into 0.
    if (proxy.port != 0) form.port = std::to_wstring(proxy.port);
    return form;
}

std::optional<std::uint32_t> ReadPortField(const std::wstring& text) {
    std::size_t at = 0;
    while (at < text.size() && std::iswspace(text[at])) ++at;
    const std::size_t first = at;
    std::uint64_t v = 0;
    while (at < text.size() && text[at] >= L'0' && text[at] <= L'9') {
        v = v * 10 + static_cast<unsigned>(text[at++] - L'0');
        // Checked after each digit, so the 64-bit value cannot overflow: 4294967295 passes,
        // 4294967296 is refused.
        if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    if (at == first) return std::nullopt;
    while (at < text.size() && std::iswspace(text[at])) ++at;
    // Spaces around the number are allowed, anything else is not: " 8080 " gives 8080, "80a" gives
    // none.
    if (at != text.size()) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

unsigned ValidateProxyInput(const UpdateSettingsForm& form) {
    if (!form.proxy) return 0;
    if (form.address.empty()) return 1024;
    const std::optional<std::uint32_t> port = ReadPortField(form.port);
    // ReadPortField takes any 32-bit number, so 0 and 70000 are turned down only here.
    if (!port || *port < 1 || *port > 65535) return 1025;
    return 0;
}

bool StoreSettingsWriter::WriteDword(const char* name, std::uint32_t value) {
    try {
        nq::reg::Key::create(nq::reg::Hive::CurrentUser, SettingsKeyPath(values_))
            .setDword(name, value);
        return true;
    } catch (const nq::reg::Error&) {
        return false;
    }
}

bool StoreSettingsWriter::WriteString(const char* name, const std::wstring& text) {
    try {
        nq::reg::Key::create(nq::reg::Hive::CurrentUser, SettingsKeyPath(values_))
            .setString(name, nq::codepage::wideToUtf8(text));
        return true;
    } catch (const nq::reg::Error&) {
        return false;
    }
}

std::optional<unsigned> SaveUpdateSettings(const UpdateSettingsForm& form, SettingsWriter& writer) {
    // The values are written one at a time and the first failure ends the save; those written
    // before it stay.
    if (!writer.WriteDword("Startup", form.startup ? 1 : 0)) return 1017;
    if (!writer.WriteDword("Proxy", form.proxy ? 1 : 0)) return 1018;
    const std::optional<std::uint32_t> port = ReadPortField(form.port);
    if (form.proxy) {
        if (!writer.WriteString("ProxyAddr", form.address)) return 1019;
        if (!writer.WriteDword("ProxyPort", port.value_or(0))) return 1020;
        return std::nullopt;
    }
    // With the proxy off, an address still in the field is not written and the stored one stays;
    // only an emptied field clears it. The port follows the same rule.
    if (form.address.empty() && !writer.WriteString("ProxyAddr", L"")) return 1019;
    if (!port && !writer.WriteDword("ProxyPort", 0)) return 1020;
    return std::nullopt;
}

int DeleteRegistryTree(const nq::reg::Key& parent, const std::string& name) {
    // An empty name is refused before any key is opened.
    if (name.empty()) return kErrorBadKey;
    try {
        const std::optional<nq::reg::Key> key = parent.openSubkey(name);
        if (!key) return kErrorNotFound;
        for (;;) {
            // The list is read afresh each round because the last round removed its first entry. A
            // child that fails ends the loop with its error, and the siblings already removed stay
            // removed.
            const std::vector<std::string> children = key->subkeys();
            if (children.empty()) break;
            if (const int rc = DeleteRegistryTree(*key, children.front())) return rc;
        }
        return nq::reg::Key::removeTree(parent.hive(), parent.path() + "\\" + name)
                   ? 0
                   : kErrorNotFound;
    } catch (const nq::reg::Error&) {
        return kErrorAccess;
    }
}

std::vector<EraseOutcome> EraseUpdateRecords(const UpdateControlValues& values) {
    std::vector<EraseOutcome> outcomes;
    const std::string product = nq::codepage::wideToUtf8(values.productKey);
    for (const char* group : {"Apl", "Firm"}) {
        // The product's key under "Apl" is also the settings key, so Startup and the proxy values
        // go with the versions.
        const std::string path = std::string(kUpdateToolKey) + "\\" +
                                 nq::codepage::wideToUtf8(values.language) + "\\" + group;
        std::optional<nq::reg::Key> key;
        try {
            key = nq::reg::Key::open(nq::reg::Hive::CurrentUser, path);
        } catch (const nq::reg::Error&) {
        }
        // A group that is missing or cannot be opened adds no outcome; a group without the
        // product's key adds error 2.
        if (!key) continue;
        outcomes.push_back({group, DeleteRegistryTree(*key, product)});
    }
    return outcomes;
}

std::wstring EraseMessage(const EraseOutcome& outcome) {
    if (outcome.error == 0) return LoadResText(1022);
    return nq::text::format(LoadResText(1023), {ErrorText(outcome.error)});
}

std::wstring StartupCheckText(const UpdateControlValues& values) {
    std::wstring name;
    for (wchar_t c : values.productName) {
        name += c;
        // A single & in a control's label marks the shortcut letter, so it is doubled: "A&B"
        // becomes "A&&B" and shows as "A&B".
        if (c == L'&') name += L'&';
    }
    return nq::text::format(LoadResText(505), {name});
}
