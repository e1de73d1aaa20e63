/*
 * Turns numbered texts, the program's path and registry values into the limits, folders, language
 * and key strings used from start-up on. The limits and the data folder are kept in function-local
 * statics, while the other values are worked out anew on each call. ReadAppLimits only returns
 * what it read, so SetAppLimits has to store it before TheAppLimits gives anything but zeros.
 * LoadAppResourceLibrary belongs before the first use of a text, since a data folder built from
 * earlier texts stays cached until ResetDataFolderCache.
 */
#include "app/AppStartup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cwchar>
#include <mutex>

#include "nq/codepage.h"
#include "nq/language.h"
#include "nq/log.h"
#include "nq/paths.h"
#include "nq/registry.h"
#include "nq/resources.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

// As the C run time's wide-text-to-int: leading blanks, a sign, digits; anything else ends it.
int TextToInt(const std::wstring& text) {
    // Reading stops at the first character that does not fit: "12 units" gives 12, and an empty
    // text or "abc" gives 0.
    return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10));
}

// Built on first use, so it does not depend on the order in which static objects are initialised.
// A reference taken through TheAppLimits shows every later SetAppLimits.
AppLimits& limits() {
    static AppLimits l;
    return l;
}

// The mutex guards path; an empty path means "not built yet".
struct DataFolderCache {
    std::mutex mutex;
    std::wstring path;
};
DataFolderCache& dataFolderCache() {
    static DataFolderCache c;
    return c;
}

