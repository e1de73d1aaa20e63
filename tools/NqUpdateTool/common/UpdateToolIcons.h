#pragma once
// The update checker's pictures by id (UpdateToolIcons_ui.h draws them). Window-free, so that the
// background flow can name the tray's.
inline constexpr int kProgramIcon = 128;
inline constexpr int kTrayIdle = kProgramIcon;  // the tray at rest shows the program's icon
inline constexpr int kTrayChecking = 131;       // while a check runs
