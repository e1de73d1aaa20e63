#pragma once
// A window's icon from the program's picture (the SVG installed for the desktop), in the sizes
// window managers and task bars ask for.
#include <wx/iconbndl.h>

namespace nq::ui {

wxIconBundle iconsFromSvg(const char* svg);

}  // namespace nq::ui
