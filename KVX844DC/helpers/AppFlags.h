#pragma once
// How the frame's close and the long collector operations of the view cooperate. The frame
// asks an operation to stop by closeRequested; the operation, seeing it between two collector
// commands, ends and sets operationStopped; communicating is set while an operation holds the
// collector, so that closing first asks the user. Window thread only.
struct AppFlags {
    int closeRequested = 0;
    int operationStopped = 0;
    int communicating = 0;
};
