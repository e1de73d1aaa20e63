/*
 * Lays out two groups of radio buttons side by side, sets one button in each from the caller's
 * numbers and gives the choices back as the same numbers. The getters read the live controls, so
 * they must be called while the dialog still exists.
 */
#include "dialogs/TextFormatDlg_ui.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "dialogs/ViewDialogs_ui.h"

namespace {
wxString U(const char* utf8) {
    return wxString::FromUTF8(utf8);
}
}  // namespace

CTextFormatDlg::CTextFormatDlg(wxWindow* parent, int separator, int range)
    : wxDialog(parent, wxID_ANY, U("ﾃｷｽﾄ保存形式")) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* sepBox = new wxStaticBoxSizer(wxVERTICAL, this, U("区切り文字"));
    const char* sepTexts[4] = {"ｶﾝﾏ", "ﾀﾌﾞ", "ｽﾍﾟｰｽ", "ｾﾐｺﾛﾝ"};
    for (int i = 0; i < 4; ++i) {
        // The first button opens the group that the later ones join. Ids count up from kIdComma,
        // so the order of sepTexts must match both the enum and the numbers that Separator
        // returns.
        separators_[i] =
            new wxRadioButton(sepBox->GetStaticBox(), kIdComma + i, U(sepTexts[i]),
                              wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        sepBox->Add(separators_[i], 0, wxALL, 3);
    }
    auto* rangeBox = new wxStaticBoxSizer(wxVERTICAL, this, U("保存範囲"));
    const char* rangeTexts[2] = {"ﾃﾞｰﾀ全体", "表示範囲のみ"};
    for (int i = 0; i < 2; ++i) {
        ranges_[i] = new wxRadioButton(rangeBox->GetStaticBox(), kIdWhole + i, U(rangeTexts[i]),
                                       wxDefaultPosition, wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        rangeBox->Add(ranges_[i], 0, wxALL, 3);
    }
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(sepBox, 1, wxEXPAND | wxALL, 5);
    row->Add(rangeBox, 1, wxEXPAND | wxALL, 5);
    top->Add(row, 1, wxEXPAND);
    top->Add(OkCancel(this), 0, wxEXPAND | wxALL, 5);
    SetSizerAndFit(top);
    // An unknown separator number falls back to the first button, and a range other than 1 to the
    // whole data.
    separators_[separator >= 0 && separator < 4 ? separator : 0]->SetValue(true);
    ranges_[range == 1 ? 1 : 0]->SetValue(true);
}

int CTextFormatDlg::Separator() const {
    for (int i = 0; i < 4; ++i)
        if (separators_[i]->GetValue()) return i;
    return 0;
}

int CTextFormatDlg::Range() const {
    return ranges_[1]->GetValue() ? 1 : 0;
}
