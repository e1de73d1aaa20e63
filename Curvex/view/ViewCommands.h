#pragma once
// The viewer's commands: their numbers (which are also the help context ids' low part), menu
// texts with their accelerators, the menus and the context menu they sit in, and when each is
// enabled and checked. The frame builds its menus from these tables and asks CommandStateOf on
// every menu update.
#include <array>
#include <cstdint>
#include <vector>

namespace curvex::cmd {

enum : int {
    kDataList = 32771,
    kColours = 32774,
    kCalcRange = 32776,
    kZoomIn = 32778,
    kZoomOut = 32779,
    kCursorLeft = 32780,
    kCursorRight = 32781,
    kGraphLeft = 32782,
    kGraphRight = 32783,
    kGraphUp = 32784,
    kGraphDown = 32785,
    kDeleteChannels = 32787,
    kChannel1 = 32788,  // .. 32795 for channel 8
    kTextExport = 32804,
    kUndoZoom = 32806,
    kRecordConditions = 32812,
    kSort = 32814,
    kSaveShownRange = 32824,
    kUnitSwitch = 32836,
    kFullScale = 32837,
    kColourView = 32840,
    kPrintDataList = 32841,
    kHome = 32843,
    kEnd = 32844,
    kOversea = 32845,
    kNew = 57600,
    kOpen = 57601,
    kSaveAll = 57603,
    kSaveAs = 57604,
    kPrintSetup = 57606,
    kPrint = 57607,
    kPrintDirect = 57608,  // print without the dialog; no menu entry
    kPrintPreview = 57609,
    kRecentFile1 = 57616,  // .. 57623
    kCopy = 57634,
    kAbout = 57664,
    kExit = 57665,
    kHelpFinder = 57667,
    kContextHelp = 57669,
    kToolBar = 0xE800,    // the bar's own id, also its show/hide command
    kStatusBar = 0xE801,  // 59393
};

}  // namespace curvex::cmd

namespace curvex {

// When a command may be chosen.
enum class Enable {
    Always,
    SlotInUse,  // at least one slot in use
    Zoomed,     // either axis range zoomed
    DataList,   // the data-list window: enabled with a slot in use, checked while visible
    Channel,    // channel on/off: enabled while its slot is in use, checked while shown
    Bar,        // tool bar and status bar: checked while shown
    NotHere,    // a command whose work this viewer does not do yet: always disabled
};

struct ViewCommand {
    int id;
    const char* text;  // UTF-8 menu text, "\t" and the accelerator's name
    Enable rule;
};

// Every command with a menu entry, in no particular order.
const std::vector<ViewCommand>& ViewCommands();
const ViewCommand* FindCommand(int id);

// A menu: its title and its entries (0 a separator, kRecentFile1 the recent-file entries).
struct MenuDef {
    const char* title;
    std::vector<int> items;
};
const std::vector<MenuDef>& MainMenus();
// The graph's context menu (menu 102, its first sub-menu).
const std::vector<int>& ContextMenuItems();
// The tool bar's buttons (0 a gap).
const std::vector<int>& ToolBarItems();

struct ViewState {
    bool anyInUse = false;
    bool zoomed = false;
    bool dataListWindow = false;  // the data-list window exists
    bool dataListVisible = false;
    std::array<bool, 8> inUse{};
    std::array<bool, 8> shown{};
    bool toolBarShown = true;
    bool statusBarShown = true;
};

struct CommandUi {
    bool enabled = false;
    bool checked = false;
    bool operator==(const CommandUi&) const = default;
};
CommandUi CommandStateOf(int id, const ViewState& state);

// The accelerators of the view's commands without a menu text of their own (Home, End).
struct KeyBinding {
    int id;
    int key;  // one of the Key values below
    bool ctrl, shift;
};
enum Key : int { kKeyHome = 1, kKeyEnd, kKeyLeft, kKeyRight, kKeyUp, kKeyDown };
const std::vector<KeyBinding>& ExtraKeys();
// The view command bound to an arrow key, Home or End with these modifiers (its menu text's
// accelerator or one of ExtraKeys), 0 when none is. The view's child controls would take these
// keys for their own caret, so the view runs them itself wherever its focus is.
int CommandOfNavigationKey(int key, bool ctrl, bool shift);

}  // namespace curvex
