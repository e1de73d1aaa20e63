#pragma once
// The main view's display settings in the viewer's profile: colours ("Color"), pen widths
// ("Setup"), the vertical full scale ("scale_section"), the list colour switches ("Column") and
// the text-export format ("Setup"). The key names are the ones stored profiles already hold,
// spelling included.
#include <array>
#include <cstdint>

#include "graph/GraphScale.h"

namespace nq {
class Profile;
}

namespace curvex {

// The channels' pens until the colour settings say otherwise (COLORREF).
inline constexpr std::array<std::uint32_t, 8> kDefaultChannelColours = {
    0xAF00FF, 0x00DBFF, 0xFFB600, 0x007FFF, 0xFF00BF, 0x0000FF, 0x00CF00, 0xFF0000};

struct ViewColours {
    std::uint32_t background = 0x301800;
    std::uint32_t grid = 0x808080;
    std::uint32_t zoomBox = 0xFFFFFF;
    std::uint32_t cursor = 0xC0C0C0;
    std::uint32_t cursorSecond = 0x4040FF;
    std::array<std::uint32_t, 8> channels = kDefaultChannelColours;
};

struct PenWidths {
    unsigned curveScreen = 1, gridScreen = 1, curvePaper = 3, gridPaper = 3;
};

struct ViewSettings {
    ViewColours colours;
    PenWidths pens;
    ScaleSettings scale{false, 3000, -273, false, 1100, 750};
};

ViewSettings ReadViewSettings(const nq::Profile& profile);
void WriteColours(nq::Profile& profile, const ViewColours& colours);

// "ColorView" (every cell in its channel's colour) and "chMoveColol".
struct ListSwitches {
    int colourView = 0;
    int moveColour = 1;
};
ListSwitches ReadListSwitches(const nq::Profile& profile);
// What the view writes as it is destroyed: the two switches and the "ChInfo01" .. "ChInfo11"
// column widths.
void WriteColumnSection(nq::Profile& profile, const ListSwitches& switches);

// The text-export format: separator 0 comma, 1 tab, 2 space, 3 semicolon; range 0 whole data,
// 1 shown range only.
struct TextFormat {
    int separator = 0;
    int range = 0;
};
TextFormat ReadTextFormat(const nq::Profile& profile);
void WriteTextFormat(nq::Profile& profile, const TextFormat& format);

}  // namespace curvex
