/*
 * Builds the viewer's modal option and editing dialogs and the file open dialog, and leaves the
 * checking of what was typed to the window-free logic of ViewDialogs.h. A constructor lays out the
 * controls and fills them from copies of the caller's data, so a cancelled dialog leaves the
 * caller's own values alone. Dialogs with something to check read their controls back on OK and
 * stay open while the logic refuses them; the others close at once and the caller asks for the
 * result. The pen width dialog is the exception that saves to the profile itself. Literals and
 * paths are UTF-8 and channel names CP932, and both are converted right where they enter or leave
 * a control.
 */
#include "dialogs/ViewDialogs_ui.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/colordlg.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>

#include "dialogs/OpenPreview.h"
#include "doc/CurvexDoc.h"
#include "graph/GraphWnd_ui.h"
#include "nq/codepage.h"
#include "nq/process.h"
#include "nq/profile.h"
#include "text/CurvexText.h"
#include "text/CurvexText_ui.h"

using namespace curvex;

namespace {

// The conversion is spelled out because wxString's plain constructor would read the bytes in the
// current locale's encoding, which need not be UTF-8.
wxString U(const char* utf8) {
    return wxString::FromUTF8(utf8);
}
// Goes by way of the wide string, since the logic classes hold and measure channel names as CP932
// bytes, not as characters.
std::string ToCp932(const wxString& s) {
    return nq::codepage::fromWide(s.ToStdWstring(), nq::codepage::kCp932);
}

// Modal, so it returns after the user has dismissed the box; callers move the focus only
// afterwards, when the dialog is active again.
void Message(wxWindow* parent, const char* utf8) {
    wxMessageBox(U(utf8), U(kAppTitleUtf8), wxOK, parent);
}

// The help button of a dialog, with its topic.
wxButton* HelpButton(wxWindow* dialog, int id, int topic) {
    auto* b = new wxButton(dialog, id, U("ﾍﾙﾌﾟ"));
    // The dialog is the button's parent and so outlives it, which keeps the captured pointer valid
    // for as long as the handler can run.
    b->Bind(wxEVT_BUTTON, [dialog, topic](wxCommandEvent&) { ShowDialogHelp(dialog, topic); });
    return b;
}

}  // namespace

// An empty accept means OK closes unconditionally; otherwise accept decides, and must tell the
// user itself why it refused. extra, when given, sits at the left and must already have been
// created as a child of dialog. The caller has to add the returned row to a sizer, which then owns
// it.
wxSizer* OkCancel(wxDialog* dialog, std::function<bool()> accept, wxButton* extra) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (extra) row->Add(extra, 0, wxALL, 3);
    row->AddStretchSpacer();
    auto* ok = new wxButton(dialog, wxID_OK, "OK");
    auto* cancel = new wxButton(dialog, wxID_CANCEL, U("ｷｬﾝｾﾙ"));
    ok->SetDefault();
    // accept is captured by value because the parameter is gone once this function returns, long
    // before the button is pressed. The handler does not skip the event, so wxDialog's own OK
    // handling, which would close the dialog regardless, does not run. Cancel has no handler here
    // and is left to that default.
    ok->Bind(wxEVT_BUTTON, [dialog, accept](wxCommandEvent&) {
        if (!accept || accept()) dialog->EndModal(wxID_OK);
    });
    row->Add(ok, 0, wxALL, 3);
    row->Add(cancel, 0, wxALL, 3);
    return row;
}

// Climbs from the dialog through its parents to the nearest window that is a DialogHelpHost.
// Dialogs can be stacked: from the pen width dialog the climb passes the colour dialog before it
// reaches the windows behind.
void ShowDialogHelp(wxWindow* dialog, int topic) {
    wxWindow* w = dialog;
    while (w && !dynamic_cast<DialogHelpHost*>(w)) w = w->GetParent();
    // w is null when no parent is a host; the cast then gives null as well and the button does
    // nothing.
    if (auto* frame = dynamic_cast<DialogHelpHost*>(w)) frame->ShowHelpTopic(topic);
}

void FocusAndSelect(wxTextCtrl* edit) {
    edit->SetFocus();
    edit->SelectAll();
}

// A spin control has no SelectAll; the pair -1, -1 stands for the whole text.
void FocusAndSelect(wxSpinCtrl* edit) {
    edit->SetFocus();
    edit->SetSelection(-1, -1);
}

// ---- load question ----

CLoadConfirmDlg::CLoadConfirmDlg(wxWindow* parent, const std::string& utf8Path)
    : wxDialog(parent, wxID_ANY, U("ファイル読み込みの確認")) {
    // Both 新規 and 追加 end the dialog with wxID_OK, so the return code only separates them from
    // cancel; choice_ tells them apart, 1 for 新規 and 2 for 追加.
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Paths are the system's own, UTF-8.
    auto* path = new wxTextCtrl(this, 1035, wxString::FromUTF8(utf8Path), wxDefaultPosition,
                                wxSize(360, 60), wxTE_MULTILINE | wxTE_READONLY);
    top->Add(path, 1, wxEXPAND | wxALL, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* replace = new wxButton(this, 1027, U("新規"));
    auto* join = new wxButton(this, 3, U("追加"));
    auto* cancel = new wxButton(this, wxID_CANCEL, U("ｷｬﾝｾﾙ"));
    replace->SetDefault();
    // The id is not a stock one, so wxDialog would not close by itself; choice_ is set before
    // EndModal so that it is ready when ShowModal returns.
    replace->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        choice_ = 1;
        EndModal(wxID_OK);
    });
    join->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        choice_ = 2;
        EndModal(wxID_OK);
    });
    row->Add(replace, 0, wxALL, 3);
    row->Add(join, 0, wxALL, 3);
    row->Add(cancel, 0, wxALL, 3);
    top->Add(row, 0, wxALIGN_RIGHT | wxALL, 3);
    SetSizerAndFit(top);
    // Focus goes to the default button, as the read-only path box was created first and would
    // otherwise be the likely one to take it.
    replace->SetFocus();
}

