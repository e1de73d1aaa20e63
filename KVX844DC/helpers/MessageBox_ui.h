#pragma once
// Every message box of the collector manager goes through here, so that each carries the
// caption of string 57344, whatever its text, and is wide enough to show that caption whole.
#include <string>

class wxWindow;

// style: wxOK, wxYES_NO, wxICON_INFORMATION, ... as for wxMessageDialog. Returns wxID_OK,
// wxID_YES, wxID_NO or wxID_CANCEL. Window thread only.
int DoMessageBox(const std::wstring& prompt, long style, wxWindow* parent = nullptr);

// The width a dialog needs for the window manager to show its whole title: the title in the
// bold window font, and room for the title bar's icon and buttons.
int TitleBarWidth(const std::wstring& title);
