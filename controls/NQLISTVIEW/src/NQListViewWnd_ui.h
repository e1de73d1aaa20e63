#pragma once
// The list control's window: a report list drawn by the control itself (GTK's list control
// cannot be drawn by its owner): a header with centred headings and draggable dividers, one row
// per list item, each row's cells as the state lays them out, and the grip strip for the row
// drag at the left edge.
#include <wx/cursor.h>
#include <wx/dc.h>
#include <wx/window.h>

namespace nqlistview {

class CNQListViewCtrl;

class NQListViewWnd : public wxWindow {
  public:
    NQListViewWnd(CNQListViewCtrl& ctrl, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                  const wxSize& size);
    ~NQListViewWnd() override;

    // Draws the whole control into dc (the paint handler's, or a test's memory DC).
    void Draw(wxDC& dc);
    int HeaderHeight() const;
    int RowHeight() const;
    // The item rectangle of list item n in client coordinates.
    wxRect ItemRect(int n) const;
    void SetDragCursor(bool drag);
    void Capture(bool on);
    void Detach() { ctrl_ = nullptr; }

  protected:
    // The header and every list item in the list's font: what the host needs to show them all.
    wxSize DoGetBestClientSize() const override;

  private:
    void OnPaint(wxPaintEvent&);
    void OnLeftDown(wxMouseEvent& e);
    void OnLeftUp(wxMouseEvent& e);
    void OnMotion(wxMouseEvent& e);
    void OnCaptureLost(wxMouseCaptureLostEvent&);
    int DividerAt(int x, int y) const;  // the column whose right divider is under the point

    CNQListViewCtrl* ctrl_;
    wxCursor dragCursor_;
    int resizing_ = -1;  // column whose divider is being dragged
    int resizeStartX_ = 0, resizeStartWidth_ = 0;
    int selected_ = -1;  // the selected list item
};

}  // namespace nqlistview
