#pragma once
// The language of the texts the system's libraries show for a program (GTK's stock buttons and
// file dialogs come from their gettext catalogues), chosen by the message language alone: the
// numeric, time and character-type categories stay "C", which the file exports and the number
// parsing of the programs rely on, and nothing the programs read from the environment to pick
// their own forms (LC_ALL, LC_MESSAGES, LANG) changes.
#include <optional>
#include <string>
#include <string_view>

namespace nq::language {

// The ISO 639-1 code of a locale name as the Windows run time's setlocale takes it ("Japanese",
// "japanese_Japan.932", "jpn", "English_United States.1252") or of a POSIX one ("ja_JP.UTF-8",
// "ja"); empty for a name it does not know.
std::string codeOfLocaleName(std::string_view name);

// The UTF-8 locale Linux names the language by ("ja" -> "ja_JP.UTF-8"); empty when unknown.
std::string posixLocaleOf(std::string_view code);

// LC_MESSAGES from the language's locale when that is installed, else "C.UTF-8", and
// LANGUAGE=code, through which gettext then answers in that language with the
// catalogues that are installed even where no locale of the language is. Returns the locale
// LC_MESSAGES took.
std::string setMessageLanguage(const std::string& code);

// LANGUAGE as the user's session gave it to this process (nullopt: not set), before
// setMessageLanguage changed it: what the desktop's own programs get (nq::process::openDocument),
// so that a browser opened from a Japanese program keeps the user's language.
std::optional<std::string> userLanguage();

}  // namespace nq::language