// ---- colours ----

namespace {
// The ids must stay consecutive, because the click handler recognises them by the range 1009 ..
// 1012, and in step with the cases of SetColourOf. The labels below go by the same index.
constexpr int kColourButtons[4] = {1009, 1010, 1011, 1012};
constexpr const char* kColourLabels[4] = {"グラフ背景色", "目盛り線色", "拡大時BOX色",
                                          "ＡＢカーソル色"};
}  // namespace

// Works on its own copies, colours_ from the caller and pens_ from the profile, and the preview is
// painted from these two alone. Colours picked here are lost on cancel, but pen widths accepted in
// the nested dialog are already in the profile by then.
CGraphColorDlg::CGraphColorDlg(wxWindow* parent, const ViewColours& colours)
    : wxDialog(parent, wxID_ANY, U("グラフカラー変更")), colours_(colours) {
    nq::Profile profile = CurvexProfile();
    pens_ = ReadPenWidths(profile);
    auto* top = new wxBoxSizer(wxVERTICAL);
    preview_ = new wxPanel(this, 1066, wxDefaultPosition, wxSize(400, 200));
    // wxAutoBufferedPaintDC requires this style; it also stops the system from erasing the panel
    // before each paint, which would flicker.
    preview_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    preview_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(preview_);
        PaintPreview(dc, preview_->GetClientSize());
    });
    top->Add(preview_, 0, wxALL, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < 4; ++i) {
        auto* b = new wxButton(this, kColourButtons[i], U(kColourLabels[i]));
        row->Add(b, 0, wxALL, 2);
    }
    top->Add(row);
    auto* channels = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < 8; ++i) {
        // The id carries the channel: 1042 + i, from which SetColourOf gets i back by subtraction.
        auto* b = new wxButton(this, 1042 + i, wxString::Format("%d", i + 1), wxDefaultPosition,
                               wxSize(36, -1));
        channels->Add(b, 0, wxALL, 2);
    }
    top->Add(channels);
    // One handler on the dialog serves all twelve colour buttons, since button events travel up
    // from a child to its parent. The buttons with handlers of their own do not skip their events,
    // so those clicks never arrive here.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
        const int id = e.GetId();
        const bool colourButton = (id >= 1009 && id <= 1012) || (id >= 1042 && id <= 1049);
        // Skipping matters for the cancel button: its click also passes through here and must go
        // on to wxDialog, which closes the dialog.
        if (!colourButton) return e.Skip();
        wxColourData data;
        data.SetColour(*wxBLACK);
        data.SetChooseFull(false);
        wxColourDialog dlg(this, &data);
        if (dlg.ShowModal() != wxID_OK) return;
        const wxColour c = dlg.GetColourData().GetColour();
        // Packed with red in the low byte, then green, then blue: red 255, green 128, blue 0 gives
        // 0x0080FF. ViewColours keeps its colours in this form.
        SetColourOf(id, static_cast<std::uint32_t>(c.Red() | c.Green() << 8 | c.Blue() << 16));
    });
    auto* reset = new wxButton(this, 1014, U("初期値に戻す"));
    reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ResetColours(); });
    auto* pens = new wxButton(this, 1017, U("ペン幅設定..."));
    pens->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        CPenWidthDlg dlg(this);
        if (dlg.ShowModal() == wxID_OK) SetPens(dlg.Pens());
    });
    auto* more = new wxBoxSizer(wxHORIZONTAL);
    more->Add(reset, 0, wxALL, 2);
    more->Add(pens, 0, wxALL, 2);
    top->Add(more);
    top->Add(OkCancel(this, nullptr, HelpButton(this, 1015, help_topic::kGraphColours)), 0,
             wxEXPAND | wxALL, 3);
    SetSizerAndFit(top);
}

// Takes a button id, not an index. Ids 1042 .. 1049 are channels 0 .. 7, so 1045, the button
// labelled 4, sets channels[3]. An id outside both ranges changes no colour and merely causes a
// repaint.
void CGraphColorDlg::SetColourOf(int id, std::uint32_t colour) {
    switch (id) {
        case 1009:
            colours_.background = colour;
            break;
        case 1010:
            colours_.grid = colour;
            break;
        case 1011:
            colours_.zoomBox = colour;
            break;
        case 1012:
            colours_.cursor = colour;
            break;
        default:
            if (id >= 1042 && id <= 1049 && colours_.channels[id - 1042] != colour)
                colours_.channels[id - 1042] = colour;
            break;
    }
    preview_->Refresh();
}

void CGraphColorDlg::ResetColours() {
    // The A/B number colour too, though no button sets it.
    colours_ = ViewColours{};
    preview_->Refresh();
}

// Receives widths that the pen width dialog has already saved, so this copy only brings the
// preview up to date.
void CGraphColorDlg::SetPens(const PenWidths& pens) {
    pens_ = pens;
    preview_->Refresh();
}

