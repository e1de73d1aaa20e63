#pragma once
// The communication log's file and its hidden switch.
//
// "KVX844DC_CommLog.txt" lies in the folder of the program's own files: every line recorded
// since the log was first switched on in this run, in the ANSI code page, each ended by CR LF.
// It is written once, when the program ends with the log on.
//
// The switch is a key combination in the data-set list: with Ctrl held, B and D pressed and
// held together (either order) ask "Debug Mode?"; Yes switches the log on, No off.
#include <string>
#include <vector>

std::string CommLogPath();
// False when the file could not be written; nothing is reported.
bool WriteCommLogFile(const std::string& path, const std::vector<std::wstring>& lines);

class DebugModeKeys {
  public:
    // A key went down (key: its upper-case letter, or anything else); true when the question
    // is to be asked now. A key already held (the keyboard's repeat) asks nothing again.
    bool KeyDown(int key, bool ctrlDown);
    void KeyUp(int key);
    // The user's answer to the question of the last KeyDown: whether the log is to be on.
    bool Answer(bool yes);

  private:
    bool bMarked_ = false, dMarked_ = false;  // pressed with Ctrl, not yet released
    bool bDown_ = false, dDown_ = false;
    int lastKey_ = 0;
};
