// LensChooser: "LensChooser <file.lkz>" starts the viewer that can show the file.
#include <cstdio>

#include "LensChooser.h"
#include "nq/log.h"
#include "nq/paths.h"

int main(int argc, char** argv) {
    // No window to tell anything in: what went wrong goes to the desktop's session log.
    nq::log::setSink(
        [](nq::log::Level, const char* module, const std::string& message) {
            std::fprintf(stderr, "%s: %s\n", module, message.c_str());
        },
        nq::log::Level::Warning);
    return LensChooserMain(argc, argv, nq::paths::programDir());
}
