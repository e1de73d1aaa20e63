#pragma once
// The toolkit's own texts in the program's language: wx's (message-box buttons, the stock
// labels, the help window) from its standard catalogue, GTK's (stock buttons, the file dialogs
// and their questions) from gettext. Call before the first window, after the application exists.
#include <string>

namespace nq::ui {

// wx's standard catalogue for `code` ("ja"); English needs none. A catalogue that is not
// installed is said in the diagnostic log, and wx's texts stay English.
void loadStockCatalogue(const std::string& code);

// The message language (nq::language::setMessageLanguage) and wx's catalogue.
void useStockLanguage(const std::string& code);

}  // namespace nq::ui
