#pragma once
// CCurvexView: the viewer's only view. It owns the document, the graph (slots, axes, drawing),
// the two scroll bars, the cursor text, the channel list and the data-list window; it lays them
// out, paints the graph with its cursors, zoom box and data-list markers, turns scroll and key
// input into the interaction arithmetic, hands commands and the mouse's drags to its
// ViewController and does what that asks of it (ViewHost), and keeps the display settings in the
// profile.
#include <wx/bitmap.h>
#include <wx/panel.h>

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/ViewDialogs.h"
#include "doc/CurvexDoc.h"
#include "graph/GraphInteraction.h"
#include "graph/GraphWnd_ui.h"
#include "nq/profile.h"
#include "print/CurvexPrint_ui.h"
#include "print/PrintLayout.h"
#include "settings/ViewSettings.h"
#include "view/ViewCommands.h"
#include "view/ViewController.h"
#include "view/ViewPrompter_ui.h"

class wxPrintData;
class wxScrollBar;
class wxTextCtrl;
class wxScrollEvent;
class CDataWin;
class CDataWinMessageEvent;
class CNQListView;

class CCurvexView : public wxPanel,
                    public curvex::CurvexDocUi,
                    public curvex::PagePrinter,
                    private curvex::ViewHost {
  public:
    explicit CCurvexView(wxWindow* parent);
    ~CCurvexView() override;

    curvex::CCurvexDoc& Document() { return *doc_; }
    CGraphWnd& Graph() { return graph_; }
    void SetPrompter(std::unique_ptr<ViewPrompter> p) { prompter_ = std::move(p); }

    // Opens a file as the document does, then shows the channels.
    bool OpenFile(const std::string& path);
    // A dropped or handed-over file: opened after those before it, each with its own question,
    // and not while a modal dialog or message box is open.
    void OpenInTurn(const std::string& path);
    std::size_t FilesWaiting() const { return waiting_.size(); }
    // A command of the menus, the tool bar, the context menu or the keys.
    void DoCommand(int command);
    curvex::CommandUi CommandState(int command) const { return controller_.CommandState(command); }
    // The close-time question of a modified document; false keeps the window open.
    bool CanClose();

    // Geometry and state the frame and tests look at.
    const curvex::Rect& GraphRect() const { return geometry_.graph; }
    const curvex::CursorTimes& Cursors() const { return cursors_; }
    const curvex::CalcRange& CalculationRange() const { return calc_; }
    curvex::Rect HandleRect(bool b) const;
    std::array<int, 2> Markers() const { return markers_; }
    CNQListView* ChannelList() const { return list_.get(); }
    CDataWin* DataList() const { return dataWin_; }
    bool DataListVisible() const;
    bool ToolBarShown = true, StatusBarShown = true;  // kept by the frame

    // CurvexDocUi
    curvex::LoadMode AskLoadMode(const std::string& path) override;
    void ShowMessage(const std::string& text, Icon icon) override;
    void ReportCannotOpen(const std::string& path) override;
    void OnSlotsReplaced() override;
    void UpdateAllViews() override;
    void SetTitle(const std::string& title) override;
    std::optional<std::string> AskSavePath(const SaveDialog& dialog) override;
    bool AskTextFormat(int& separator, int& range) override;
    void GraphTimeRange(bool shown, std::uint32_t& from, std::uint32_t& to) override;
    bool SaveListToText(const std::string& path, double from, double to, int separator) override;

    // The data list: refilled from the slots (0, or the negative result of a list that cannot
    // be built, which has been reported); marked stale and refilled when visible.
    int RefreshDataList();
    void MarkDataListStale();
    bool RefillDataListIfStale();
    void SetModified() { doc_->SetModifiedFlag(true); }

    // The open dialog's files, each opened in turn with its own replace-or-join question.
    void OpenFromDialog() override;
    // Where the open, save and print-to-file dialogs start: the folder of the file shown, else
    // the folder last used in one of them, else the user's documents; never the working folder,
    // which for a viewer started by another program is that program's.
    std::string DialogFolder() const;
    // The print settings' file for printing to a file, in DialogFolder, named after the file
    // shown.
    void PreparePrintToFile();
    // The view as the screen shows it (graph, cursor text and channel list), in a bitmap of the
    // client size; what the copy command puts on the clipboard.
    wxBitmap RenderClient();
    // The graph area's paint into any DC.
    void PaintTo(wxDC& dc);
    // The printed page into a DC whose logical units are the page's pixels.
    void PrintPage(wxDC& dc, const curvex::PaperMetrics& paper, int page,
                   std::time_t printTime) override;
    // The printer's settings, kept for the run (print set-up changes them).
    wxPrintData& PrintData();
    const curvex::ViewSettings& Settings() const { return settings_; }

  private:
    void LayoutView();
    void AfterLoad();
    void OnPaint(wxPaintEvent&);
    void OnSize(wxSizeEvent&);
    void OnLeftDown(wxMouseEvent&);
    void OnMotion(wxMouseEvent&);
    void OnLeftUp(wxMouseEvent&);
    void OnContextMenu(wxContextMenuEvent&);
    void OnHScroll(wxScrollEvent&);
    void OnVScroll(wxScrollEvent&);
    void OnDataListMessage(CDataWinMessageEvent&);
    void OnSwap(int n1, int n2);
    void OpenWaiting();

    void SetUpInfoList();
    void FillInfoList();
    void ClearInfoRow(int row);
    void ColourInfoList() override;
    void UpdateCursorText();
    void UpdateScrollBars();
    void Redraw() override;  // the graph area at once
    const curvex::AxisRange& Reference() const { return controller_.Reference(); }
    bool AnyInUse() const { return curvex::AnySlotInUse(graph_.Slots()); }
    void DrawCursor(wxDC& dc, bool b);
    // What the cursors and the zoom box are drawn over.
    void PaintPicture(wxDC& dc);
    void RefreshAfterDataChange();

    // curvex::ViewHost: what the controller has the window do.
    curvex::WindowParts Parts() const override;
    void RepaintView() override { Refresh(); }
    void RepaintDrag() override { Refresh(false); }
    void CursorsMoved() override;
    void TakeFocus() override { SetFocus(); }
    void HoldMouse() override { CaptureMouse(); }
    void ReleaseMouseHold() override;
    void SetPointer(curvex::Pointer pointer) override;
    void OpenRecentFile(std::size_t index) override;
    void SaveAll() override;
    void SaveAs() override;
    void SaveShownRange() override;
    void ExportText() override;
    void PrintDataList() override;
    void Print(int command) override;
    void CopyView() override;
    void ToggleDataList() override;
    void ToggleUnit() override;
    // The dialogs' commands and what follows their OK.
    void EditColours() override;
    void EditCalcRange() override;
    void EditRecordConditions() override;
    void DeleteChannels() override;
    void SortChannels() override;
    void EditFullScale() override;
    void EditOversea() override;
    // The cursors' handles in the cursor colours.
    void MakeHandleBitmaps();

    CGraphWnd graph_;
    nq::Profile profile_;
    std::unique_ptr<ViewPrompter> prompter_;
    std::unique_ptr<curvex::CCurvexDoc> doc_;
    curvex::ViewSettings settings_;
    curvex::ListSwitches switches_;
    curvex::CursorTimes cursors_;
    curvex::CalcRange calc_;

    wxScrollBar* hbar_ = nullptr;
    wxScrollBar* vbar_ = nullptr;
    wxTextCtrl* cursorText_ = nullptr;
    std::unique_ptr<CNQListView> list_;
    CDataWin* dataWin_ = nullptr;
    int dataWinExists_ = 0;
    bool dataListStale_ = true;

    curvex::ViewGeometry geometry_;
    curvex::Rect strip_;
    curvex::ScrollBarState bars_;
    int hPos_ = 0, vPos_ = 0;

    // The commands and the drag over the graph (zoom box, cursor A or B).
    curvex::ViewController controller_{{graph_.Slots(), graph_.LeftRange(), graph_.RightRange(),
                                        cursors_, switches_, graph_.activeAxis},
                                       geometry_,
                                       *this};

    std::array<int, 2> markers_{};
    bool markersFromMessage_ = false;

    // PaintPicture's last drawing, and the background it was drawn on.
    wxBitmap picture_;
    wxColour pictureBackground_;

    wxBitmap captionC_, captionF_, captionP_;
    wxBitmap handleBitmapA_, handleBitmapB_, leftButton_, rightButton_;
    std::unique_ptr<wxPrintData> printData_;
    std::string lastFolder_;
    std::deque<std::string> waiting_;
    bool openingWaiting_ = false;
};
