// AssistGate: the support page from the start menu. Its command line is not read.
#include "SupportPage.h"
#include "nq/suite.h"

int main() {
    nq::suite::startProgram("AssistGate");
    return AssistGateMain();
}
