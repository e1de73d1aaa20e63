#include "common/UpdateToolIcons_ui.h"

#include <wx/dcmemory.h>

wxBitmap UpdateToolBitmap(int id, int size) {
    wxBitmap bitmap(size, size);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // A globe at rest, the same globe with a lit band while it talks to the server.
    const wxColour globe = id == kTrayChecking ? wxColour(230, 120, 20) : wxColour(30, 90, 190);
    dc.SetPen(wxPen(globe.ChangeLightness(70), 1));
    dc.SetBrush(wxBrush(globe));
    dc.DrawEllipse(1, 1, size - 2, size - 2);
    dc.SetPen(wxPen(*wxWHITE, std::max(1, size / 12)));
    dc.DrawLine(2, size / 2, size - 2, size / 2);
    dc.DrawEllipse(size / 3, 2, size / 3, size - 4);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxIcon UpdateToolIcon(int id, int size) {
    wxIcon icon;
    icon.CopyFromBitmap(UpdateToolBitmap(id, size));
    return icon;
}