// Paints in layers, and the order decides what covers what: background, grid, zoom box, cursors
// with their letters, then the eight curves on top. The box and the cursors have fixed positions
// that suit the 400 by 200 panel, while the grid and the curves follow the size passed in.
void CGraphColorDlg::PaintPreview(wxDC& dc, wxSize size) const {
    const int w = size.x, h = size.y;
    dc.SetBackground(wxBrush(ColourOf(colours_.background)));
    dc.Clear();
    dc.SetPen(wxPen(ColourOf(colours_.grid), static_cast<int>(pens_.gridScreen)));
    // At a width of 400 this gives eight vertical lines, at 10, 63 and so on to 381; at a height
    // of 200 the next loop gives seven horizontal ones, from 15 to 183.
    for (int x = 10; x < w; x += 53) dc.DrawLine(x, 0, x, h);
    for (int y = 15; y < h; y += 28) dc.DrawLine(0, y, w, y);
    // Drawn plainly in their colours: the screen has no inverted drawing here.
    dc.SetPen(wxPen(ColourOf(colours_.zoomBox), 1));
    // Without a transparent brush the rectangle would be filled and hide the grid inside it.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(40, 30, 181, 71);
    dc.SetPen(wxPen(ColourOf(colours_.cursor), 1));
    dc.DrawLine(100, 0, 100, h);
    dc.DrawLine(300, 0, 300, h);
    dc.SetTextForeground(ColourOf(colours_.cursorSecond));
    dc.SetFont(wxFont(wxFontInfo(wxSize(0, 10)).Bold()));
    dc.SetBrush(wxBrush(ColourOf(colours_.cursor)));
    for (int i = 0; i < 2; ++i) {
        // The tag is 11 pixels wide and starts 5 to the left of its cursor line, so 95 .. 105 has
        // the line at 100 in its middle.
        const int x = i == 0 ? 95 : 295;
        dc.DrawRectangle(x, h - 11, 11, 11);
        dc.DrawText(i == 0 ? "A" : "B", x + 2, h - 12);
    }
    // Each channel gets an equal band with its curve at mid height. For a height of 200, step is
    // 25 and the curves lie at y = 12, 37 and so on to 187; the zigzag swings step / 8 = 3 pixels
    // to either side.
    const int step = h / 8;
    for (int i = 0; i < 8; ++i) {
        dc.SetPen(wxPen(ColourOf(colours_.channels[i]), static_cast<int>(pens_.curveScreen)));
        const int y = step * i + step / 2;
        // Flat up to here, then zigzag in steps of 10 until x reaches four fifths of the width. At
        // 400 wide the flat part ends at 70 and the peaks run from 80 to 320.
        int x = w / 5 - 10;
        std::vector<wxPoint> points{{0, y}, {x, y}};
        bool up = true;
        while (x < w * 4 / 5) {
            x += 10;
            points.push_back({x, up ? y - step / 8 : y + step / 8});
            up = !up;
        }
        // Returns to the middle line at the same x, so that the closing stretch to the right edge
        // is level.
        points.push_back({x, y});
        points.push_back({w, y});
        dc.DrawLines(static_cast<int>(points.size()), points.data());
    }
}

// ---- pen widths ----

CPenWidthDlg::CPenWidthDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, U("ペン幅設定")) {
    nq::Profile profile = CurvexProfile();
    const PenWidths p = ReadPenWidths(profile);
    // This order is shared: CheckPenWidths reports its problem as an index into it, edits_ uses
    // it, and Pens() returns the members by it. Changing it in one place alone would mix up the
    // widths or focus the wrong edit.
    const unsigned values[4] = {p.curveScreen, p.gridScreen, p.curvePaper, p.gridPaper};
    constexpr int ids[4] = {1182, 1073, 1184, 1185};
    constexpr const char* labels[4] = {"画面 グラフ線", "画面 目盛り線", "印刷 グラフ線",
                                       "印刷 目盛り線"};
    auto* grid = new wxFlexGridSizer(2, 4, 4);
    for (int i = 0; i < 4; ++i) {
        grid->Add(new wxStaticText(this, wxID_ANY, U(labels[i])), 0, wxALIGN_CENTER_VERTICAL);
        // The spin's own range is wider than the allowed one, so that OK's check and its
        // message are what keeps the widths in range.
        edits_[i] = new wxSpinCtrl(this, ids[i], wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                   wxSP_ARROW_KEYS, 0, 1000, static_cast<int>(values[i]));
        grid->Add(edits_[i]);
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxALL, 6);
    auto* reset = new wxButton(this, 3, U("初期設定に戻す"));
    reset->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        const int d[4] = {1, 1, 3, 3};
        for (int i = 0; i < 4; ++i) edits_[i]->SetValue(d[i]);
    });
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(reset, 0, wxALL, 3);
    row->Add(HelpButton(this, 4, help_topic::kPenWidth), 0, wxALL, 3);
    top->Add(row);
    top->Add(OkCancel(this, [this] { return Accept(); }), 0, wxEXPAND | wxALL, 3);
    SetSizerAndFit(top);
}

PenWidths CPenWidthDlg::Pens() const {
    // Clamped at 0 because a negative int would turn into a huge unsigned width.
    auto v = [this](int i) { return static_cast<unsigned>(std::max(0, edits_[i]->GetValue())); };
    return {v(0), v(1), v(2), v(3)};
}

// Refuses at the first width out of range and returns the user to that edit. With 11 for the
// screen grid the problem has index 1, so the second spin gets the focus and nothing is written.
bool CPenWidthDlg::Accept() {
    const auto problem = CheckPenWidths({edits_[0]->GetValue(), edits_[1]->GetValue(),
                                         edits_[2]->GetValue(), edits_[3]->GetValue()});
    if (problem) {
        Message(this, problem->message.c_str());
        FocusAndSelect(edits_[problem->index]);
        return false;
    }
    // Written now, whatever becomes of the colour dialog behind.
    nq::Profile profile = CurvexProfile();
    // The colour dialog reads the same widths through Pens() once this dialog has ended, so its
    // preview and the profile agree.
    WritePenWidths(profile, Pens());
    return true;
}

// ---- full scale ----

