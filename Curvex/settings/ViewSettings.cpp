/*
 * Moves the view's display settings between plain structs and integers in the profile. Each reader
 * supplies a default for every key, so a profile lacking some entries still gives complete
 * settings. Pen widths and the text format are range-checked on reading, while the writers store
 * what they are given. Colours, list switches and the text format go both ways, and pen widths and
 * scale limits are only read here.
 */
#include "settings/ViewSettings.h"

#include <cstdio>
#include <string>

#include "graph/ChannelInfo.h"
#include "nq/profile.h"

namespace curvex {
namespace {

constexpr const wchar_t* kColour = L"Color";
constexpr const wchar_t* kSetup = L"Setup";
constexpr const wchar_t* kScale = L"scale_section";
constexpr const wchar_t* kColumn = L"Column";

// Callers pass one-based numbers, so array index 0 with "ch%02d" gives "ch01" and index 7 gives
// "ch08".
std::wstring Numbered(const wchar_t* format, int n) {
    wchar_t name[32];
    std::swprintf(name, 32, format, n);
    return name;
}

std::uint32_t ReadColour(const nq::Profile& p, const wchar_t* key, std::uint32_t def) {
    return static_cast<std::uint32_t>(p.getInt(kColour, key, static_cast<int>(def)));
}

// A pen width the profile holds out of the dialog's range falls back to the default.
unsigned ReadWidth(const nq::Profile& p, const wchar_t* key, unsigned def, int max) {
    // The test runs on the signed value, so a negative entry cannot turn into a huge width in the
    // cast. With max 10, a stored 0 or 11 gives def and 10 is kept.
    const int v = p.getInt(kSetup, key, static_cast<int>(def));
    return v >= 1 && v <= max ? static_cast<unsigned>(v) : def;
}

}  // namespace

ViewSettings ReadViewSettings(const nq::Profile& p) {
    ViewSettings s;
    ViewColours& c = s.colours;
    c.background = ReadColour(p, L"graph", c.background);
    c.grid = ReadColour(p, L"mline", c.grid);
    c.zoomBox = ReadColour(p, L"BoxCursor", c.zoomBox);
    c.cursor = ReadColour(p, L"ABcursor", c.cursor);
    c.cursorSecond = ReadColour(p, L"ABcursolNo", c.cursorSecond);
    for (int i = 0; i < 8; ++i)
        c.channels[i] = ReadColour(p, Numbered(L"ch%02d", i + 1).c_str(), c.channels[i]);
    // These defaults repeat those of PenWidths, so a change to one has to be made in both.
    s.pens.curveScreen = ReadWidth(p, L"graphPenWidth", 1, 10);
    s.pens.gridScreen = ReadWidth(p, L"memPenWidth", 1, 10);
    s.pens.curvePaper = ReadWidth(p, L"graphPenWidthP", 3, 100);
    s.pens.gridPaper = ReadWidth(p, L"memPenWidthP", 3, 100);
    // Only a stored 1 fixes the scale. The limits are read whatever the mode says.
    s.scale.fixedTemperature = p.getInt(kScale, L"temp_mode", 0) == 1;
    s.scale.temperatureUpper = p.getInt(kScale, L"temp_upper", 3000);
    s.scale.temperatureLower = p.getInt(kScale, L"temp_lower", -273);
    s.scale.fixedPressure = p.getInt(kScale, L"air_mode", 0) == 1;
    s.scale.pressureUpper = p.getInt(kScale, L"air_upper", 1100);
    s.scale.pressureLower = p.getInt(kScale, L"air_lower", 750);
    return s;
}

// The keys have to stay the ones ReadViewSettings uses, or a saved colour would come back as its
// default.
void WriteColours(nq::Profile& p, const ViewColours& c) {
    p.writeInt(kColour, L"graph", static_cast<int>(c.background));
    p.writeInt(kColour, L"mline", static_cast<int>(c.grid));
    p.writeInt(kColour, L"BoxCursor", static_cast<int>(c.zoomBox));
    p.writeInt(kColour, L"ABcursor", static_cast<int>(c.cursor));
    p.writeInt(kColour, L"ABcursolNo", static_cast<int>(c.cursorSecond));
    for (int i = 0; i < 8; ++i)
        p.writeInt(kColour, Numbered(L"ch%02d", i + 1), static_cast<int>(c.channels[i]));
}

ListSwitches ReadListSwitches(const nq::Profile& p) {
    return {p.getInt(kColumn, L"ColorView", 0), p.getInt(kColumn, L"chMoveColol", 1)};
}

void WriteColumnSection(nq::Profile& p, const ListSwitches& s) {
    // The widths were those of a hidden twin of the channel list, which nothing here shows; the
    // keys keep the list's own column widths for whoever reads them.
    for (int i = 0; i < kInfoColumns; ++i)
        p.writeInt(kColumn, Numbered(L"ChInfo%02d", i + 1), kInfoColumnsTable[i].width);
    p.writeInt(kColumn, L"ColorView", s.colourView);
    p.writeInt(kColumn, L"chMoveColol", s.moveColour);
}

TextFormat ReadTextFormat(const nq::Profile& p) {
    TextFormat f{p.getInt(kSetup, L"textform", 0), p.getInt(kSetup, L"textrange", 0)};
    // Each field falls back by itself: a stored separator 7 with range 1 becomes separator 0 with
    // range 1.
    if (f.separator < 0 || f.separator > 3) f.separator = 0;
    if (f.range < 0 || f.range > 1) f.range = 0;
    return f;
}

void WriteTextFormat(nq::Profile& p, const TextFormat& f) {
    p.writeInt(kSetup, L"textform", f.separator);
    p.writeInt(kSetup, L"textrange", f.range);
}

}  // namespace curvex
