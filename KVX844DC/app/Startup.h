#pragma once
// The collector manager's start-up rules that need no window: its resource library, the names
// its single instance goes by, its data folders, the background update check and its profile.
#include <string>
#include <vector>

#include "nq/profile.h"

// "Kvx844DcRes.so" in the program's folder.
std::string ResourceLibraryPath(const std::string& programDir);
// Loads it when it is there; from then on every text comes from it.
bool LoadResourceLibrary(const std::string& programDir);

// The single-instance lock (string 2130) and the title of the window a second start raises
// (string 1001), as the texts in force name them.
struct InstanceNames {
    std::string lockName;
    std::string windowTitle;
};
InstanceNames SingleInstanceNames();

// The data folders in the order they are made: the folder above the program's folders, the
// folder of its own files (string 2301) and the default folder of downloaded data (string 2302).
std::vector<std::wstring> DataFolders();
// Makes each one level at a time; a folder that exists, or cannot be made, is passed by.
void CreateDataFolders();

// The update checker in background mode: "NqUpdateTool" beside the program with the single
// argument "1".
struct ProgramLaunch {
    std::string program;
    std::vector<std::string> args;
};
ProgramLaunch UpdaterLaunch(const std::string& programDir);
// Starts it when it is there; a missing updater changes nothing. The child's pid, or -1.
int StartUpdater(const std::string& programDir);

// HKCU\Software\NORVAQ CORPORATION\<string 57344 of the program's own table>: the key the
// framework names after the program's title before any resource library is in force.
inline constexpr const wchar_t* kCompanyKey = L"NORVAQ CORPORATION";
nq::Profile& AppProfile();
