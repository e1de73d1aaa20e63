#include "main/AboutDlg844DC_ui.h"

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "app/AppStartup.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

constexpr unsigned kTextAbout = 101;  // "バージョン情報(&A)..."
const wchar_t* const kProductLine = L"KVX-844DC Settings Utility Version 2.02 (JP)";
const wchar_t* const kMakerNotice = L"Copyright (C) NORVAQ CORPORATION";
// The title bar's icon and buttons beside the title, in pixels.
constexpr int kTitleBarAllowance = 130;

int TextWidth(const wxString& text, const wxFont& font) {
    wxCoord width = 0, height = 0;
    wxMemoryDC dc;
    dc.SetFont(font);
    dc.GetTextExtent(text, &width, &height);
    return width;
}

wxIcon DrawIcon() {
    // A collector's face: a dark case with its display and two buttons.
    wxBitmap bitmap(32, 32);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(wxPen(wxColour(20, 40, 90)));
        dc.SetBrush(wxBrush(wxColour(40, 80, 160)));
        dc.DrawRoundedRectangle(2, 2, 28, 28, 5);
        dc.SetBrush(wxBrush(wxColour(200, 230, 200)));
        dc.DrawRectangle(7, 7, 18, 10);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.DrawCircle(11, 23, 2);
        dc.DrawCircle(21, 23, 2);
    }
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    return icon;
}

}  // namespace

const wxIcon& AppIcon() {
    static const wxIcon icon = DrawIcon();
    return icon;
}

std::wstring AboutMenuText() {
    return LoadText(kTextAbout);
}

namespace {

// "バージョン情報(&A)..." as a window title: without its access key and dots, with the program.
std::wstring AboutTitle() {
    std::wstring text = AboutMenuText();
    if (const auto open = text.find(L"(&"); open != std::wstring::npos) {
        const auto close = text.find(L')', open);
        text.erase(open, close == std::wstring::npos ? std::wstring::npos : close - open + 1);
    }
    std::erase(text, L'&');
    while (!text.empty() && text.back() == L'.') text.pop_back();
    return text + L" " + GetAppTitle();
}

}  // namespace

AboutDlg844DC::AboutDlg844DC(wxWindow* parent) : wxDialog(parent, 100, AboutTitle()) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticBitmap(this, wxID_ANY, wxBitmap(AppIcon())), 0, wxALL, 12);
    auto* lines = new wxBoxSizer(wxVERTICAL);
    lines->Add(new wxStaticText(this, wxID_ANY, kProductLine), 0, wxTOP, 12);
    lines->Add(new wxStaticText(this, wxID_ANY, kMakerNotice), 0, wxTOP, 6);
    row->Add(lines, 1, wxRIGHT, 12);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row);
    column->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALIGN_RIGHT | wxALL, 12);
    SetSizerAndFit(column);
    // The window manager draws the title in its own font beside its icon and buttons, and cuts
    // what does not fit: the box is made wide enough for the title in a bold font, with room
    // for the title bar's icon and three buttons.
    wxFont titleFont = GetFont().Bold();
    titleFont.SetPointSize(titleFont.GetPointSize() + 1);
    const int want = TextWidth(GetTitle(), titleFont) + FromDIP(kTitleBarAllowance);
    if (GetClientSize().x < want) {
        SetMinClientSize(wxSize(want, GetClientSize().y));
        SetClientSize(want, GetClientSize().y);
    }
    SetEscapeId(wxID_OK);
    CentreOnParent();
}
