#pragma once
// Dialog 316, the progress window of the data-information read and the delete: modeless, a
// child of the view, one line of text (control 1023) and "閉じる" (1), which only hides it; the
// next text shows it again.
#include <wx/dialog.h>

#include <string>

class wxStaticText;

class CDspMessage : public wxDialog {
  public:
    // Centred on `view`'s window rectangle, not yet shown.
    explicit CDspMessage(wxWindow* view);

    void SetText(const std::wstring& text);
    std::wstring Text() const;

  private:
    wxStaticText* text_ = nullptr;
};
