#pragma once
// The viewer's start-up rules that need no window: the names a second start finds the running
// viewer by, the Japan-time setting, the document type registered with the desktop, the file
// argument and its hand-over, the main frame's placement and the help topics by context id.
#include <functional>
#include <string>
#include <vector>

namespace nq {
class Profile;
}

namespace curvex {

// The main frame's window class: a second start hands its file to the viewer of this class.
inline constexpr const char* kWindowClass = "__Norvaq_Corp_-Curvex-Ver100";
inline constexpr const char* kOpenFileMessage = "__Norvaq_Curvex_Open_DataFile_";
// The registered document type and its extension.
inline constexpr const char* kDocTypeId = "NqCurvex.Document";
inline constexpr const char* kDocExtension = ".kv3";

// "OverseaSettings" / "NotJpnTZone" is 0 (the default): times are read as Japan time.
bool UsesJapanTime(const nq::Profile& profile);
// Every later conversion between time_t and calendar time in this process is in UTC+9
// without daylight saving.
void ApplyJapanTime();

// HKCR\.kv3 -> "NqCurvex.Document"; HKCR\NqCurvex.Document with the title, its icon and the
// open command "<program>" "%1". False when the store cannot be written.
bool RegisterShellFileTypes(const std::string& programPath);
// The open command as registered.
std::string ShellOpenCommand(const std::string& programPath);

// The file given on the command line (argv[1]), with quotes around it removed when a caller
// passed them through; empty without an argument.
std::string CommandLineFile(const std::vector<std::string>& args);

// Hands the file to a running viewer. False when this start must end (the file was handed over),
// true when this start is the viewer: no file, no running viewer, or a path the hand-over cannot
// carry.
bool PassFileToRunningInstance(const std::string& file,
                               const std::function<bool(const std::string&)>& send);

// The smallest frame: a saved size below it is raised to it, and the user cannot go below it.
inline constexpr int kMinFrameWidth = 620;
inline constexpr int kMinFrameHeight = 460;

// The frame's placement, profile section "GraphWindow".
struct FramePlacement {
    int x = 0, y = 0, width = 640, height = 480;
};
// Read and held inside the desktop: a position off the desktop becomes 0, a size below
// 620 x 460 is raised to it.
FramePlacement ReadFramePlacement(const nq::Profile& profile, int desktopWidth, int desktopHeight);
void SaveFramePlacement(nq::Profile& profile, const FramePlacement& p);

// The help file "CurvexAlt.chm" in the program's folder.
std::string HelpFilePath(const std::string& programDir);
// The topic of a framework help context id (0x10000 + command, 0x20000 + resource); 2000 for
// anything the help file has no topic of its own for.
int HelpTopicFor(unsigned contextId);
// The context of a command's help: its framework id, every recent-file entry the first one's.
unsigned HelpContextOfCommand(int command);

// Texts of the start-up and the frame (CP932).
enum class StartText {
    RegisterFailed,  // "Failed!! RegisterWindowMessage-InitInstance()"
    HelpFailed,      // "ヘルプファイル <CurvexAlt.chm> が起動できません。"
};
const std::string& Text(StartText id);

}  // namespace curvex