CFullScaleDlg::CFullScaleDlg(wxWindow* parent, const FullScaleGroup& temperature,
                             const FullScaleGroup& pressure)
    : wxDialog(parent, wxID_ANY, U("縦軸フルスケール設定")), groups_{temperature, pressure} {
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Controls are kept in flat arrays, two per group: modes_[g * 2 + m] with m 0 for auto and 1
    // for manual, limits_[g * 2 + l] with l 0 for upper and 1 for lower. The pressure group's
    // lower limit is therefore limits_[3].
    constexpr int modeIds[4] = {257, 258, 263, 264};
    constexpr int limitIds[4] = {261, 262, 265, 266};
    constexpr const char* titles[2] = {"温度・湿度", "気圧"};
    for (int g = 0; g < 2; ++g) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, U(titles[g]));
        auto* modes = new wxBoxSizer(wxHORIZONTAL);
        for (int m = 0; m < 2; ++m) {
            // wxRB_GROUP on the first button of each pair starts a new group; without it all four
            // would exclude one another and the two quantities could not have separate modes.
            modes_[g * 2 + m] = new wxRadioButton(
                box->GetStaticBox(), modeIds[g * 2 + m], U(m == 0 ? "オート" : "マニュアル"),
                wxDefaultPosition, wxDefaultSize, m == 0 ? wxRB_GROUP : 0);
            modes->Add(modes_[g * 2 + m], 0, wxALL, 3);
            // Runs for the user's clicks only, as SetValue on a radio button sends no event;
            // ShowGroups therefore has to enable or disable the edits itself.
            modes_[g * 2 + m]->Bind(wxEVT_RADIOBUTTON, [this, g, m](wxCommandEvent&) {
                groups_[g].manual = m == 1;
                limits_[g * 2]->Enable(m == 1);
                limits_[g * 2 + 1]->Enable(m == 1);
            });
        }
        box->Add(modes);
        auto* limits = new wxFlexGridSizer(2, 4, 4);
        for (int l = 0; l < 2; ++l) {
            limits->Add(
                new wxStaticText(box->GetStaticBox(), wxID_ANY, U(l == 0 ? "上限値" : "下限値")), 0,
                wxALIGN_CENTER_VERTICAL);
            limits_[g * 2 + l] = new wxTextCtrl(box->GetStaticBox(), limitIds[g * 2 + l]);
            limits->Add(limits_[g * 2 + l]);
        }
        box->Add(limits, 0, wxALL, 3);
        top->Add(box, 0, wxEXPAND | wxALL, 4);
    }
    auto* defaults = new wxButton(this, 113, U("初期値"));
    // Goes through groups_ rather than straight to the controls, so ShowGroups can set modes,
    // texts and enabled states together. The user still has to press OK.
    defaults->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        TakeGroups();
        DefaultFullScale(groups_[0], groups_[1]);
        ShowGroups();
    });
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(defaults, 0, wxALL, 3);
    row->Add(HelpButton(this, 224, help_topic::kFullScale), 0, wxALL, 3);
    top->Add(row);
    top->Add(OkCancel(this, [this] { return Accept(); }), 0, wxEXPAND | wxALL, 3);
    // The texts are made afresh from the numeric limits, 155 becoming "155.0", whatever texts the
    // caller passed. This must come before ShowGroups, which shows the texts and not the numbers.
    for (auto& g : groups_) {
        g.upperText = LimitText(g.upper);
        g.lowerText = LimitText(g.lower);
    }
    ShowGroups();
    SetSizerAndFit(top);
}

void CFullScaleDlg::ShowGroups() {
    for (int g = 0; g < 2; ++g) {
        // Only the button to be switched on is set; the group switches the other one off.
        modes_[g * 2 + (groups_[g].manual ? 1 : 0)]->SetValue(true);
        limits_[g * 2]->ChangeValue(groups_[g].upperText);
        limits_[g * 2 + 1]->ChangeValue(groups_[g].lowerText);
        limits_[g * 2]->Enable(groups_[g].manual);
        limits_[g * 2 + 1]->Enable(groups_[g].manual);
    }
}

// The reverse of ShowGroups. The edits of an auto group are read too, though disabled, so groups_
// matches the screen in full. The numbers upper and lower are not touched here.
void CFullScaleDlg::TakeGroups() {
    for (int g = 0; g < 2; ++g) {
        groups_[g].manual = modes_[g * 2 + 1]->GetValue();
        groups_[g].upperText = limits_[g * 2]->GetValue().utf8_string();
        groups_[g].lowerText = limits_[g * 2 + 1]->GetValue().utf8_string();
    }
}

// The controls must be read first, because CheckFullScale works on the texts in groups_ and puts
// the parsed numbers there for manual groups.
bool CFullScaleDlg::Accept() {
    TakeGroups();
    if (const auto problem = CheckFullScale(groups_[0], groups_[1])) {
        Message(this, problem->message);
        // A problem with the lower pressure limit has group 1 and lower true, giving limits_[1 * 2
        // + 1]. Auto groups are not checked, so the edit is an enabled one and can take the focus.
        FocusAndSelect(limits_[problem->group * 2 + (problem->lower ? 1 : 0)]);
        return false;
    }
    return true;
}

// ---- outside Japan ----

COverseaDlg::COverseaDlg(wxWindow* parent, bool notJapan)
    : wxDialog(parent, wxID_ANY, U("国外で使用する場合")) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    check_ = new wxCheckBox(this, 1213, U("日本以外のタイムゾーンで使用する"));
    check_->SetValue(notJapan);
    top->Add(check_, 0, wxALL, 8);
    top->Add(new wxStaticText(this, wxID_ANY, U("設定は次回の起動時から有効になります。")), 0,
             wxLEFT | wxRIGHT, 8);
    // No accept function, because either state of the box is valid. The dialog stores nothing
    // itself; the caller reads NotJapan() while the dialog object still exists.
    top->Add(OkCancel(this, nullptr, HelpButton(this, 4, help_topic::kOversea)), 0,
             wxEXPAND | wxALL, 3);
    SetSizerAndFit(top);
}

bool COverseaDlg::NotJapan() const {
    return check_->GetValue();
}

// ---- channel delete ----

