#pragma once
// The viewer's command numbers as wx menu ids. wx keeps menu ids within 16 bits, so the
// framework's numbers above that (57600 and on, the bars' 0xE800 and 0xE801) travel as wx's
// stock ids or ids of our own; the command numbers stay what the help context ids are made of.
#include <wx/string.h>

#include <string>

int WxIdOf(int command);
// 0 for an id that is no command of the viewer.
int CommandOfWxId(int wxId);
// A menu text of the command table for wx: the arrows of an accelerator become key names.
wxString MenuLabel(const char* utf8);
