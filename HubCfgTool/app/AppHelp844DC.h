#pragma once
// The settings utility's help topics: one help object for the program, which opens its help
// book at the topic of each place with a help button, and which can close the help window it
// opened when the program ends.
#include <functional>
#include <memory>
#include <string>

// Topic ids of the help book (its map keeps the same numbers).
enum AppHelpTopic : int {
    kHelpBaseUnit = 0x14780A,
    kHelpRemoteUnits = 0x282814,
    kHelpRepeaters = 0x3C2814,
    kHelpRoute = 0x502814,
    kHelpTools = 0x642814,
    kHelpRecStart = 0x3CA00A,
    kHelpSignalTest = 0x50780A,
    kHelpMessage = 0x2819,
};

// "ヘルプファイル <%s> が起動できません。", with the help file's name: a topic that did not open.
inline constexpr unsigned kTextHelpUnopened = 57700;

class AppHelp844DC {
  public:
    virtual ~AppHelp844DC() = default;
    virtual void ShowBaseUnitHelp() = 0;
    virtual void ShowRemoteUnitsHelp() = 0;
    virtual void ShowRepeatersHelp() = 0;
    virtual void ShowRouteHelp() = 0;
    virtual void ShowToolsHelp() = 0;
    virtual void ShowRecStartHelp() = 0;
    virtual void ShowSignalTestHelp() = 0;
    virtual void ShowRemoteUnitHelp() = 0;  // the remote-unit dialogs: the remote-units topic
    virtual void ShowRepeaterHelp() = 0;    // the repeater dialog: the repeaters topic
    virtual void ShowMessageHelp() = 0;     // "説明" of a message box
};

// What opens the help window: the program's help viewer, or a recorder in tests.
class HelpViewer {
  public:
    virtual ~HelpViewer() = default;
    // Opens the book at the topic; true when a help window shows it.
    virtual bool ShowTopic(const std::wstring& helpFile, int topic) = 0;
    // Whether the window the last ShowTopic opened is still there.
    virtual bool IsWindowOpen() const = 0;
    // Closes that window.
    virtual void CloseWindow() = 0;
};

class AppHelp844DC_JP : public AppHelp844DC {
  public:
    explicit AppHelp844DC_JP(std::shared_ptr<HelpViewer> viewer);

    // Help file = the program's folder + "/" + string 1000 ("KVX844DCSetUty.chm"; the viewer
    // reads the book of that name). Always true.
    bool Init();
    // For tests and for a program started from elsewhere.
    void SetHelpFile(std::wstring path) { helpFile_ = std::move(path); }
    const std::wstring& HelpFile() const { return helpFile_; }

    void ShowBaseUnitHelp() override { Show(kHelpBaseUnit); }
    void ShowRemoteUnitsHelp() override { Show(kHelpRemoteUnits); }
    void ShowRepeatersHelp() override { Show(kHelpRepeaters); }
    void ShowRouteHelp() override { Show(kHelpRoute); }
    void ShowToolsHelp() override { Show(kHelpTools); }
    void ShowRecStartHelp() override { Show(kHelpRecStart); }
    void ShowSignalTestHelp() override { Show(kHelpSignalTest); }
    void ShowRemoteUnitHelp() override { Show(kHelpRemoteUnits); }
    void ShowRepeaterHelp() override { Show(kHelpRepeaters); }
    void ShowMessageHelp() override { Show(kHelpMessage); }

    // At program end: closes the help window when it is still open; a window the user closed
    // already is left alone. Forgets it either way.
    void CloseHelpWindow();
    bool HasHelpWindow() const { return windowShown_; }

  private:
    // Opens the topic; a book that does not open is reported to the user, naming it.
    void Show(int topic);
    std::wstring HelpFileName() const;

    std::shared_ptr<HelpViewer> viewer_;
    std::wstring helpFile_;
    bool windowShown_ = false;
};

// The application's help object; null before the program installs one (help buttons then do
// nothing).
std::shared_ptr<AppHelp844DC> TheAppHelp();
void SetAppHelp(std::shared_ptr<AppHelp844DC> help);

// What a dialog calls when its help button is pressed; the base opens nothing.
class ShowHelpFunctor {
  public:
    virtual ~ShowHelpFunctor() = default;
    virtual void Show() {}
};

// The remote-unit dialogs' help: the application's ShowRemoteUnitHelp.
class ShowHelpRemote : public ShowHelpFunctor {
  public:
    void Show() override;
};
