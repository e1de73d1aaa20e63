#pragma once
// The shared helpers that open windows: the save dialogs and help by context id.
#include <cstdint>
#include <string>

class wxWindow;

// A save dialog (never an open dialog) that asks before overwriting, with the model's or graph
// file kind's extension, wildcard and filter, in initialFolder. The chosen path, or empty.
std::wstring ChooseSaveFileForModel(std::uint16_t model, const std::wstring& initialFolder);
std::wstring ChooseSaveFileForKind(int kind, const std::wstring& initialFolder);

// Opens the help book of helpFile at the context; a book that does not open (missing,
// unreadable, without the topic) gives a message naming it.
void ShowHelpContext(const std::wstring& helpFile, int contextId);
