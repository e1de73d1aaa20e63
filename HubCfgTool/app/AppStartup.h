#pragma once
// What the settings utility decides at start-up without a window: its resource library, its
// title (the name its single instance goes by), its registration limits, its data folder and
// the key strings of the settings-file scrambler.
#include <string>

// The registration limits of a base unit, from the string table (a text that is missing or not
// a number gives 0).
struct AppLimits {
    int maxGroups = 0;               // string 1017
    int maxRepeaters = 0;            // string 1020, in all groups
    int maxRemoteUnits = 0;          // string 1018, in all groups
    int maxRepeatersPerGroup = 0;    // string 1021
    int maxRemoteUnitsPerGroup = 0;  // string 1019
};
AppLimits ReadAppLimits();

// The limits read at start-up; every page and dialog asks here. All 0 before SetAppLimits.
const AppLimits& TheAppLimits();
void SetAppLimits(const AppLimits& limits);

// The key strings the backup of a collector's parameter set is enciphered with (15 and 10
// ASCII characters): settings, so that a site can use keys of its own. They are the string values
// "ScrambleKey1" and "ScrambleKey2" of HKLM\SOFTWARE\NORVAQ CORPORATION\HubCfgTool; a value
// that is missing or not of its length and ASCII gives the default below, which every build
// that must read the same backups keeps.
inline constexpr const char* kScrambleKeysKey = "SOFTWARE\\NORVAQ CORPORATION\\HubCfgTool";
inline constexpr const char* kDefaultScrambleKey1 = "NqHubCfg844DCk1";
inline constexpr const char* kDefaultScrambleKey2 = "Kvx844Dc02";
std::string ScrambleKey1();
std::string ScrambleKey2();

// String 57344: the title of the program's windows and the name of its single instance.
std::wstring GetAppTitle();
// String 1024: the company key of the program's profile.
std::wstring GetCompanyKey();

// The running program's full path; empty when it cannot be read.
std::string GetModulePath();
// The part of a path before its last component, without the separator ("/" or "\") before
// it; empty for an empty path, a bare file name, or a name right behind the first character.
std::string GetDirectoryPart(const std::string& path);
// The resource library of the program at programPath: its own file name with the extension
// replaced by ".so" (where the Windows program looks for its ".dll"), in its folder.
std::string ResourceLibraryPathFor(const std::string& programPath);
// Loads it when it is there; from then on every text comes from it. True when loaded.
bool LoadAppResourceLibrary(const std::string& programPath);

// Makes sure the folder exists, creating missing parents level by level; true when it exists
// afterwards. An empty path gives false.
bool CreateFolderTree(const std::string& path);

// The documents folder + "/" + string 1003 + "/" + string 1002, without a trailing separator;
// built on the first call and kept. Empty while the documents folder cannot be found (the next
// call tries again).
std::wstring GetDataFolder();
// GetDataFolder() + "/Settings", where the backups lie; empty when the data folder is.
std::wstring GetSettingsFolder();
// For tests: forget the cached data folder.
void ResetDataFolderCache();

// The language string 1016 names as the Windows run time's locale ("Japanese"): the messages of
// the system's libraries follow it, through the locale Linux names it by (ja_JP.UTF-8) where
// that is installed (nq::language::setMessageLanguage); numbers and times stay in the "C"
// locale. Returns its code ("ja"), empty for a name it does not know (which changes nothing).
std::string ApplyLocaleFromText();
