// LensChooser: "LensChooser <file.lkz>" starts the viewer that can show the file.
#include "LensChooser.h"
#include "nq/paths.h"
#include "nq/suite.h"

int main(int argc, char** argv) {
    // No window to tell anything in: what went wrong goes to the desktop's session log and to
    // the program's log file.
    nq::suite::startProgram("LensChooser");
    return LensChooserMain(argc, argv, nq::paths::programDir());
}
