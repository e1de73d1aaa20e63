// The one wx application of the unit-dialog test program, for every test file in it.
#include "tests/gui/WxTestApp.h"

namespace {
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new WxEnvironment);
}  // namespace
