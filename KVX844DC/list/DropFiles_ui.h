#pragma once
// Dragging downloaded files out of the list, as the drop-files block offers them.
#include <span>

#include "list/DropFiles.h"

class wxDataViewEvent;

// Lets the user drag the files of the slots out of the program (copy or move): the list's
// drag takes the files as its data; with none to offer the drag does not start.
void BeginFileDrag(wxDataViewEvent& drag, std::span<const PathSlot> paths);
