// The list control in a host window under a real display: created by ProgID as a child window,
// filled as the viewer fills it, drawn, and a row dragged onto another by mouse.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "norvaq/com/NQListView.h"
#include "nq/testing.h"
#include "nq/ui/comhost.h"
#include "nq/ui/testing.h"

#include <wx/dcclient.h>

namespace {

const auto* const env = nq::ui::testing::addWxApplication("NQListView_gui_tests");

namespace lv = norvaq::nqlistview;
using nq::com::Variant;

class NQListViewWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(hosted.ok()) << hosted.error();
        host = &hosted.host();
        host->onEvent([this](nq::com::DispId id, std::span<const Variant> args) {
            if (id == lv::kEventSwap) swaps.emplace_back(args[0].i2(), args[1].i2());
        });
    }
    // The viewer's set-up: rows 0 to 7, columns, labels on their colours, the frame colour.
    void fill() {
        lv::Client c(host->dispatch());
        c.SetSortFlag(0);
        for (short r = 0; r < 8; ++r) c.InsertItemInit(r);
        const wchar_t* heads[] = {L"ch", L"Name", L"Interval", L"Sample"};
        int widths[] = {26, 76, 60, 56};
        for (short col = 0; col < 4; ++col) c.InsertColumnInit(col, widths[col], heads[col]);
        for (short r = 0; r < 8; ++r) {
            c.SetItemText(0, r, std::to_wstring(r + 1));
            c.SetItemBackColor(0, r, 0x00004080);  // the plot background
            c.SetItemForeColor(0, r, 0x0000FFFF);
            c.SetItemText(1, r, L"チャンネル" + std::to_wstring(r + 1));
        }
        c.SetItemBackColor(3, 1, 0x000000FF);  // stored, never drawn
        c.SetItemRectColor(0x808080);
    }
    wxImage picture() { return hosted.picture(); }
    wxPoint rowPoint(int row, int x) {
        return wxPoint(x, headerHeight() + row * rowHeight() + rowHeight() / 2);
    }
    int headerHeight() { return host->window()->GetCharHeight() + 8; }
    int rowHeight() { return host->window()->GetCharHeight() + 4; }
    void mouse(wxEventType type, wxPoint p) { hosted.mouse(type, p, type != wxEVT_LEFT_UP); }

    // Before the hosted control, which reports into it until it is gone.
    std::vector<std::pair<int, int>> swaps;
    nq::testing::ScopedStore store_;
    nq::ui::testing::HostedControl hosted{NQREGSVR_PROGRAM, NQLISTVIEW_LIBRARY, lv::kProgId,
                                          wxSize(680, 260), 1211};
    nq::ui::ControlHost* host = nullptr;
};

