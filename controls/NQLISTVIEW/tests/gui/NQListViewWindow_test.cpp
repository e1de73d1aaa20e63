// The list control in a host window under a real display: created by ProgID as a child window,
// filled as the viewer fills it, drawn, and a row dragged onto another by mouse.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <chrono>
#include <functional>
#include <vector>

#include "norvaq/com/NQListView.h"
#include "nq/testing.h"
#include "nq/ui/comhost.h"
#include "nq/ui/testing.h"

namespace {

const auto* const env = nq::ui::testing::addWxApplication("NQListView_gui_tests");

namespace lv = norvaq::nqlistview;
using nq::com::Variant;

bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
        wxMilliSleep(5);
    }
    return done();
}

class NQListViewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        auto r = nq::testing::runProgram({NQREGSVR_PROGRAM, "/s", NQLISTVIEW_LIBRARY});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        frame = new wxFrame(nullptr, wxID_ANY, "host", wxPoint(20, 20), wxSize(700, 300));
        nq::com::HRESULT hr = 0;
        host = nq::ui::ControlHost::create(frame, lv::kProgId, 1211, wxPoint(0, 0),
                                           wxSize(680, 260), &hr);
        ASSERT_TRUE(host) << nq::com::hresultText(hr);
        host->onEvent([this](nq::com::DispId id, std::span<const Variant> args) {
            if (id == lv::kEventSwap) swaps.emplace_back(args[0].i2(), args[1].i2());
        });
        frame->Show();
        ASSERT_TRUE(pumpUntil([&] { return host->window()->IsShownOnScreen(); }));
    }
    void TearDown() override {
        host.reset();
        if (frame) frame->Destroy();
        wxTheApp->ProcessPendingEvents();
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
    wxImage picture() {
        wxSize sz = host->window()->GetClientSize();
        wxBitmap bmp(sz);
        {
            wxMemoryDC dc(bmp);
            host->drawTo(dc);  // the same drawing as the paint handler's
        }
        return bmp.ConvertToImage();
    }
    wxPoint rowPoint(int row, int x) {
        return wxPoint(x, headerHeight() + row * rowHeight() + rowHeight() / 2);
    }
    int headerHeight() { return host->window()->GetCharHeight() + 8; }
    int rowHeight() { return host->window()->GetCharHeight() + 4; }
    void mouse(wxEventType type, wxPoint p) {
        wxMouseEvent e(type);
        e.SetPosition(p);
        e.SetEventObject(host->window());
        e.m_leftDown = type != wxEVT_LEFT_UP;
        host->window()->ProcessWindowEvent(e);
    }

    nq::testing::ScopedStore store_;
    wxFrame* frame = nullptr;
    std::unique_ptr<nq::ui::ControlHost> host;
    std::vector<std::pair<int, int>> swaps;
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
}

TEST_F(NQListViewWindow, AClassThatIsNoControlOrNotRegisteredGivesTheHostAnError) {
    nq::com::HRESULT hr = 0;
    EXPECT_FALSE(nq::ui::ControlHost::create(frame, "No.Such.Control", wxID_ANY,
                                             wxDefaultPosition, wxDefaultSize, &hr));
    EXPECT_EQ(hr, nq::com::REGDB_E_CLASSNOTREG);
    // The property page class is served but has no dispatch interface: no control.
    EXPECT_FALSE(nq::ui::ControlHost::create(frame, lv::kPageClsid, wxID_ANY, wxDefaultPosition,
                                             wxDefaultSize, &hr));
    EXPECT_EQ(hr, nq::com::E_NOINTERFACE);
}

}  // namespace
