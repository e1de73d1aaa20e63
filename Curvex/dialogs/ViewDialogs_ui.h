#pragma once
// The viewer's option and editing dialogs on wx: thin windows over the checks and working state
// of ViewDialogs.h. Each takes its values before ShowModal and gives them back after OK.
#include <wx/dialog.h>
#include <wx/filedlgcustomize.h>
#include <wx/panel.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/ViewDialogs.h"
#include "graph/ChannelSlot.h"
#include "settings/ViewSettings.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxFileDialog;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
class CXmlLogFile;
class wxSizer;

// The window that shows the help file at a topic: the viewer's frame. A dialog's help button asks
// the first of its parents that is one.
class DialogHelpHost {
  public:
    virtual ~DialogHelpHost() = default;
    virtual void ShowHelpTopic(int topic) = 0;
};
// The help file at a topic, through the viewer's frame.
void ShowDialogHelp(wxWindow* dialog, int topic);
// The focus into an edit with its whole text selected: where a refused value is typed again.
void FocusAndSelect(wxTextCtrl* edit);
void FocusAndSelect(wxSpinCtrl* edit);

// 152: "ファイル読み込みの確認": 新規 (1), 追加 (2) or ｷｬﾝｾﾙ (0), the path in a read-only edit.
class CLoadConfirmDlg : public wxDialog {
  public:
    CLoadConfirmDlg(wxWindow* parent, const std::string& utf8Path);
    int Choice() const { return choice_; }

  private:
    int choice_ = 0;
};

// 136: the graph's colours with a preview, and the pen widths behind its button.
class CGraphColorDlg : public wxDialog {
  public:
    CGraphColorDlg(wxWindow* parent, const curvex::ViewColours& colours);
    const curvex::ViewColours& Colours() const { return colours_; }
    const curvex::PenWidths& Pens() const { return pens_; }
    // The buttons' work, for the button handlers and tests: a colour by its button id (the
    // system's colour chooser gives it), "初期値に戻す", and the pen widths chosen.
    void SetColourOf(int buttonId, std::uint32_t colour);
    void ResetColours();
    void SetPens(const curvex::PenWidths& pens);
    wxWindow* Preview() const { return preview_; }
    // The preview drawn into a DC of the preview's size.
    void PaintPreview(wxDC& dc, wxSize size) const;

  private:
    curvex::ViewColours colours_;
    curvex::PenWidths pens_;
    wxPanel* preview_ = nullptr;
};

// 162: the four pen widths; OK writes them to the profile.
class CPenWidthDlg : public wxDialog {
  public:
    explicit CPenWidthDlg(wxWindow* parent);
    curvex::PenWidths Pens() const;
    // OK's check: false (message shown, focus on the edit) keeps the dialog open.
    bool Accept();
    wxSpinCtrl* Edit(int i) const { return edits_[i]; }

  private:
    std::array<wxSpinCtrl*, 4> edits_{};
};

// 163: the vertical full scales.
class CFullScaleDlg : public wxDialog {
  public:
    CFullScaleDlg(wxWindow* parent, const curvex::FullScaleGroup& temperature,
                  const curvex::FullScaleGroup& pressure);
    const curvex::FullScaleGroup& Temperature() const { return groups_[0]; }
    const curvex::FullScaleGroup& Pressure() const { return groups_[1]; }
    bool Accept();

  private:
    void ShowGroups();
    void TakeGroups();
    std::array<curvex::FullScaleGroup, 2> groups_;
    std::array<wxRadioButton*, 4> modes_{};
    std::array<wxTextCtrl*, 4> limits_{};
};

// 205: whether the viewer works outside Japan's time zone (read at the next start).
class COverseaDlg : public wxDialog {
  public:
    COverseaDlg(wxWindow* parent, bool notJapan);
    bool NotJapan() const;

  private:
    wxCheckBox* check_ = nullptr;
};

