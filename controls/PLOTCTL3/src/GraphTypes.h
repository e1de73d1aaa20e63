#pragma once
// The graph control's records and what a paint draws, without any window: the channel record as
// the host fills it through the dispatch interface, and the list of drawing steps that the
// window replays on its device context.
#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

namespace plotctl {

inline constexpr int kChannels = 8;
inline constexpr double kNotSet = -DBL_MAX;  // a range limit not set; a missing sample

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Rect&) const = default;
};

struct GraphChannel {
    std::uint8_t exists = 0;
    std::uint8_t intervalMode = 0;  // 0: recIntvl in seconds, else milliseconds
    std::int32_t recIntvl = 0;
    std::int32_t recStart = 0;
    std::int16_t recStartMs = 0;
    std::int32_t dataCount = 0;
    std::int32_t viewStartSec = 0;
    std::int16_t viewStartMs = 0;
    std::int32_t viewEndSec = 0;
    std::int16_t viewEndMs = 0;
    std::vector<std::int16_t> raw;
    std::vector<double> values;
    std::vector<double> times;  // seconds since 1970
    double upper = 0, upperBase = 0, lower = 0, lowerBase = 0, span = 0, spanBase = 0;
    double offsetY = 0, offsetX = 0;
    Rect plotRect;
    std::int32_t xpos1 = 0, ypos1 = 0, xpos2 = 0, ypos2 = 0;
    double gridStepY = 0;
    double aLineX = 0, bLineX = 0;
    std::int32_t aLineIndex = 0, bLineIndex = 0;
    std::int16_t displayFlag = 0, labelFlag = 0, openMethod = 0, gridFlag = 0;
    std::int32_t penStyle = 0;
    std::uint32_t penColor = 0;
    std::int32_t penWidth = 0;
    std::uint32_t gridColor = 0, cursorColor = 0, backColor = 0, labelColor = 0;
    std::int32_t labelHeight = 0;
    double firstGridX = 0, firstGridTime = 0, firstGridTimeMs = 0;
    std::int32_t gridStepPx = 0;
    double intervalMs = 0;
    double ydist = 0;  // kept, never drawn with

    // The samples a paint may read: never more than the arrays hold, whatever dataCount says.
    std::size_t drawableCount() const;
    double intervalSeconds() const { return intervalMs / 1000.0; }
};

// One drawing step. Colours are COLORREF (0x00bbggrr).
struct Step {
    enum class Kind {
        Fill,       // rect filled with brush, no outline
        Rectangle,  // rect outlined with pen (width penWidth) and filled with brush unless hollow
        Line,       // x1,y1 to x2,y2 with pen
        Xor,        // a line (x1..y2) or, with hollowBrush, a rectangle in XOR with pen
        Text,       // text (CP932) in rect, single line, centred, font of height fontHeight
        Bitmap,     // bitmap id at x1,y1
    };
    Kind kind = Kind::Line;
    Rect rect;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::uint32_t pen = 0;
    int penWidth = 1;
    int penStyle = 0;  // GDI pen style: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none
    std::uint32_t brush = 0xFFFFFF;
    bool hollowBrush = false;
    std::string text;
    int fontHeight = 0;
    int bitmap = 0;
};
using Drawing = std::vector<Step>;

// The control's bitmaps by resource id.
namespace bitmaps {
inline constexpr int kMarkerA = 202, kMarkerB = 201, kUp = 227, kDown = 226;
inline constexpr int kButton[kChannels] = {215, 216, 220, 225, 222, 223, 224, 221};
inline constexpr int kButtonPressed[kChannels] = {234, 235, 236, 237, 238, 239, 240, 241};
}  // namespace bitmaps

}  // namespace plotctl