CChannelDeleteDlg::CChannelDeleteDlg(wxWindow* parent, const ChannelSlots& slots)
    : wxDialog(parent, wxID_ANY, U("指定チャンネル削除")) {
    // Only collects the choice and deletes nothing. Row i is slot i, labelled ch i + 1, and the
    // tick boxes of slots not in use are disabled.
    auto* grid = new wxFlexGridSizer(2, 4, 6);
    for (int i = 0; i < 8; ++i) {
        checks_[i] = new wxCheckBox(this, 1043 + i, wxString::Format("ch %d", i + 1));
        auto* name =
            new wxTextCtrl(this, 1059 + i, {}, wxDefaultPosition, wxSize(240, -1), wxTE_READONLY);
        // The name is cut while still in CP932, as the limit counts bytes, and converted for
        // display afterwards.
        if (slots[i].inUse)
            name->ChangeValue(FromCp932(CutToBytes(slots[i].name, kSlotNameBytes)));
        else
            checks_[i]->Disable();
        grid->Add(checks_[i], 0, wxALIGN_CENTER_VERTICAL);
        grid->Add(name);
    }
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 0, wxALL, 6);
    top->Add(OkCancel(this, nullptr, HelpButton(this, 3, help_topic::kDeleteChannels)), 0,
             wxEXPAND | wxALL, 3);
    SetSizerAndFit(top);
}

std::array<bool, 8> CChannelDeleteDlg::Ticked() const {
    std::array<bool, 8> t{};
    // The enabled test restricts the result to slots that were in use when the dialog opened.
    // Index 0 is ch 1.
    for (int i = 0; i < 8; ++i) t[i] = checks_[i]->IsEnabled() && checks_[i]->GetValue();
    return t;
}

// ---- channel sort ----

namespace {
// The dialog base units of the list's layout.
constexpr int kBx = 8, kBy = 18;
}  // namespace

