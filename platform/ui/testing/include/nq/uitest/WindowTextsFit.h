#pragma once
// Whether a window shows its texts whole, for the window tests: each label's text, as wrapped,
// measured in the control's own font, fits the control's rectangle; no two shown sibling
// controls overlap, so that none hides another's text. Each finding is one readable line.
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <string>
#include <vector>

namespace xtest {

// The text a control shows: its label without the access-key marks.
inline wxString ShownText(wxWindow* w) {
    if (auto* c = dynamic_cast<wxControl*>(w)) return c->GetLabelText();
    return w->GetLabel();
}

inline std::string Describe(wxWindow* w) {
    return std::string(wxString(w->GetClassInfo()->GetClassName()).utf8_str()) + " \"" +
           std::string(ShownText(w).utf8_str()) + "\"";
}

// The text's extent in the control's font, every line of it.
inline wxSize TextExtent(wxWindow* w, const wxString& text) {
    wxClientDC dc(w);
    dc.SetFont(w->GetFont());
    wxCoord width = 0, height = 0;
    dc.GetMultiLineTextExtent(text, &width, &height);
    return wxSize(width, height);
}

// Labels that do not fit their controls, under top (itself included).
inline std::vector<std::string> ClippedLabels(wxWindow* top) {
    std::vector<std::string> out;
    auto check = [&out](wxWindow* w) {
        if (!w->IsShown()) return;
        const bool labelled = dynamic_cast<wxStaticText*>(w) || dynamic_cast<wxButton*>(w) ||
                              dynamic_cast<wxCheckBox*>(w) || dynamic_cast<wxRadioButton*>(w);
        const wxString text = ShownText(w);
        if (!labelled || text.empty()) return;
        const wxSize need = TextExtent(w, text), have = w->GetClientSize();
        if (need.x > have.x || need.y > have.y)
            out.push_back(Describe(w) + " needs " + std::to_string(need.x) + "x" +
                          std::to_string(need.y) + ", has " + std::to_string(have.x) + "x" +
                          std::to_string(have.y));
    };
    std::vector<wxWindow*> todo{top};
    while (!todo.empty()) {
        wxWindow* w = todo.back();
        todo.pop_back();
        if (w != top && w->IsTopLevel()) continue;
        check(w);
        for (wxWindow* child : w->GetChildren()) todo.push_back(child);
    }
    return out;
}

// Shown sibling controls whose rectangles overlap, under top. A static box frames its
// neighbours and is left out.
inline std::vector<std::string> OverlappingSiblings(wxWindow* top) {
    std::vector<std::string> out;
    std::vector<wxWindow*> todo{top};
    while (!todo.empty()) {
        wxWindow* parent = todo.back();
        todo.pop_back();
        std::vector<wxWindow*> shown;
        for (wxWindow* child : parent->GetChildren()) {
            if (child->IsTopLevel() || !child->IsShown()) continue;
            todo.push_back(child);
            if (!dynamic_cast<wxStaticBox*>(child)) shown.push_back(child);
        }
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                if (shown[i]->GetRect().Intersects(shown[j]->GetRect()))
                    out.push_back(Describe(shown[i]) + " overlaps " + Describe(shown[j]));
    }
    return out;
}

}  // namespace xtest
