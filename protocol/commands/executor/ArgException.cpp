/*
 * Builds the texts of an argument error and the makers that create one on demand. The constructor
 * hands the finished message to its base class, while describe composes its text from the stored
 * fields when called; both take the type's name from typeName.
 */
#include "ArgException.h"

#include "ComTextConvert.h"

namespace norvaq::com {
namespace {

std::string WhatText(int type, const std::string& name, int code) {
    std::string text = ArgException::typeName(type) + " \"" + name + "\"";
    if (code != 0) text += FormatStdString(" (%d)", code);
    return text;
}

}  // namespace

// WhatText is given the parameters because the base class is initialised before m_type and m_name.
ArgException::ArgException(int type, const std::string& name, int code)
    : ComLibException(code, WhatText(type, name, code)), m_type(type), m_name(name) {}

std::string ArgException::describe() const {
    return "ArgException m_type=" + typeName(m_type) + " m_name=" + m_name +
           FormatStdString(" m_code=%d", m_code);
}

std::string ArgException::typeName(int type) {
    switch (type) {
        case NotFound:
            return "NotFound";
        case NotNeed:
            return "NotNeed";
        case IllegalType:
            return "IllegalType";
        case IllegalValue:
            return "IllegalValue";
        case IllegalSettings:
            return "IllegalSettings";
        case Logic:
            return "Logic";
        default:
            return FormatStdString("Unkown(%d)", type);
    }
}

std::function<ArgException()> ArgException::IllegalTypeFunctor(const std::string& name, int code) {
    // Captures copies, so the maker stays usable after the caller's string is gone.
    return [name, code] { return ArgException(IllegalType, name, code); };
}

std::function<ArgException()> ArgException::IllegalValueFunctor(const std::string& name, int code) {
    return [name, code] { return ArgException(IllegalValue, name, code); };
}

}  // namespace norvaq::com