CChannelSortDlg::CChannelSortDlg(wxWindow* parent, const ChannelSlots& slots)
    : wxDialog(parent, wxID_ANY, U("Ch. データの並び替え")), logic_(slots) {
    // Copied by position and never reordered: a swap moves the names in logic_, while a row keeps
    // its colour.
    for (int i = 0; i < 8; ++i) colours_[i] = slots[i].colour;
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* names = new wxStaticBoxSizer(wxVERTICAL, this, U("名前"));
    // With base units of 8 and 18 the scaling cancels out: 98 + 260 = 358 wide and 24 * 8 + 26 =
    // 218 high. The last row starts at 24 * 7 + 26 = 194, so its 24 pixels just fit.
    list_ = new wxPanel(names->GetStaticBox(), wxID_ANY, wxDefaultPosition,
                        wxSize(98 * kBx / 8 + 260, (24 * 8 + 26) * kBy / 18));
    list_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    list_->Bind(wxEVT_PAINT, &CChannelSortDlg::OnPaintList, this);
    list_->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        // The capture brings the release to this panel even when the pointer has left it;
        // otherwise a drag could be left hanging.
        list_->CaptureMouse();
        const int hit = SortHitTest(e.GetX(), e.GetY(), kBx, kBy);
        // A press beside the number column stores 0, which the release handler takes as no drag.
        dragStart_ = hit;
        if (hit) list_->SetCursor(wxCursor(wxCURSOR_HAND));
        list_->Refresh();
    });
    list_->Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
        if (!list_->HasCapture()) return;
        list_->SetCursor(SortHitTest(e.GetX(), e.GetY(), kBx, kBy) ? wxCursor(wxCURSOR_HAND)
                                                                   : wxNullCursor);
    });
    list_->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
        const int hit = SortHitTest(e.GetX(), e.GetY(), kBx, kBy);
        // Swaps only when the drag began and ended on a number. Releasing on the starting row
        // calls Swap with equal positions, which does nothing.
        if (hit && dragStart_ > 0) logic_.Swap(dragStart_, hit);
        dragStart_ = 0;
        list_->SetCursor(wxNullCursor);
        // Releasing a capture that is no longer held is an error in wxWidgets, and it may have
        // been taken away during the drag.
        if (list_->HasCapture()) list_->ReleaseMouse();
        list_->Refresh();
    });
    // wxWidgets expects a window that captures the mouse to handle this event. The drag is
    // abandoned, so a later release swaps nothing; the capture itself is already gone.
    list_->Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { dragStart_ = 0; });
    names->Add(list_);
    top->Add(names, 0, wxALL, 6);

    wxArrayString channels;
    for (int i = 1; i <= 8; ++i) channels.Add(wxString::Format("Ch.%d", i));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    from_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, channels);
    to_ = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, channels);
    auto* swap = new wxButton(this, 206, U("並び替え"));
    swap->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // GetSelection is -1 with nothing chosen. Entries count from 0 and positions from 1, so
        // entries 2 and 4 swap positions 3 and 5.
        if (from_->GetSelection() >= 0 && to_->GetSelection() >= 0) {
            logic_.from = from_->GetSelection() + 1;
            logic_.to = to_->GetSelection() + 1;
            logic_.Swap(logic_.from, logic_.to);
        }
        list_->Refresh();
        from_->SetFocus();
    });
    auto* undo = new wxButton(this, 114, U("元に戻す"));
    undo->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        logic_.Reset();
        from_->SetSelection(0);
        to_->SetSelection(0);
        list_->Refresh();
    });
    row->Add(new wxStaticText(this, wxID_ANY, "From"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    row->Add(from_, 0, wxALL, 3);
    row->Add(new wxStaticText(this, wxID_ANY, "To"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    row->Add(to_, 0, wxALL, 3);
    row->Add(swap, 0, wxALL, 3);
    row->Add(undo, 0, wxALL, 3);
    top->Add(row);
    top->Add(OkCancel(this, nullptr, HelpButton(this, 183, help_topic::kSort)), 0, wxEXPAND | wxALL,
             3);
    SetSizerAndFit(top);
    from_->SetSelection(0);
    to_->SetSelection(0);
}

void CChannelSortDlg::OnPaintList(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(list_);
    dc.SetBackground(wxBrush(list_->GetBackgroundColour()));
    dc.Clear();
    const int width = list_->GetClientSize().x;
    for (int r = 0; r < 8; ++r) {
        const int y = (24 * r + 26) * kBy / 18;
        // The name column starts at 98 and the number column at 42, with rows 24 apart beginning
        // at 26; SortHitTest gets the same base units, so drawing and hit test must keep to one
        // layout.
        const int x = 98 * kBx / 8;
        dc.SetTextForeground(ColourOf(colours_[r]));  // the colour stays with the position
        // Keeps a long name out of the right margin: 358 - 98 - 24 leaves 236 pixels. max keeps
        // the width positive should the panel be very narrow.
        dc.SetClippingRegion(x, y, std::max(1, width - x - 3 * kBx), 24 * kBy / 18);
        dc.DrawText(FromCp932(logic_.NameAt(r + 1)), x, y);
        // Must go before the number is drawn, which lies left of the clipped area. Clipping
        // regions also intersect, so one left in place would blank the rows that follow.
        dc.DestroyClippingRegion();
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText(wxString::Format("%d", r + 1), 42 * kBx / 8, y);
    }
    // Frames the number being dragged. For position 1 the box runs from 39 to 53 across and from
    // 26 to 44 down; 24 * 1 + 2 is the same 26 at which row 0 is drawn.
    if (dragStart_ > 0) {
        const int i = dragStart_;
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        const int l = 42 * kBx / 8 - 3, t = (24 * i + 2) * kBy / 18;
        const int rr = (kBx + 42) * kBx / 8 + 3, b = (kBy + 24 * i + 2) * kBy / 18;
        dc.DrawRectangle(l, t, rr - l, b - t);
    }
    // The choices follow logic_.from and logic_.to, position 1 being entry 0. A handler that
    // changes the choices must therefore update logic_ before it refreshes the list.
    from_->SetSelection(logic_.from - 1);
    to_->SetSelection(logic_.to - 1);
}

// ---- record conditions ----

CRecordCondDlg::CRecordCondDlg(wxWindow* parent, const RecordConditions& conditions)
    : wxDialog(parent, wxID_ANY, U("記録条件の編集")), logic_(conditions) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* rows = new wxFlexGridSizer(3, 3, 6);
    constexpr const char* digits[8] = {"１", "２", "３", "４", "５", "６", "７", "８"};
    constexpr int nameIds[8] = {1089, 1119, 1120, 1121, 1122, 1123, 1124, 1125};
    // One group of buttons, made one after the other (GTK ends a group at any other control).
    // A lone GTK radio button is always on, and a group always has one on: a hidden ninth
    // button is the one on before a channel is chosen.
    for (int i = 0; i < 8; ++i) {
        // Only the first button carries wxRB_GROUP, so the seven others and the hidden one made
        // after the loop join its group.
        radios_[i] = new wxRadioButton(this, i == 0 ? 1088 : 1103 + i, U(digits[i]),
                                       wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        radios_[i]->Bind(wxEVT_RADIOBUTTON, [this, i](wxCommandEvent&) { Choose(i + 1); });
    }
    noChoice_ = new wxRadioButton(this, wxID_ANY, {});
    noChoice_->Hide();
    // A second loop, so that no text control is created between the radio buttons; the sizer still
    // receives them row by row.
    for (int i = 0; i < 8; ++i) {
        names_[i] =
            new wxTextCtrl(this, nameIds[i], {}, wxDefaultPosition, wxSize(240, -1), wxTE_READONLY);
        starts_[i] =
            new wxTextCtrl(this, 1090 + i, {}, wxDefaultPosition, wxSize(160, -1), wxTE_READONLY);
        rows->Add(radios_[i]);
        rows->Add(names_[i]);
        rows->Add(starts_[i]);
    }
    top->Add(rows, 0, wxALL, 6);
    auto* edit = new wxBoxSizer(wxHORIZONTAL);
    selected_ =
        new wxTextCtrl(this, wxID_ANY, {}, wxDefaultPosition, wxSize(30, -1), wxTE_READONLY);
    name_ = new wxTextCtrl(this, wxID_ANY, {}, wxDefaultPosition, wxSize(240, -1));
    // This limit counts characters while kRecordNameBytes counts bytes: 32 full-width characters
    // would be 64 bytes in CP932. It is only a first bound, and the logic cuts the name to its
    // bytes when it takes it.
    name_->SetMaxLength(static_cast<unsigned long>(kRecordNameBytes));
    edit->Add(selected_, 0, wxALL, 2);
    edit->Add(name_, 0, wxALL, 2);
    constexpr const char* units[6] = {"年", "月", "日", "時", "分", "秒"};
    for (int i = 0; i < 6; ++i) {
        date_[i] = new wxTextCtrl(this, wxID_ANY, {}, wxDefaultPosition, wxSize(i ? 36 : 52, -1));
        date_[i]->SetMaxLength(i ? 2 : 4);
        edit->Add(date_[i], 0, wxALL, 2);
        edit->Add(new wxStaticText(this, wxID_ANY, U(units[i])), 0, wxALIGN_CENTER_VERTICAL);
    }
    top->Add(edit, 0, wxALL, 4);
    auto* undo = new wxButton(this, 1144, U("元に戻す"));
    undo->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        logic_.Reset();
        ShowRows();
        // With no channel chosen the edit fields belong to none and are left as they are.
        if (logic_.Selected()) ShowFields();
    });
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(undo, 0, wxALL, 3);
    row->Add(HelpButton(this, 1145, help_topic::kRecordConditions), 0, wxALL, 3);
    top->Add(row);
    top->Add(OkCancel(this, [this] { return Accept(); }), 0, wxEXPAND | wxALL, 3);
    SetSizerAndFit(top);
    // Sets the edited values from the given ones and has to come before ShowRows, which displays
    // the edited ones.
    logic_.Reset();
    ShowRows();
    ShowChoice();
}

// Makes the buttons agree with the logic's selection, the hidden button standing for none. Setting
// a radio button from code sends no event, so this does not lead back into Choose.
void CRecordCondDlg::ShowChoice() {
    const int n = logic_.Selected();
    (n >= 1 && n <= 8 ? radios_[n - 1] : noChoice_)->SetValue(true);
}

void CRecordCondDlg::ShowRows() {
    // A channel not in use gets empty texts from the logic and a disabled button, so it cannot be
    // chosen. Names need the CP932 conversion; the start times do not.
    for (int i = 0; i < 8; ++i) {
        radios_[i]->Enable(logic_.InUse(i + 1));
        names_[i]->ChangeValue(FromCp932(logic_.RowName(i + 1)));
        starts_[i]->ChangeValue(wxString::FromUTF8(logic_.RowStart(i + 1)));
    }
}

void CRecordCondDlg::ShowFields() {
    selected_->ChangeValue(wxString::Format("%d", logic_.Selected()));
    name_->ChangeValue(FromCp932(logic_.nameField));
    const DateFields& f = logic_.dateFields;
    const int v[6] = {f.year, f.month, f.day, f.hour, f.minute, f.second};
    for (int i = 0; i < 6; ++i) date_[i]->ChangeValue(wxString::Format("%d", v[i]));
}

// Only carries the controls' contents into logic_; the checks come in its Select or Accept, so one
// of these has to follow.
void CRecordCondDlg::TakeFields() {
    logic_.nameField = ToCp932(name_->GetValue());
    int v[6];
    // wxAtoi gives 0 for an empty or non-numeric field, so such input reaches the date check as a
    // number and needs no handling here.
    for (int i = 0; i < 6; ++i) v[i] = wxAtoi(date_[i]->GetValue());
    logic_.dateFields = {v[0], v[1], v[2], v[3], v[4], v[5]};
}

// The fields must be handed over before Select, which first stores them for the previous channel
// and only then loads those of channel n. Afterwards the rows are refreshed because the previous
// channel may have a new name or start, and the fields because they now belong to n.
void CRecordCondDlg::Choose(int n) {
    if (logic_.Selected()) TakeFields();
    if (!logic_.Select(n)) {
        Message(this, RecordConditions::kBadDate);
        // The click has already moved the radio button, but the logic kept its selection; this
        // moves the button back. The typed fields stay for correction.
        ShowChoice();
        return;
    }
    ShowChoice();
    ShowRows();
    ShowFields();
}

bool CRecordCondDlg::Accept() {
    // Only the chosen channel can have input not yet taken, since Choose hands over the fields at
    // each change. With none chosen the logic accepts at once.
    if (logic_.Selected()) TakeFields();
    if (!logic_.Accept()) {
        Message(this, RecordConditions::kBadDate);
        return false;
    }
    return true;
}

// ---- calculation range ----

CCalcRangeDlg::CCalcRangeDlg(wxWindow* parent, const CalcRangeLogic& logic)
    : wxDialog(parent, wxID_ANY, U("Max.Min.Avg. 計算範囲設定")), logic_(logic) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxTextCtrl(this, 1024, wxString::FromUTF8(logic_.CurrentStartText()),
                            wxDefaultPosition, wxSize(320, -1), wxTE_READONLY),
             0, wxALL, 3);
    top->Add(new wxTextCtrl(this, 1026, wxString::FromUTF8(logic_.CurrentEndText()),
                            wxDefaultPosition, wxSize(320, -1), wxTE_READONLY),
             0, wxALL, 3);
    constexpr int startIds[6] = {1025, 1028, 1030, 1032, 1034, 1036};
    constexpr int endIds[6] = {1027, 1029, 1031, 1033, 1035, 1037};
    constexpr const char* units[6] = {"年", "月", "日", "時", "分", "秒"};
    for (int half = 0; half < 2; ++half) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (int i = 0; i < 6; ++i) {
            // A reference to the array element, so the assignment below stores the new control in
            // fields_. The order is that of logic_.fields: half 1 and i 2 give index 8, the end's
            // day.
            auto*& f = fields_[half * 6 + i];
            f = new wxTextCtrl(this, half ? endIds[i] : startIds[i], {}, wxDefaultPosition,
                               wxSize(i ? 36 : 52, -1));
            f->SetMaxLength(7);
            row->Add(f, 0, wxALL, 2);
            row->Add(new wxStaticText(this, wxID_ANY, U(units[i])), 0, wxALIGN_CENTER_VERTICAL);
        }
        row->Add(new wxStaticText(this, wxID_ANY, U(half ? "まで" : "から")), 0,
                 wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
        top->Add(row, 0, wxALL, 2);
    }
    auto* whole = new wxButton(this, 1039, U("ｸﾞﾗﾌ全体"));
    // Only fills the fields, which the user can still edit; the range is taken at OK.
    whole->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        logic_.FillWholeGraph();
        ShowFields();
    });
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(whole, 0, wxALL, 3);
    row->Add(HelpButton(this, 1040, help_topic::kCalcRange), 0, wxALL, 3);
    top->Add(row);
    top->Add(OkCancel(this, [this] { return Accept(); }), 0, wxEXPAND | wxALL, 3);
    SetSizerAndFit(top);
    ShowFields();
}

