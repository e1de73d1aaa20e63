/*
 * Converts code page 932 bytes to wxString through wide characters.
 */
#include "text/CurvexText_ui.h"

#include "nq/codepage.h"

namespace curvex {

wxString FromCp932(const std::string& cp932) {
    return wxString(nq::codepage::toWide(cp932, nq::codepage::kCp932));
}

}  // namespace curvex
