#pragma once
// A launch starter that notes what the launcher asked of the desktop, one line per call
// ("start <program> [arg]...", "open <target>", "help <file>", "tell <message>"), and then passes
// the call on to `next` when one is set, else answers with `succeed`.
#include <string>
#include <vector>

#include "LaunchAction.h"
#include "nq/codepage.h"

class RecordingStarter : public LaunchStarter {
  public:
    std::vector<std::string> calls;
    bool succeed = true;
    LaunchStarter* next = nullptr;

    bool showHelpBook(const std::string& f) override {
        calls.push_back("help " + f);
        return next ? next->showHelpBook(f) : succeed;
    }
    int startProgram(const std::string& p, const std::vector<std::string>& args) override {
        std::string call = "start " + p;
        for (const auto& a : args) call += " [" + a + "]";
        calls.push_back(call);
        return next ? next->startProgram(p, args) : succeed ? 4242 : -1;
    }
    bool openDocument(const std::string& t) override {
        calls.push_back("open " + t);
        return next ? next->openDocument(t) : succeed;
    }
    // Noted, never passed on: a message box would wait for a reader.
    void tellUser(const std::wstring& message) override {
        calls.push_back("tell " + nq::codepage::wideToUtf8(message));
    }
};
