#pragma once
// The shared helpers that open windows: the save dialogs, help by context id and dragging
// downloaded files out of the list.
#include <cstdint>
#include <span>
#include <string>

#include "DropFiles.h"

class wxDataViewEvent;
class wxWindow;

// A save dialog (never an open dialog) that asks before overwriting, with the model's or graph
// file kind's extension, wildcard and filter, in initialFolder. The chosen path, or empty.
std::wstring ChooseSaveFileForModel(std::uint16_t model, const std::wstring& initialFolder);
std::wstring ChooseSaveFileForKind(int kind, const std::wstring& initialFolder);

// Opens the help book of helpFile at the context; a book that does not open (missing,
// unreadable, without the topic) gives a message naming it.
void ShowHelpContext(const std::wstring& helpFile, int contextId);

// Starts a program without arguments; when it cannot be started, says so (string 5022).
bool StartProgram(const std::string& path);

// Lets the user drag the files of the slots out of the program (copy or move): the list's
// drag takes the files as its data; with none to offer the drag does not start.
void BeginFileDrag(wxDataViewEvent& drag, std::span<const PathSlot> paths);
