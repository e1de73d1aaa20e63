#include "list/DropFiles_ui.h"

#include <wx/dataobj.h>
#include <wx/dataview.h>
#include <wx/dnd.h>

#include <new>

void BeginFileDrag(wxDataViewEvent& drag, std::span<const PathSlot> paths) {
    try {
        // The drag offers what the block holds, as a data source offers its CF_HDROP block.
        const std::vector<std::wstring> files = DropFilesPaths(BuildDropFilesBlock(paths));
        if (files.empty()) {
            drag.Veto();
            return;
        }
        auto* data = new wxFileDataObject;
        for (const std::wstring& f : files) data->AddFile(f);
        drag.SetDataObject(data);  // the list's drag owns it
        drag.SetDragFlags(wxDrag_AllowMove);
    } catch (const std::bad_alloc&) {
        drag.Veto();  // no block, no drag
    }
}
