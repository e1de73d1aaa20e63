/*
 * Works out what a message dialog shows and where its parts go, using plain numbers and texts
 * instead of a window. The look comes first, because style 4 lengthens the text; that text is then
 * split into lines for measuring, and the measured size goes into PlaceDlgMessage.
 */
#include "app/DlgMessageLayout.h"

#include <algorithm>

#include "TextHelpers.h"
#include "nq/textformat.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

DlgMessageLook DlgMessageLookFor(int style, const std::wstring& text, int code1, int code2) {
    DlgMessageLook look;
    look.text = text;
    look.firstButton = LoadText(2257);  // "OK"
    switch (style) {
        case 0:
            look.centreText = true;
            break;
        case 1:
            look.icon = kMessageIconWarning;
            break;
        case 2:
            look.icon = kMessageIconWarning;
            look.secondButton = LoadText(2051);  // "説明"
            break;
        case 4:
            look.icon = kMessageIconWarning;
            look.secondButton = LoadText(2051);
            // The code line becomes part of look.text, so that text has to be measured, not the
            // one passed in.
            look.text += L"\n" + nq::text::format(LoadText(2122), {code1, code2});
            break;
        case 5:
        case 6:
            look.icon = style == 5 ? kMessageIconQuestion : kMessageIconWarning;
            look.firstButton = LoadText(2424);   // "はい"
            look.secondButton = LoadText(2255);  // "いいえ"
            break;
        default:
            break;
    }
    return look;
}

std::vector<std::wstring> SplitMessageLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nl = text.find(L'\n', start);
        // Passing npos as the length takes the rest of the text. An empty text gives one empty
        // line, and "a\n" gives "a" and an empty one.
        lines.push_back(text.substr(start, nl == std::wstring::npos ? nl : nl - start));
        if (nl == std::wstring::npos) break;
        start = nl + 1;
    }
    return lines;
}

DlgMessagePlacement PlaceDlgMessage(const DlgMessageGeometry& g, int style, int textWidth,
                                    int textHeight) {
    DlgMessagePlacement p;
    const int boxHeight = textHeight + 2;
    // The dialog only grows: a text 40 high in a control 30 high needs a box of 42, so dy is 12; a
    // shorter text gives 0.
    const int dy = std::max(0, boxHeight - g.text.height);
    p.windowHeight = g.windowHeight + dy;
    // The width follows the text both ways: a window of 300 with a text control of 200 becomes 360
    // for a text of 260. The lower limit leaves room for both buttons and three icon margins.
    p.windowWidth = std::max(g.windowWidth + textWidth - g.text.width,
                             std::max(250, g.first.width + g.second.width + 3 * g.icon.x));

    p.text.x = style == 0 ? (p.windowWidth - textWidth) / 2 : g.text.x;
    // A short text is centred in the control's old height: a box of 12 in a control of 30 moves
    // down by 9. A taller one keeps its top edge.
    p.text.y = std::max(g.text.y, g.text.y + (g.text.height - boxHeight) / 2);
    p.text.width = textWidth;
    p.text.height = boxHeight;

    p.first = g.first;
    p.second = g.second;
    p.first.y += dy;
    p.second.y += dy;
    if (g.hasSecond) {
        // Averages the left and right margins: with the first button at 40, the second ending at
        // 220 and a width of 300, x is (40 + 80) / 2 = 60. Moving both by the same 20 keeps the
        // gap between them and leaves 60 on the right as well.
        const int x = (g.first.x + p.windowWidth - g.second.Right()) / 2;
        const int shift = x - g.first.x;
        p.first.x = x;
        p.second.x += shift;
    } else {
        p.first.x = (p.windowWidth - g.first.width) / 2;
    }
    return p;
}
