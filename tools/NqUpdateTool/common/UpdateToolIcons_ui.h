#pragma once
// The update checker's pictures, drawn: icon 128 (the program, and the tray at rest) and
// icon 131 (the tray while a check runs).
#include <wx/bitmap.h>
#include <wx/icon.h>

#include "common/UpdateToolIcons.h"

wxBitmap UpdateToolBitmap(int id, int size);
wxIcon UpdateToolIcon(int id, int size = 32);
