#pragma once
// CTextFormatDlg: the text export's format, the separator (ｶﾝﾏ, ﾀﾌﾞ, ｽﾍﾟｰｽ, ｾﾐｺﾛﾝ) and the range
// (ﾃﾞｰﾀ全体, 表示範囲のみ). The caller gives the last choice and reads the new one after OK.
#include <wx/dialog.h>

class wxRadioButton;

class CTextFormatDlg : public wxDialog {
  public:
    enum : int {
        kIdComma = 1061,
        kIdTab = 1062,
        kIdSpace = 1063,
        kIdSemicolon = 1064,
        kIdWhole = 1065,
        kIdShown = 1066,
    };
    CTextFormatDlg(wxWindow* parent, int separator, int range);
    int Separator() const;
    int Range() const;

  private:
    wxRadioButton* separators_[4] = {};
    wxRadioButton* ranges_[2] = {};
};
