#pragma once
// The settings utility's message dialog: an icon, the text and one or two buttons, sized to
// its text. Every message helper (MessageHelpers.h) shows itself through it.
#include <wx/dialog.h>

#include <string>

#include "app/MessageHelpers.h"

class wxButton;
class wxStaticBitmap;
class wxStaticText;

// Control ids of the template.
enum : int {
    kMsgIconControl = 521,
    kMsgTextControl = 535,
    kMsgFirstButton = 500,
    kMsgSecondButton = 501,
};

class DlgMessage844DC : public wxDialog {
  public:
    DlgMessage844DC(wxWindow* parent, const std::wstring& caption, const std::wstring& text,
                    int code1, int code2, int style);

    int Style() const { return style_; }
    wxStaticText* TextControl() const { return text_; }
    wxButton* FirstButton() const { return first_; }
    wxButton* SecondButton() const { return second_; }

  private:
    void Place();
    void OnFirst(wxCommandEvent&);
    void OnSecond(wxCommandEvent&);
    void OnClose(wxCloseEvent&);

    int style_;
    wxStaticBitmap* icon_ = nullptr;
    wxStaticText* text_ = nullptr;
    wxButton* first_ = nullptr;
    wxButton* second_ = nullptr;
};

// Shows each message modally in a DlgMessage844DC.
class DlgMessagePresenter : public MessagePresenter {
  public:
    int DoModal(const std::wstring& caption, const std::wstring& text, int code1, int code2,
                int style) override;
};