void CCalcRangeDlg::ShowFields() {
    for (int i = 0; i < 12; ++i) fields_[i]->ChangeValue(wxString::FromUTF8(logic_.fields[i]));
}

bool CCalcRangeDlg::Accept() {
    // All twelve texts are copied back before the check, as the logic sees only its own strings
    // and not the controls.
    for (int i = 0; i < 12; ++i) logic_.fields[i] = fields_[i]->GetValue().utf8_string();
    const int r = logic_.Accept();
    if (r < 0) return true;
    // An index below 12 names the field of an invalid date, 8 for instance the end's day; moving
    // the focus there is the only sign given. At 12 the range as a whole is refused, so a message
    // appears and no single field is picked.
    if (r < 12) {
        fields_[r]->SetFocus();
        return false;
    }
    Message(this, CalcRangeLogic::kBadRange);
    return false;
}

// ---- about ----

namespace {
// Build settings: the maker's line and its web page.
constexpr const char* kMakerLine = CURVEX_MAKER_LINE;
// Serves both as the visible text and as the address opened on a click. It is a constant at
// namespace scope, so the click handler can use it without a capture.
constexpr const char* kMakerUrl = CURVEX_MAKER_PAGE;
}  // namespace

CAboutDlg::CAboutDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, U("カーヴェクスについて")) {
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    // The picture: the program's mark drawn in place of a bitmap resource.
    wxBitmap picture(48, 48);
    {
        // The inner block ends the memory DC's life, which releases the bitmap; a bitmap still
        // selected into a DC must not be used elsewhere.
        wxMemoryDC m(picture);
        m.SetBackground(*wxWHITE_BRUSH);
        m.Clear();
        // Packed like the colours of the graph, red lowest: red 0xFF, green 0, blue 0xAF.
        m.SetPen(wxPen(ColourOf(0xAF00FF), 3));
        const wxPoint curve[5] = {{4, 36}, {14, 20}, {24, 30}, {34, 10}, {44, 18}};
        m.DrawLines(5, curve);
    }
    top->Add(new wxStaticBitmap(this, 1216, picture), 0, wxALL, 10);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    texts->Add(new wxStaticText(this, 1214, U("カーヴェクス Version 1.63")), 0, wxALL, 3);
    texts->Add(new wxStaticText(this, 1215, U(kMakerLine)), 0, wxALL, 3);
    // A plain text made to act as a link by the three mouse handlers below: entering and leaving
    // change its look, and releasing the left button opens the page.
    link_ = new wxStaticText(this, 1464, U(kMakerUrl));
    link_->SetForegroundColour(ColourOf(linkColour_));
    link_->Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent&) { Hover(true); });
    link_->Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) { Hover(false); });
    link_->Bind(wxEVT_LEFT_UP, [](wxMouseEvent&) { nq::process::openDocument(kMakerUrl); });
    texts->Add(link_, 0, wxALL, 3);
    // Needs no handler: the stock id lets wxDialog close by itself, and there is nothing to check.
    texts->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALIGN_RIGHT | wxALL, 3);
    top->Add(texts, 1, wxEXPAND | wxALL, 4);
    SetSizerAndFit(top);
}

