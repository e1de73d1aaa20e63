/*
 * Computes the printed page as rectangles, texts and lines in page pixels and draws nothing
 * itself. LayoutPage takes the margins off the paper, reserves the channel table and footer at the
 * bottom and gives the graph what is left above. It then moves a position through header, table
 * and footer, adding each text where it stands. The text sizes it uses come in with its input.
 */
#include "print/PrintLayout.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "text/CurvexText.h"

namespace curvex {

// Turns millimetres into pixels: 25 mm on 2100 pixels over 210 mm are 250. Landscape margins are
// two thirds of the portrait ones. Multiplying first keeps the fraction: 2970 * 50 / 3 / 297 is
// 166, where 50 / 3 taken alone would give 160.
PageMargins ComputeMargins(const PaperMetrics& m) {
    if (!m.Usable()) return {};
    if (!m.landscape)
        return {m.hres * 25 / m.hsizeMm, m.hres * 15 / m.hsizeMm, m.vres * 25 / m.vsizeMm,
                m.vres * 10 / m.vsizeMm};
    return {m.hres * 50 / 3 / m.hsizeMm, m.hres * 10 / m.hsizeMm, m.vres * 50 / 3 / m.vsizeMm,
            m.vres * 20 / 3 / m.vsizeMm};
}

PrintFontHeights ComputeFontHeights(const PaperMetrics& m, const PageMargins& g) {
    const int pw = m.hres - g.left - g.right;
    const int ph = m.vres - g.top - g.bottom;
    // Portrait with 1700 pixels between the margins gives heights of 24, 32 and 28.
    const int base = m.landscape ? ph : pw;
    return {base / 70, base / 52, m.landscape ? pw / 90 : pw / 60};
}

namespace {

std::string Date(std::time_t t) {
    std::string s;
    FormatDateYmd(t, '/', s);
    return s;
}

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[256];
    // Text beyond 255 bytes is cut off; a formatting error gives an empty string.
    const int n = std::snprintf(text, sizeof text, format, args...);
    return n < 0 ? std::string() : std::string(text);
}

}  // namespace

PageLayout LayoutPage(const PageInput& in) {
    PageLayout out;
    const PaperMetrics& m = in.paper;
    out.margins = ComputeMargins(m);
    const PageMargins& g = out.margins;
    const int H = in.textHeight, W = in.textCharWidth, gap = H / 10;
    // Room for the rows and six more lines: H 30 and eight rows give 33 * 14 + 100 = 562 pixels.
    // The space between graph and table is taken out of this height, not added to it.
    const int infoHeight = (H + gap) * (static_cast<int>(in.rows.size()) + 6) + 100;
    out.graphArea = {g.left, g.top, m.hres - g.right, m.vres - g.bottom - infoHeight};
    out.infoArea = {g.left, out.graphArea.bottom + 2 * H + in.printTextHeight, m.hres - g.right,
                    m.vres - g.bottom};

    // Header: the title (with the page on later pages) and the print time at the right.
    static const std::string title = Sjis("カーヴェクス");
    // Numbering starts on the second page, which is marked Page:1.
    out.texts.push_back({out.graphArea.left + 5, out.graphArea.top - H - 5,
                         in.page <= 1 ? title : Format("%s  Page:%d", title.c_str(), in.page - 1)});
    const std::string printed = Date(in.printTime);
    out.texts.push_back({out.graphArea.right - static_cast<int>(printed.size()) * W - 5,
                         out.graphArea.top - H - 5, printed});

    // The graph keeps the screen's proportions.
    FitResult fit;
    // If no fit is found, the graph rectangle and the print layout keep their defaults.
    if (FitRectKeepingAspect(out.graphArea, in.screenGraphWidth, in.screenGraphHeight, true, fit)) {
        out.graph = {fit.x, fit.y, fit.x + fit.width + 1, fit.y + fit.height};
        out.printLayout = fit.mode;
    }

    // The channel table.
    const int wider = m.landscape ? 5 : 0;
    // Steps between columns in character widths, each applied before its column is written. In
    // portrait the Intvl. heading stands 1 + 2 + 5 + 33 = 41 widths in, its cells 1.5 + 1 + 5 + 34
    // = 41.5. Landscape widens every step but the first by 5.
    static constexpr int kHeadAdvance[11] = {2, 5, 33, 8, 8, 7, 7, 7, 7, 7, 6};
    static constexpr int kRowAdvance[11] = {1, 5, 34, 7, 8, 7, 7, 6, 7, 7, 8};
    auto advance = [&](const int* table, int i) { return (table[i] + (i > 0 ? wider : 0)) * W; };
    static constexpr const char* kHeadings[11] = {"ch",    "Name",  "Intvl.", "Sample",
                                                  "Cur.A", "Cur.B", "A<->B",  "Max.",
                                                  "Min.",  "Avg.",  "Unit"};
    const Rect& info = out.infoArea;
    int y = info.top + 5;
    int x = info.left + 5 + W;
    out.texts.push_back({x, y, kHeadings[0]});
    x += advance(kHeadAdvance, 0) + advance(kHeadAdvance, 1);
    out.texts.push_back({x, y, kHeadings[1]});
    for (int i = 2; i < 11; ++i) {
        x += advance(kHeadAdvance, i);
        out.texts.push_back({x, y, kHeadings[i]});
    }
    y += 10;
    for (const PageInput::Row& row : in.rows) {
        y += H + gap;
        x = info.left + 5 + static_cast<int>(1.5 * W);
        out.texts.push_back({x, y, row.cells[0]});
        x += advance(kRowAdvance, 0);
        out.lines.push_back({x, y + H / 2, x + 4 * W, y + H / 2, row.colour, 2});
        x += advance(kRowAdvance, 1);
        // At one width per byte, 32 bytes end 1.5 widths before the next column in portrait.
        out.texts.push_back({x + W / 2, y, CutToBytes(row.name, 32)});
        for (int c = 2; c <= 10; ++c) {
            x += advance(kRowAdvance, c);
            out.texts.push_back({x, y, row.cells[c]});
        }
    }

    // The footer's two columns.
    const int leftX = info.left + 4 * W + 5;
    // Both footer columns are placed upwards from the bottom edge, three lines here and two at the
    // right, whose first line lies about level with the second one here.
    int ly = info.bottom - static_cast<int>(3.5 * (H + 5));
    out.texts.push_back({leftX, ly, Format("Cur.A Date : %s", Date(in.cursorA).c_str())});
    ly += H + gap;
    out.texts.push_back({leftX, ly, Format("Cur.B Date : %s", Date(in.cursorB).c_str())});
    ly += H + gap;
    std::string diff;
    // The absolute value makes the order of the two cursors irrelevant.
    FormatElapsed(std::fabs(static_cast<double>(in.cursorB) - static_cast<double>(in.cursorA)),
                  diff, 2);
    out.texts.push_back({leftX, ly, Format("diff. A-B  : %s", diff.c_str())});
    const int rightX = info.left + (m.landscape ? 100 : 50) * W + 5;
    int ry = info.bottom - static_cast<int>(2.5 * (H + 5));
    out.texts.push_back(
        {rightX, ry,
         Format("Data Range %s-%s", Date(in.dataFrom).c_str(), Date(in.dataTo).c_str())});
    ry += H + gap;
    out.texts.push_back(
        {rightX, ry,
         Format("Calc.Range %s-%s", Date(in.calcFrom).c_str(), Date(in.calcTo).c_str())});
    return out;
}

}  // namespace curvex
