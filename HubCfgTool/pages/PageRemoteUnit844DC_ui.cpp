/*
 * Connects the settings pages to their windows and implements the remote-units window with its
 * description pane. InstallSheetPages registers a maker under each page's caption;
 * CreateSheetPageWindow then finds a page's concrete type by dynamic cast and creates the window
 * for it. The remote-units window shares ownership of its page and registers itself as the page's
 * view, so unit lists reach the list control through FillList until the destructor clears the
 * view.
 */
#include "pages/PageRemoteUnit844DC_ui.h"

#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/statbox.h>

#include "app/SheetKVX844DC.h"
#include "grid/DlgProperty_ui.h"
#include "pages/DescriptionLines.h"
#include "pages/ListCtrlBase_ui.h"
#include "pages/PageBaseUnit844DC_ui.h"
#include "pages/PageRepeater844DC_ui.h"
#include "pages/PageRoute844DC_ui.h"
#include "pages/PageTools844DC_ui.h"
#include "text/LoadText.h"

using hubcfgtool::LoadText;

namespace {

constexpr UnitListPageWnd::ButtonSpec kButtons[] = {{kRemoteUnitsRegister, 2276},
                                                    {kRemoteUnitsDelete, 2280},
                                                    {kRemoteUnitsProperties, 2285},
                                                    {kRemoteUnitsRecStart, 5009}};
constexpr unsigned kTextFrame = 2282;

std::shared_ptr<PageSettings> MakeRemoteUnitsPage() {
    return std::make_shared<PageRemoteUnit844DC>();
}

}  // namespace

WndDescription::WndDescription(wxWindow* parent) : wxWindow(parent, wxID_ANY) {
    // OnPaint draws through wxAutoBufferedPaintDC, which requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &WndDescription::OnPaint, this);
}

void WndDescription::Set(const std::wstring& t, const std::wstring& x) {
    title = t;
    text = x;
    // No background erase is needed, since OnPaint clears the whole pane itself.
    Refresh(false);
}

void WndDescription::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    wxRect r = GetClientRect();
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(r);
    r.Deflate(3);
    wxFont bold = AppDialogFont().Bold();
    dc.SetFont(bold);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    // Measures in whatever font the dc holds at the call: bold for the heading, the plain dialog
    // font for the lines below it. The SetFont calls therefore have to come before the measuring.
    auto width = [&dc](const std::wstring& t) { return dc.GetTextExtent(wxString(t.c_str())).x; };
    const wxString heading(EllipsizedLine(title, r.width, width).c_str());
    dc.DrawText(heading, r.x, r.y);
    // An empty title still takes the height of an "X" line, so the text starts below a title line
    // even when there is none.
    const int used = dc.GetTextExtent(heading.empty() ? wxString("X") : heading).y + 2;
    r.y += used;
    r.height -= used;
    dc.SetFont(AppDialogFont());
    // Lines of whole characters that fit; where the text goes on below the pane, its last line
    // ends in "…".
    const int lineHeight = dc.GetCharHeight();
    // Whole lines only: 50 pixels left with 16-pixel lines give 3. A line height of zero gives no
    // lines instead of a division by zero.
    const auto lines =
        DescriptionLines(text, r.width, lineHeight > 0 ? r.height / lineHeight : 0, width);
    int y = r.y;
    for (const std::wstring& line : lines) {
        dc.DrawText(wxString(line.c_str()), r.x, y);
        y += lineHeight;
    }
}

// The base class is initialised before the members, so *page is read before the pointer is moved
// away. pageRef_ must stay declared ahead of page_, which is bound to what pageRef_ points to.
RemoteUnitsPageWnd::RemoteUnitsPageWnd(wxWindow* parent, std::shared_ptr<PageRemoteUnit844DC> page)
    : UnitListPageWnd(parent, *page), pageRef_(std::move(page)), page_(*pageRef_) {
    Build(kTextFrame, [this] { return list_ = new LCRemote(this); }, kButtons,
          {.top = 4,
           .descriptionRows = 5,
           .minimumButtonWidths = 4,
           .minimumExtra = 30,
           .lastButtonExtra = 10,
           .buttonsTakeFocus = true});
    OnButton(kRemoteUnitsRecStart, [this] { page_.OnRecStart(); });
    // Comes after Build, because FillList uses list_, which is null until the callback given to
    // Build has run.
    page_.SetView(this);
    page_.OnHover(kRemoteUnitsRegister);
}

RemoteUnitsPageWnd::~RemoteUnitsPageWnd() {
    // The page is shared and can outlive this window; its view pointer would dangle otherwise.
    page_.SetView(nullptr);
}

void RemoteUnitsPageWnd::FillList(const std::vector<PrmRemote>& units) {
    list_->Fill(units);
}

// The window found shares ownership of the page. A null page fails every cast and so ends in the
// null result, as does a page of another type.
wxWindow* CreateSheetPageWindow(wxWindow* book, const std::shared_ptr<PageSettings>& page) {
    if (auto remote = std::dynamic_pointer_cast<PageRemoteUnit844DC>(page))
        return new RemoteUnitsPageWnd(book, std::move(remote));
    if (wxWindow* route = CreateRoutePageWindow(book, page)) return route;
    if (auto baseUnit = std::dynamic_pointer_cast<PageBaseUnit844DC>(page))
        return new BaseUnitPageWnd(book, std::move(baseUnit));
    if (auto repeaters = std::dynamic_pointer_cast<PageRepeater844DC>(page))
        return new RepeatersPageWnd(book, std::move(repeaters));
    if (auto tools = std::dynamic_pointer_cast<PageTools844DC>(page))
        return new ToolsPageWnd(book, std::move(tools));
    return nullptr;
}

void InstallSheetPages() {
    SetSheetPageMaker(kCaptionRemoteUnitsPage, &MakeRemoteUnitsPage);
    SetSheetPageMaker(kCaptionRoutePage, &MakeRoutePage);
    // The explicit conversion makes the lambda return the base pointer, the same type
    // MakeRemoteUnitsPage returns.
    SetSheetPageMaker(kCaptionBaseUnitPage, [] {
        return std::shared_ptr<PageSettings>(std::make_shared<PageBaseUnit844DC>());
    });
    SetSheetPageMaker(kCaptionRepeatersPage, [] {
        return std::shared_ptr<PageSettings>(std::make_shared<PageRepeater844DC>());
    });
    SetSheetPageMaker(kCaptionToolsPage, [] {
        return std::shared_ptr<PageSettings>(std::make_shared<PageTools844DC>());
    });
}
