// The view as the screen shows it, in a bitmap: what the copy command puts on the clipboard.
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include <algorithm>

#include "graph/ChannelInfo.h"
#include "text/CurvexText_ui.h"
#include "view/CurvexView_ui.h"
#include "view/NQListView_ui.h"

using namespace curvex;

// Paints the view into a memory bitmap, then draws the cursor text and the channel list over it at
// their window positions. The list is rebuilt cell by cell from the slots, not read back from the
// control.
wxBitmap CCurvexView::RenderClient() {
    const wxSize size = GetClientSize();
    // A client area of zero size still gives a 1 by 1 bitmap, since a bitmap cannot have a zero
    // side.
    wxBitmap bmp(std::max(1, size.x), std::max(1, size.y));
    wxMemoryDC dc(bmp);
    PaintTo(dc);
    // The cursor text and the channel list as they stand on the screen.
    const wxRect t = cursorText_->GetRect();
    dc.SetFont(cursorText_->GetFont());
    dc.SetTextForeground(*wxBLACK);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(t);
    dc.DrawText(cursorText_->GetValue(), t.x, t.y);
    if (list_ && list_->Window()) {
        const wxRect r = list_->Window()->GetRect();
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.SetPen(wxPen(ColourOf(0x808080)));
        dc.DrawRectangle(r);
        // The heading takes the first ninth and slot i the part i + 1: a list 180 high has rows of
        // 20, with slot 0 starting at r.y + 20.
        const int rowHeight = std::max(1, r.height / 9);
        int x = r.x;
        for (int c = 0; c < kInfoColumns; ++c) {
            dc.SetTextForeground(*wxBLACK);
            dc.DrawText(kInfoColumnsTable[c].heading, x + 2, r.y + 1);
            for (int i = 0; i < kSlotCount; ++i) {
                const ChannelSlot& s = graph_.Slots()[i];
                const int y = r.y + (i + 1) * rowHeight;
                std::string cell = std::to_string(i + 1);
                // Column 0 shows the slot number even for an unused slot; the other columns are
                // then blank.
                if (c > 0 && s.inUse)
                    cell = InfoRowTexts(s, i, cursors_.a, cursors_.b, calc_.start, calc_.end,
                                        graph_.UnitFlag() == 1)[c];
                else if (c > 0)
                    cell.clear();
                if (c == 0) {
                    dc.SetBrush(wxBrush(ColourOf(graph_.backgroundColour)));
                    dc.DrawRectangle(x, y, kInfoColumnsTable[c].width, rowHeight);
                }
                // The number is drawn in the channel's colour whatever the switch says; the other
                // columns follow it only while colourView is 1.
                dc.SetTextForeground(c == 0 || switches_.colourView == 1 ? ColourOf(s.colour)
                                                                         : *wxBLACK);
                dc.DrawText(FromCp932(cell), x + 2, y + 1);
            }
            x += kInfoColumnsTable[c].width;
        }
    }
    // Releases the bitmap from the DC before it is returned and used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bmp;
}

void CCurvexView::CopyView() {
    const wxBitmap bmp = RenderClient();
    // A clipboard that cannot be opened stays as it was.
    if (!bmp.IsOk()) return;
    // The clipboard carries bitmaps as PNG here.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    if (!wxTheClipboard->Open()) return;
    wxTheClipboard->Clear();
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    wxTheClipboard->SetData(new wxBitmapDataObject(bmp));
    // Flush asks for the data to stay available after the program ends.
    wxTheClipboard->Flush();
    wxTheClipboard->Close();
}