void CAboutDlg::Hover(bool over) {
    // Red while the pointer is over the link and blue otherwise, as the low byte is red.
    const std::uint32_t colour = over ? 0x0000FF : 0xFF0000;
    link_->SetCursor(over ? wxCursor(wxCURSOR_HAND) : wxNullCursor);
    // linkColour_ remembers what is shown, so a repeated event with the same state causes no
    // repaint.
    if (colour == linkColour_) return;
    linkColour_ = colour;
    link_->SetForegroundColour(ColourOf(colour));
    link_->Refresh();
    // Paints at once instead of waiting for the next paint event, so the colour follows the
    // pointer without delay.
    link_->Update();
}

// ---- the open dialog ----

wxString OpenPreviewHook::Describe(const std::string& path, CXmlLogFile& xml) {
    std::string text = PreviewFile(path, xml);
    // The window layer breaks lines at "\n" alone.
    for (std::size_t p; (p = text.find("\r\n")) != std::string::npos;) text.erase(p, 1);
    // Converted last, after the line ends were edited as bytes. That works on CP932 text because
    // the second byte of a character is never as low as a carriage return or line feed.
    return FromCp932(text);
}

// Called by wxWidgets while it builds the file dialog. The text starts empty and is filled by
// UpdateCustomControls; box_ belongs to the dialog, not to this hook.
void OpenPreviewHook::AddCustomControls(wxFileDialogCustomize& customizer) {
    customizer.AddStaticText(U("選択ファイルの情報"));
    box_ = customizer.AddStaticText(wxString());
}

// wxWidgets may call this repeatedly for one selection, so shown_ keeps the same file from being
// read again each time. With nothing selected the last description stays.
void OpenPreviewHook::UpdateCustomControls() {
    const std::string path = dialog_.GetCurrentlySelectedFilename().utf8_string();
    if (path.empty() || path == shown_ || !box_) return;
    shown_ = path;
    box_->SetLabelText(Describe(path, xml_));
}

// Returns the chosen paths in UTF-8, or an empty list on cancel. xml is the caller's object and is
// lent to the preview for as long as the dialog is open.
std::vector<std::string> AskOpenPaths(wxWindow* parent, CXmlLogFile& xml, const wxString& folder) {
    // The filter comes as CP932. Bars at its end are removed because wxWidgets expects plain pairs
    // of description and pattern: "Logs|*.x||" becomes "Logs|*.x".
    wxString filter = FromCp932(OpenFilter());
    while (filter.EndsWith("|")) filter.RemoveLast();
    wxFileDialog dlg(parent, U(kOpenTitle), folder, U(kOpenInitialName), filter,
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    // The hook must be set before ShowModal and live until it returns. Declared after dlg, it is
    // destroyed first, so its reference to the dialog stays valid throughout.
    OpenPreviewHook hook(dlg, xml);
    dlg.SetCustomizeHook(hook);
    if (dlg.ShowModal() != wxID_OK) return {};
    // Every chosen file, however long their names are together.
    wxArrayString paths;
    dlg.GetPaths(paths);
    std::vector<std::string> out;
    for (const wxString& p : paths) out.push_back(p.utf8_string());
    return out;
}
