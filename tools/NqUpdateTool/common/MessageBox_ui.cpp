/*
 * Routes each prompt to a replaceable answer function, or to a modal wxMessageDialog while that
 * function is empty, as it is until set.
 */
#include "common/MessageBox_ui.h"

#include <wx/msgdlg.h>

namespace {

MessageBoxAnswer& Answer() {
    static MessageBoxAnswer answer;
    return answer;
}

}  // namespace

int DoMessageBox(const std::wstring& prompt, long style, wxWindow* parent) {
    if (Answer()) return Answer()(prompt, style);
    wxMessageDialog box(parent, prompt, L"NqUpdateTool", style);
    return box.ShowModal();
}

void SetMessageBoxAnswer(MessageBoxAnswer answer) {
    Answer() = std::move(answer);
}