// 140: which channels to delete.
class CChannelDeleteDlg : public wxDialog {
  public:
    CChannelDeleteDlg(wxWindow* parent, const curvex::ChannelSlots& slots);
    std::array<bool, 8> Ticked() const;
    wxCheckBox* Check(int i) const { return checks_[i]; }

  private:
    std::array<wxCheckBox*, 8> checks_{};
};

// 190: "Ch. データの並び替え": positions swapped by dragging their numbers or by From and To.
class CChannelSortDlg : public wxDialog {
  public:
    CChannelSortDlg(wxWindow* parent, const curvex::ChannelSlots& slots);
    curvex::ChannelSortLogic& Logic() { return logic_; }

  private:
    void OnPaintList(wxPaintEvent&);
    curvex::ChannelSortLogic logic_;
    std::array<std::uint32_t, 8> colours_{};
    wxPanel* list_ = nullptr;
    wxChoice* from_ = nullptr;
    wxChoice* to_ = nullptr;
    int dragStart_ = 0;
};

// 153: "記録条件の編集".
class CRecordCondDlg : public wxDialog {
  public:
    CRecordCondDlg(wxWindow* parent, const curvex::RecordConditions& conditions);
    curvex::RecordConditions& Logic() { return logic_; }
    bool Accept();
    void Choose(int n);
    // The date field i (0 the year .. 5 the second) of the chosen channel.
    wxTextCtrl* DateField(int i) const { return date_[i]; }

  private:
    void ShowChoice();
    void ShowRows();
    void ShowFields();
    void TakeFields();
    curvex::RecordConditions logic_;
    std::array<wxRadioButton*, 8> radios_{};
    wxRadioButton* noChoice_ = nullptr;
    std::array<wxTextCtrl*, 8> names_{}, starts_{};
    wxTextCtrl* selected_ = nullptr;
    wxTextCtrl* name_ = nullptr;
    std::array<wxTextCtrl*, 6> date_{};
};

// 138: "Max.Min.Avg. 計算範囲設定".
class CCalcRangeDlg : public wxDialog {
  public:
    CCalcRangeDlg(wxWindow* parent, const curvex::CalcRangeLogic& logic);
    curvex::CalcRangeLogic& Logic() { return logic_; }
    bool Accept();

  private:
    void ShowFields();
    curvex::CalcRangeLogic logic_;
    std::array<wxTextCtrl*, 12> fields_{};
};

// 100: the about dialog with the version, the maker's line, its web link and picture.
class CAboutDlg : public wxDialog {
  public:
    explicit CAboutDlg(wxWindow* parent);
    wxStaticText* Link() const { return link_; }
    // The link's colour as COLORREF: 0xFF0000 normally, 0x0000FF while the mouse is over it.
    std::uint32_t LinkColour() const { return linkColour_; }
    void Hover(bool over);

  private:
    wxStaticText* link_ = nullptr;
    std::uint32_t linkColour_ = 0xFF0000;
};

// The open dialog's description box (template 199's group and edit 1282) on the system's file
// chooser, filled as the selection moves.
class OpenPreviewHook : public wxFileDialogCustomizeHook {
  public:
    OpenPreviewHook(wxFileDialog& dialog, CXmlLogFile& xml) : dialog_(dialog), xml_(xml) {}
    void AddCustomControls(wxFileDialogCustomize& customizer) override;
    void UpdateCustomControls() override;
    // The description of a path (UTF-8), as the box would show it.
    static wxString Describe(const std::string& path, CXmlLogFile& xml);

  private:
    wxFileDialog& dialog_;
    CXmlLogFile& xml_;
    wxFileDialogStaticText* box_ = nullptr;
    std::string shown_;
};

// The open dialog: every chosen path (UTF-8), none when cancelled.
// The OK and Cancel row of the viewer's dialogs: OK ends the dialog when accept (if any) agrees;
// extra, if given, sits at the left.
wxSizer* OkCancel(wxDialog* dialog, std::function<bool()> accept = {}, wxButton* extra = nullptr);

std::vector<std::string> AskOpenPaths(wxWindow* parent, CXmlLogFile& xml,
                                      const wxString& folder = {});