bool IsDirectory(const std::string& path) {
    // stat follows symbolic links, so a link to a folder counts as one. A failing stat, for
    // instance for lack of permission, counts as "no folder".
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

AppLimits ReadAppLimits() {
    AppLimits l;
    l.maxGroups = TextToInt(LoadText(1017));
    l.maxRepeaters = TextToInt(LoadText(1020));
    l.maxRemoteUnits = TextToInt(LoadText(1018));
    l.maxRepeatersPerGroup = TextToInt(LoadText(1021));
    l.maxRemoteUnitsPerGroup = TextToInt(LoadText(1019));
    return l;
}

const AppLimits& TheAppLimits() {
    return limits();
}
void SetAppLimits(const AppLimits& l) {
    limits() = l;
}

std::wstring GetAppTitle() {
    return LoadText(57344);
}
std::wstring GetCompanyKey() {
    return LoadText(1024);
}

std::string GetModulePath() {
    try {
        // A failure becomes an empty path, which LoadAppResourceLibrary answers with false.
        return nq::paths::programPath();
    } catch (...) {
        return {};
    }
}

std::string GetDirectoryPart(const std::string& path) {
    const std::size_t sep = path.find_last_of("/\\");
    // "/opt/tool" gives "/opt", but "/tool" gives an empty text, which ends the recursion of
    // CreateFolderTree at the root.
    if (sep == std::string::npos || sep == 0) return {};
    return path.substr(0, sep);
}

std::string ResourceLibraryPathFor(const std::string& programPath) {
    const std::size_t sep = programPath.find_last_of("/\\");
    std::string name = sep == std::string::npos ? programPath : programPath.substr(sep + 1);
    const std::size_t dot = name.find_last_of('.');
    // Only the last extension goes, so "tool.v2.exe" becomes "tool.v2"; a name whose only dot is
    // its first character stays whole.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    // GetDirectoryPart would not do here: a bare file name needs ".", and a program in the root
    // needs an empty folder, so that "/tool" gives "/tool.so".
    const std::string dir =
        sep == std::string::npos ? std::string(".") : programPath.substr(0, sep);
    return dir + "/" + name + ".so";
}

bool LoadAppResourceLibrary(const std::string& programPath) {
    if (programPath.empty()) return false;
    const std::string path = ResourceLibraryPathFor(programPath);
    if (::access(path.c_str(), F_OK) != 0) return false;
    return nq::resources::loadResourceLibrary(path);
}

bool CreateFolderTree(const std::string& given) {
    if (given.empty()) return false;
    std::string path = given;
    // With a trailing separator left on, GetDirectoryPart would return this same folder instead of
    // its parent. The length test keeps "/" itself.
    if (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    if (IsDirectory(path)) return true;
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    // Another process may have made it in the meantime.
    if (errno == EEXIST) return IsDirectory(path);
    // Only ENOENT, a missing parent, can be cured by going up a level; other errors, such as a
    // denied permission, end the attempt.
    if (errno != ENOENT) return false;
    // With only "/a" present, "/a/b/c" fails first, the nested call makes "/a/b", and the mkdir
    // below then makes "/a/b/c".
    const std::string parent = GetDirectoryPart(path);
    if (parent.empty() || !CreateFolderTree(parent)) return false;
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(path));
}

std::wstring GetDataFolder() {
    DataFolderCache& c = dataFolderCache();
    // Held while the path is built, so that simultaneous first calls build it once and
    // ResetDataFolderCache cannot clear it halfway.
    std::lock_guard lock(c.mutex);
    if (c.path.empty()) {
        std::string docs;
        try {
            docs = nq::paths::documentsDir();
        } catch (...) {
            docs.clear();
        }
        if (!docs.empty())
            c.path = nq::codepage::utf8ToWide(docs) + L"/" + LoadText(1003) + L"/" + LoadText(1002);
    }
    return c.path;
}

std::wstring GetSettingsFolder() {
    const std::wstring data = GetDataFolder();
    // Without this test an empty data folder would turn into "/Settings" in the root.
    return data.empty() ? std::wstring() : data + L"/Settings";
}

void ResetDataFolderCache() {
    DataFolderCache& c = dataFolderCache();
    std::lock_guard lock(c.mutex);
    c.path.clear();
}

std::string ApplyLocaleFromText() {
    const std::string name = nq::codepage::wideToUtf8(LoadText(1016));
    const std::string language = nq::language::codeOfLocaleName(name);
    if (language.empty()) {
        nq::log::write(nq::log::Level::Info, "HubCfgTool", "locale text \"%s\" names no language",
                       name.c_str());
        return {};
    }
    const std::string wanted = nq::language::posixLocaleOf(language);
    // A different return value is only logged; the language code is still returned to the caller.
    if (nq::language::setMessageLanguage(language) != wanted)
        nq::log::write(nq::log::Level::Info, "HubCfgTool",
                       "no %s locale installed: the messages of the system's libraries come in "
                       "%s through LANGUAGE alone",
                       wanted.c_str(), language.c_str());
    return language;
}

namespace {

// Takes the registry value only if it has exactly the given length and is printable ASCII
// throughout; otherwise the fallback is returned.
std::string ScrambleKeySetting(const char* name, std::size_t length, const char* fallback) {
    try {
        if (auto key = nq::reg::Key::open(nq::reg::Hive::LocalMachine, kScrambleKeysKey)) {
            if (auto v = key->getString(name); v && v->size() == length) {
                bool ascii = true;
                // Accepts 0x20 to 0x7E. Bytes of a multi-byte UTF-8 character are 0x80 or higher
                // and rule the value out.
                for (unsigned char c : *v) ascii = ascii && c >= 0x20 && c < 0x7F;
                if (ascii) return *v;
            }
        }
    } catch (const nq::reg::Error&) {
        // An unreadable store leaves the default, as a missing value does.
    }
    return fallback;
}

}  // namespace

std::string ScrambleKey1() {
    // The length passed is that of the default, so a key set in the registry never changes the
    // key's length.
    return ScrambleKeySetting("ScrambleKey1", 15, kDefaultScrambleKey1);
}
std::string ScrambleKey2() {
    return ScrambleKeySetting("ScrambleKey2", 10, kDefaultScrambleKey2);
}
