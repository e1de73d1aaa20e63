#pragma once
// The update checker's message boxes, all with the program's name as caption.
#include <functional>
#include <string>

class wxWindow;

// style as for wxMessageDialog (wxOK, wxYES_NO, wxICON_INFORMATION, wxICON_NONE...). Returns
// wxID_OK, wxID_YES or wxID_NO. Window thread only.
int DoMessageBox(const std::wstring& prompt, long style, wxWindow* parent = nullptr);

// Window tests answer the boxes themselves: while set, every box goes to it instead.
using MessageBoxAnswer = std::function<int(const std::wstring& prompt, long style)>;
void SetMessageBoxAnswer(MessageBoxAnswer answer);
