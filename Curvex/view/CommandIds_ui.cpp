/*
 * Translates command numbers to wx menu ids and back, with one table read in both directions for
 * the stock commands and plain offsets for recent files and the view's own block. A number outside
 * these passes through WxIdOf unchanged, but CommandOfWxId answers 0 for it.
 */
#include "view/CommandIds_ui.h"

#include <wx/defs.h>

#include <array>
#include <utility>

#include "view/ViewCommands.h"

using namespace curvex::cmd;

namespace {

// The view's own commands (32771 .. 32845) lie above wx's range too; they move down as a block.
constexpr int kOwnFirst = 32771, kOwnLast = 32845, kOwnBase = 20000;

// The bars' ids, 20100 and 20101, must stay clear of the view's block, which ends at 20074, or the
// reverse lookup would be ambiguous.
const std::array<std::pair<int, int>, 15>& Mapped() {
    static const std::array<std::pair<int, int>, 15> ids = {{
        {kNew, wxID_NEW},
        {kOpen, wxID_OPEN},
        {kSaveAll, wxID_SAVE},
        {kSaveAs, wxID_SAVEAS},
        {kPrintSetup, wxID_PRINT_SETUP},
        {kPrint, wxID_PRINT},
        {kPrintPreview, wxID_PREVIEW},
        {kCopy, wxID_COPY},
        {kAbout, wxID_ABOUT},
        {kExit, wxID_EXIT},
        {kHelpFinder, wxID_HELP_CONTENTS},
        {kContextHelp, wxID_HELP_CONTEXT},
        {kToolBar, kOwnBase + 100},
        {kStatusBar, kOwnBase + 101},
        {kRecentFile1, wxID_FILE1},
    }};
    return ids;
}

}  // namespace

int WxIdOf(int command) {
    if (command > kRecentFile1 && command < kRecentFile1 + 8)
        return wxID_FILE1 + (command - kRecentFile1);
    for (const auto& [cmd, id] : Mapped())
        if (cmd == command) return id;
    // For example, 32845 becomes 20000 + 74 = 20074.
    if (command >= kOwnFirst && command <= kOwnLast) return kOwnBase + (command - kOwnFirst);
    return command;
}

int CommandOfWxId(int wxId) {
    if (wxId >= wxID_FILE1 && wxId < wxID_FILE1 + 8) return kRecentFile1 + (wxId - wxID_FILE1);
    for (const auto& [cmd, id] : Mapped())
        if (id == wxId) return cmd;
    if (wxId >= kOwnBase && wxId <= kOwnBase + (kOwnLast - kOwnFirst))
        return kOwnFirst + (wxId - kOwnBase);
    return 0;
}

wxString MenuLabel(const char* utf8) {
    wxString s = wxString::FromUTF8(utf8);
    // Replace works on the whole string, so an arrow in the caption becomes a word too.
    s.Replace(wxString::FromUTF8("↑"), "Up");
    s.Replace(wxString::FromUTF8("↓"), "Down");
    s.Replace(wxString::FromUTF8("←"), "Left");
    s.Replace(wxString::FromUTF8("→"), "Right");
    return s;
}
