#pragma once
// LoadText under its bare name, for the files that still call it without its namespace.
#include "text/LoadText.h"

using hubcfgtool::LoadText;
