#pragma once
// The viewer's code-page-932 texts as the windows show them.
#include <wx/string.h>

#include <string>

namespace curvex {

wxString FromCp932(const std::string& cp932);

}  // namespace curvex
