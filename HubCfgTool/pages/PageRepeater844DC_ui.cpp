/*
 * Creates the repeaters page's window from the shared unit-list frame, giving it its own buttons,
 * measures and list control. It then attaches itself as the page's view, and FillList passes the
 * parameter set on to the list.
 */
#include "pages/PageRepeater844DC_ui.h"

#include <wx/button.h>
#include <wx/statbox.h>

#include "grid/DlgProperty_ui.h"
#include "pages/ListCtrlBase_ui.h"
#include "pages/PageRemoteUnit844DC_ui.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

constexpr UnitListPageWnd::ButtonSpec kButtons[] = {
    {kRepeatersRegister, 2327}, {kRepeatersDelete, 2331}, {kRepeatersProperties, 2336}};
constexpr unsigned kTextFrame = 2333;

}  // namespace

RepeatersPageWnd::RepeatersPageWnd(wxWindow* parent, std::shared_ptr<PageRepeater844DC> page)
    : UnitListPageWnd(parent, *page), pageRef_(std::move(page)), page_(*pageRef_) {
    Build(kTextFrame, [this] { return list_ = new LCRepeater(this); }, kButtons,
          {.top = 0,
           .descriptionRows = 4,
           .minimumButtonWidths = 5,
           .minimumExtra = 35,
           .lastButtonExtra = 0,
           .buttonsTakeFocus = false});
    // The view is set after Build, since FillList needs the list_ that Build's callback assigns.
    page_.SetView(this);
    page_.OnHover(kRepeatersRegister);
}

RepeatersPageWnd::~RepeatersPageWnd() {
    // The shared page may live longer than the window and must not keep a pointer to it.
    page_.SetView(nullptr);
}

void RepeatersPageWnd::FillList(const PrmBase& prmBase) {
    list_->Fill(prmBase);
}
