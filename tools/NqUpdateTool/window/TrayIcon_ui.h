#pragma once
// The background check's icon in the desktop's notification area: its right-button menu has
// one item, "終了", which ends the program.
#include <wx/taskbar.h>

#include <functional>

class UpdateTrayIcon : public wxTaskBarIcon {
  public:
    enum { ID_TRAY_EXIT = 32772 };

    explicit UpdateTrayIcon(std::function<void()> onExit);
    // False when the desktop has no notification area.
    static bool Available();
    bool ShowImage(int image);

  protected:
    wxMenu* CreatePopupMenu() override;

  private:
    std::function<void()> onExit_;
};