TEST_F(NQListViewWindow, DrawsFramedLabelsOnTheirColoursAndSwapsRowsDraggedByMouse) {
    wxImage before = picture();
    // No column yet: the control shows nothing but its background.
    const wxColour bg(before.GetRed(40, 40), before.GetGreen(40, 40), before.GetBlue(40, 40));
    fill();
    wxImage img = picture();
    const wxPoint label = rowPoint(1, 4);
    EXPECT_EQ(wxColour(img.GetRed(label.x, label.y), img.GetGreen(label.x, label.y),
                       img.GetBlue(label.x, label.y)),
              wxColour(0x80, 0x40, 0x00));
    // Column 3's own back colour is not drawn.
    const wxPoint col3 = rowPoint(1, 1 + 26 + 76 + 60 + 5 + 50);
    EXPECT_EQ(wxColour(img.GetRed(col3.x, col3.y), img.GetGreen(col3.x, col3.y),
                       img.GetBlue(col3.x, col3.y)),
              bg);
    // The frame of row 2's label: its left line in the frame colour.
    const wxPoint frameLeft = rowPoint(2, 1);
    EXPECT_EQ(wxColour(img.GetRed(frameLeft.x, frameLeft.y), img.GetGreen(frameLeft.x, frameLeft.y),
                       img.GetBlue(frameLeft.x, frameLeft.y)),
              wxColour(0x80, 0x80, 0x80));

    lv::Client c(host->dispatch());
    mouse(wxEVT_LEFT_DOWN, rowPoint(1, 10));
    mouse(wxEVT_MOTION, rowPoint(2, 10));
    mouse(wxEVT_MOTION, rowPoint(3, 10));
    mouse(wxEVT_LEFT_UP, rowPoint(3, 10));
    EXPECT_EQ(swaps, (std::vector<std::pair<int, int>>{{1, 3}}));
    EXPECT_EQ(c.GetItemText(1, 1), L"チャンネル4");
    EXPECT_EQ(c.GetItemText(1, 3), L"チャンネル2");
    EXPECT_EQ(c.GetItemText(0, 1), L"2");
    EXPECT_FALSE(host->window()->HasCapture());

    // The stock Font: the host's font object becomes the list's font.
    auto font = std::make_shared<nq::com::FontDesc>();
    font->points = 14;
    EXPECT_EQ(host->putRef(nq::com::DISPID_FONT, {Variant(nq::com::FontRef(font))}), nq::com::S_OK);
    EXPECT_EQ(host->window()->GetFont().GetPointSize(), 14);
    Variant got;
    EXPECT_EQ(host->get(nq::com::DISPID_FONT, {}, &got), nq::com::S_OK);
    EXPECT_EQ(got.font()->points, 14);
}

// Cell texts are drawn as a Windows list draws them, with prefix processing: the ink of each
// name cell is as wide as the text a user should read, drawn in the list's font.
TEST_F(NQListViewWindow, CellTextsShowWithPrefixProcessing) {
    fill();
    const struct {
        const wchar_t* set;
        const wchar_t* shown;
    } cases[] = {
        {L"A&&B", L"A&B"},  // the host's doubled "&" shows once
        {L"A&B", L"AB"},    // a single one underlines the B and is not shown
        {L"AB&", L"AB"},    // one at the end shows nothing
        {L"x&&&&y", L"x&&y"},
    };
    lv::Client c(host->dispatch());
    for (short r = 0; r < 4; ++r) c.SetItemText(1, r, cases[r].set);
    const wxImage img = picture();
    const int cellLeft = 1 + 26 + 5, cellRight = cellLeft + 76;
    for (short r = 0; r < 4; ++r) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(cases[r].set)));
        EXPECT_EQ(c.GetItemText(1, r), cases[r].set);  // stored as given
        const int top = headerHeight() + r * rowHeight();
        const wxColour back(img.GetRed(cellRight - 2, top + 2),
                            img.GetGreen(cellRight - 2, top + 2),
                            img.GetBlue(cellRight - 2, top + 2));
        int first = -1, last = -1;
        for (int x = cellLeft; x < cellRight; ++x)
            for (int y = top; y < top + rowHeight(); ++y)
                if (wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)) != back) {
                    if (first < 0) first = x;
                    last = x;
                }
        ASSERT_GE(first, 0) << "nothing drawn";
        wxClientDC dc(host->window());
        dc.SetFont(host->window()->GetFont());
        const int want = dc.GetTextExtent(cases[r].shown).x;
        EXPECT_NEAR(last - first + 1, want, 2);
    }
}

TEST_F(NQListViewWindow, AClassThatIsNoControlOrNotRegisteredGivesTheHostAnError) {
    nq::com::HRESULT hr = 0;
    EXPECT_FALSE(nq::ui::ControlHost::create(hosted.frame(), "No.Such.Control", wxID_ANY,
                                             wxDefaultPosition, wxDefaultSize, &hr));
    EXPECT_EQ(hr, nq::com::REGDB_E_CLASSNOTREG);
    // The property page class is served but has no dispatch interface: no control.
    EXPECT_FALSE(nq::ui::ControlHost::create(hosted.frame(), lv::kPageClsid, wxID_ANY,
                                             wxDefaultPosition, wxDefaultSize, &hr));
    EXPECT_EQ(hr, nq::com::E_NOINTERFACE);
}

}  // namespace
