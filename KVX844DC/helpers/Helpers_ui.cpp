/*
 * Puts the table texts of a model or graph file kind into a save dialog, and opens help books with
 * a fallback message. Both choosers fetch their texts from ModelTexts and meet in ChooseSaveFile,
 * so a code outside the tables still reaches the dialog, with empty texts.
 */
#include "helpers/Helpers_ui.h"

#include <wx/defs.h>

#include "helpers/HelpTopics.h"
#include "helpers/MessageBox_ui.h"
#include "helpers/ModelTexts.h"
#include "nq/resources.h"
#include "nq/ui/dialogs.h"
#include "nq/ui/help.h"
#include "text/LoadText.h"

namespace {

std::wstring ChooseSaveFile(const SaveFileTexts& texts, const std::wstring& initialFolder) {
    return nq::ui::chooseSaveFile(nullptr,
                                  {texts.extension, texts.fileName, texts.filter, initialFolder});
}

}  // namespace

std::wstring ChooseSaveFileForModel(std::uint16_t model, const std::wstring& initialFolder) {
    return ChooseSaveFile(SaveFileTextsForModel(model), initialFolder);
}

std::wstring ChooseSaveFileForKind(int kind, const std::wstring& initialFolder) {
    return ChooseSaveFile(SaveFileTextsForKind(kind), initialFolder);
}

void ShowHelpContext(const std::wstring& helpFile, int contextId) {
    if (nq::ui::showHelpContext(helpFile, contextId)) return;
    // In place of HTML Help's own message: the book did not open.
    const size_t slash = helpFile.find_last_of(L"/\\");
    // A path without a separator is itself the name, where FileNamePart would return an empty
    // text.
    const std::wstring name = slash == std::wstring::npos ? helpFile : helpFile.substr(slash + 1);
    DoMessageBox(nq::resources::fillTexts(kvx844dc::LoadText(kTextHelpUnopened), {name}),
                 wxOK | wxICON_EXCLAMATION);
}
