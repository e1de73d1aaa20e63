#pragma once
// The message dialog's choices that need no window: what each style shows (icon, buttons, the
// code line of style 4) and how the dialog grows to fit its text.
#include <string>
#include <vector>

// Icon resources of the message dialog.
inline constexpr int kMessageIconWarning = 1347;
inline constexpr int kMessageIconQuestion = 1345;

struct DlgMessageLook {
    int icon = 0;  // 0: no icon
    std::wstring text;
    std::wstring firstButton;
    std::wstring secondButton;  // empty: the second button is hidden
    bool centreText = false;
};
// What the dialog shows for a style (0 to 6; others as 3): style 4 appends the code line.
DlgMessageLook DlgMessageLookFor(int style, const std::wstring& text, int code1, int code2);

// The text's lines, split at each "\n" (a last empty line included).
std::vector<std::wstring> SplitMessageLines(const std::wstring& text);

struct MsgRect {
    int x = 0, y = 0, width = 0, height = 0;
    int Right() const { return x + width; }
    bool operator==(const MsgRect&) const = default;
};

// The template's layout before sizing: the window's size, and the icon, text and buttons in
// client coordinates.
struct DlgMessageGeometry {
    int windowWidth = 0, windowHeight = 0;
    MsgRect icon, text, first, second;
    bool hasSecond = true;
};

struct DlgMessagePlacement {
    int windowWidth = 0, windowHeight = 0;
    MsgRect text, first, second;
};

// Sizes the dialog for a text whose widest line is textWidth and whose lines are textHeight
// high together: it grows downwards by what the text needs beyond its control, is at least 250
// pixels wide (or wide enough for both buttons), centres the text for style 0 and centres the
// buttons (the pair, or the single one) below it.
DlgMessagePlacement PlaceDlgMessage(const DlgMessageGeometry& g, int style, int textWidth,
                                    int textHeight);
