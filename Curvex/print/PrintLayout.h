#pragma once
// The printed page as plain data: margins, font heights, the graph and information areas, the
// header, the channel table and the footer, all in the printer's device pixels. The printout
// draws these texts and lines and the graph into the fitted rectangle.
#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "text/TextHelpers.h"

namespace curvex {

struct PaperMetrics {
    int hres = 0, vres = 0;        // printable size in pixels
    int hsizeMm = 0, vsizeMm = 0;  // ... in millimetres
    bool landscape = false;
    bool Usable() const { return hres > 0 && vres > 0 && hsizeMm > 0 && vsizeMm > 0; }
};

struct PageMargins {
    int left = 0, right = 0, top = 0, bottom = 0;
};
PageMargins ComputeMargins(const PaperMetrics& m);

struct PrintFontHeights {
    int title = 0, text = 0, letter = 0;
};
PrintFontHeights ComputeFontHeights(const PaperMetrics& m, const PageMargins& margins);

enum class PageFont { Title, Text, Letter };

struct PageText {
    int x = 0, y = 0;
    std::string text;  // CP932
    PageFont font = PageFont::Text;
    std::uint32_t colour = 0;
};

struct PageLine {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::uint32_t colour = 0;
    int width = 1;
};

struct PageInput {
    PaperMetrics paper;
    int textHeight = 0;        // H: the text font's height
    int textCharWidth = 0;     // W: its average character width
    int printTextHeight = 10;  // the letter font's ascent
    int page = 1;
    std::time_t printTime = 0;
    int screenGraphWidth = 0, screenGraphHeight = 0;
    struct Row {
        std::array<std::string, 11> cells;  // the channel list's row, CP932
        std::string name;
        std::uint32_t colour = 0;
    };
    std::vector<Row> rows;  // the slots in use, in slot order
    std::time_t cursorA = 0, cursorB = 0;
    std::time_t dataFrom = 0, dataTo = 0;
    std::time_t calcFrom = 0, calcTo = 0;
};

struct PageLayout {
    PageMargins margins;
    Rect graphArea, infoArea;
    Rect graph;                    // the fitted graph rectangle
    std::uint8_t printLayout = 0;  // FitRectKeepingAspect's mode
    std::vector<PageText> texts;
    std::vector<PageLine> lines;
};

PageLayout LayoutPage(const PageInput& in);

}  // namespace curvex
