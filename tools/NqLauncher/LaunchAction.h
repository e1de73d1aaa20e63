#pragma once
// What a launcher button does with its item. Help books open in the help viewer; programs start
// from their argument vector and documents and web addresses go to the desktop's handler, never
// through a shell. A target that is not there opens nothing and shows nothing: the launcher
// only notes it in the diagnostic log. A help book that does not open is told to the user, as
// the help viewer of the system would.
#include <string>
#include <vector>

#include "LaunchItem.h"

// How the launcher reaches the desktop. The program uses DesktopStarter (the help viewer,
// nq::process); tests put a recorder in its place.
class LaunchStarter {
  public:
    virtual ~LaunchStarter() = default;
    // A Windows help file "X.chm": its help book at the start page. False when it did not open.
    virtual bool showHelpBook(const std::string& helpFile) = 0;
    // The child's pid, or -1 when it did not start.
    virtual int startProgram(const std::string& program, const std::vector<std::string>& args) = 0;
    // A document, a folder or a web address with the desktop's handler.
    virtual bool openDocument(const std::string& pathOrUrl) = 0;
    // A message for the user, in a message box; returns once it has been read.
    virtual void tellUser(const std::wstring& message) = 0;
};

enum class LaunchKind {
    HelpBook,    // a target ending in ".chm", in any case
    Program,     // an executable regular file
    Document,    // any other file or folder that is there
    WebAddress,  // "scheme:..." with a scheme of two characters or more
    Missing,     // nothing there
};

// What the item's target is, looked up in the file system now.
LaunchKind ClassifyTarget(const std::string& target);

// Carries the item out. True when the starter took it (not whether the program then ran well).
// A help book that did not open is told to the user.
bool LaunchItemWith(const LaunchItem& item, LaunchStarter& starter);

// String 202: the message for a help book that did not open.
inline constexpr unsigned kHelpBookUnopenedText = 202;
// What the user is told when the item is a help book that did not open (string 202 naming the
// book's file); empty for anything else.
std::wstring UnopenedHelpBookMessage(const LaunchItem& item, bool started);
