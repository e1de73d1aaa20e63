/*
 * Translates between an integer value and its option text. list_ holds the pairs and is searched
 * by value for display and by text on input, while the base class keeps the texts alone for
 * rotation and the drop-down.
 */
#include "grid/PUPGPDropDownList.h"

#include "grid/InPlaceEdit.h"

PUPGPDropDownList::PUPGPDropDownList(std::wstring name, std::wstring description,
                                     std::uintptr_t data)
    : PUPGPBase(std::move(name), PropValue::Int(0), std::move(description), data) {
    AllowEdit(false);
}

void PUPGPDropDownList::SetOptions(const std::vector<PUPGPOption>& options) {
    if (&options != &list_) list_ = options;
    RemoveAllOptions();
    // AddOption drops repeated texts, so the base list can be shorter than list_.
    for (const auto& o : list_) AddOption(o.text);
}

std::wstring PUPGPDropDownList::FormatProperty() const {
    for (const auto& o : list_)
        if (o.value == value_.AsInt()) return o.text;
    return {};
}

bool PUPGPDropDownList::TextToVar(const std::wstring& text) {
    for (const auto& o : list_) {
        if (o.text == text) {
            value_ = PropValue::Int(o.value);
            break;
        }
    }
    // An unknown text leaves the value unchanged and still counts as handled; with repeated texts
    // the first pair wins.
    return true;
}

std::unique_ptr<PUPGPBaseEdit> PUPGPDropDownList::CreateInPlaceEdit(InPlaceEditSpec& spec) {
    spec = {};
    spec.readOnly = true;
    spec.defaultFormat = false;
    return std::make_unique<PUPGPBaseEdit>(this);
}
