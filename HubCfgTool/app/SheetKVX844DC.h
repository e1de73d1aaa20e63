#pragma once
// The settings utility's form of the settings sheet: its five pages (base unit, remote units,
// repeaters, wireless route, tools; the tools page alone without a collector), the width of its
// navigation list, its button captions, and the main dialog's caption and connection.
#include <memory>
#include <string>
#include <vector>

#include "ConnectionInfo.h"
#include "app/PageSettings.h"

class PrmBase;

// String ids of the page captions.
enum : unsigned {
    kCaptionBaseUnitPage = 2618,     // "親機設定"
    kCaptionRemoteUnitsPage = 2324,  // "子機設定"
    kCaptionRepeatersPage = 2349,    // "中継機設定"
    kCaptionRoutePage = 2354,        // "無線ルート設定"
    kCaptionToolsPage = 2611,        // "ツール"
};

// The pages of the sheet in their order.
std::vector<std::shared_ptr<PageSettings>> MakeSheetKVX844DCPages(bool noCollector);

// A page with controls of its own in place of the plain page of that caption (string id); the
// program's window layer installs them before the sheet is made.
using SheetPageMaker = std::shared_ptr<PageSettings> (*)();
void SetSheetPageMaker(unsigned captionId, SheetPageMaker maker);

// The navigation list's width in pixels, string 1025.
int SheetNavigationWidth();

// The button captions by control id (1000 to 1004): strings 2023, 2030, 2025, 2027, 2026.
std::wstring SheetButtonCaption(int id);

// The connection of the pages: USB, with the serial, name and description of the parameter
// set's unit information (0 and empty texts when it holds none).
norvaq::com::ConnectionInfo ConnectionFromPrmBase(const PrmBase* prmBase);

// "%08X - <title>" (string 2062) for the collector's serial, the title alone for serial 0. The
// serial is the USB part's for a USB connection, else the LAN part's serial word.
std::wstring MainDialogCaption(const norvaq::com::ConnectionInfo& connection);

// A page whose controls are not there yet: it offers the buttons of its kind and opens its help
// topic.
class PageBasic844DC : public PageSettings {
  public:
    using HelpOperation = void (*)();
    PageBasic844DC(std::wstring caption, bool applyAndUndo, HelpOperation help)
        : PageSettings(std::move(caption)), applyAndUndo_(applyAndUndo), help_(help) {}
    bool HasApply() const override { return applyAndUndo_; }
    bool HasUndo() const override { return applyAndUndo_; }
    void Help() override {
        if (help_) help_();
    }

  private:
    bool applyAndUndo_;
    HelpOperation help_;
};
