/*
 * Keeps a fault's two codes and words them for what() and the log.
 */
#include "ComLibException.h"

#include "ComTextConvert.h"

namespace norvaq::com {
namespace {

std::string CodeMessage(int code, int subcode) {
    std::string text = FormatStdString("ComLibException (%d", code);
    // Codes 2 and 7 give "ComLibException (2,7)"; with subcode 0 the comma part is left out,
    // whereas describe prints both numbers regardless.
    if (subcode != 0) text += FormatStdString(",%d", subcode);
    return text + ")";
}

}  // namespace

ComLibException::ComLibException(int code, const std::string& message)
    : std::runtime_error(message), m_code(code), m_subcode(0) {}

ComLibException::ComLibException(int code, int subcode)
    : std::runtime_error(CodeMessage(code, subcode)), m_code(code), m_subcode(subcode) {}

std::string ComLibException::describe() const {
    return FormatStdString("ComLibException m_code=%d m_subcode=%d", m_code, m_subcode);
}

}  // namespace norvaq::com
