#pragma once
// Help by topic id. A Windows help file "X.chm" becomes our help book "X.htb" beside it (zipped
// HTML whose contents entries carry the topic ids as decimal "ID" parameters; id 0 is the book's
// default topic). Each book has one help window for the program's life, as HTML Help reuses its
// viewer: a second request brings it to the front at the new topic. The window never blocks the
// window that asked, a running modal dialog included, and the program closes it when it ends.
// A book that cannot be shown opens nothing and says nothing here: the program tells the user,
// in its own words.
#include <functional>
#include <string>

class wxFrame;
class wxTopLevelWindow;

namespace nq::ui {

// The help book a help-file path names: ".chm" replaced by ".htb", "\" read as "/".
std::wstring helpBookFor(const std::wstring& helpFile);

// Shows the book at the topic, in front. False, with nothing shown, when the book is missing,
// cannot be read or does not map the topic.
bool showHelpContext(const std::wstring& helpFile, int topic);

// Shows the book at its start page with its contents beside it. False as above.
bool showHelpContents(const std::wstring& helpFile);

// The help window of the book when it is open, else null.
wxTopLevelWindow* helpWindowOf(const std::wstring& helpFile);
// The title of the page the book's help window shows; empty when it is not open.
std::wstring shownHelpTitle(const std::wstring& helpFile);
// Whether any help window is open.
bool anyHelpWindowOpen();
// Closes every help window; what the program does as it ends. One the user closed is gone
// already and left alone.
void closeHelpWindows();

// F1 as the help key of a frame, which GTK does not turn into a help event: onWindow runs for
// F1 in the frame; onMenuEntry for F1 while one of the frame's menus is open, with the id of the
// highlighted entry (0 when none), after the menu has closed.
void bindHelpKey(wxFrame* frame, std::function<void()> onWindow,
                 std::function<void(int menuId)> onMenuEntry);

}  // namespace nq::ui
