// The viewer's dialogs, printing and clipboard under the X server: two files chosen in the open
// dialog, a channel colour changed (in the colour dialog's preview and then on the graph), the
// print preview and the printed page rendered, the view copied to the clipboard, and channels
// sorted and deleted through their commands.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/print.h>

#include <chrono>
#include <functional>

#include "CurvexDoc.h"
#include "CurvexPrint_ui.h"
#include "CurvexView_ui.h"
#include "DataFileWriters.h"
#include "MainFrame_ui.h"
#include "PrintLayout.h"
#include "ViewCommands.h"
#include "ViewDialogs_ui.h"
#include "nq/com.h"
#include "nq/profile.h"
#include "nq/testing.h"
#include "nq/ui/testing.h"

namespace {

const auto* const env = nq::ui::testing::addWxApplication("Curvex_dialogs");

using namespace curvex;
using namespace std::chrono_literals;

constexpr std::uint32_t kNewColour = 0x00FF00;  // COLORREF green

struct Answers : ViewPrompter {
    std::vector<std::string> openPaths;
    std::vector<std::string> messages;
    LoadMode AskLoadMode(wxWindow*, const std::string&) override { return LoadMode::Join; }
    void ShowMessage(wxWindow*, const std::string& text, bool) override {
        messages.push_back(text);
    }
    std::optional<std::string> AskSavePath(wxWindow*, const CurvexDocUi::SaveDialog&) override {
        return std::nullopt;
    }
    bool AskTextFormat(wxWindow*, int&, int&) override { return false; }
    int AskToSave(wxWindow*, const std::string&) override { return wxNO; }
    std::vector<std::string> AskOpenPaths(wxWindow*) override { return openPaths; }
    bool EditColours(wxWindow* parent, ViewColours& colours, PenWidths& pens) override {
        // The real dialog, its channel-1 button answered with green.
        CGraphColorDlg dlg(parent, colours);
        dlg.SetColourOf(1042, kNewColour);
        colours = dlg.Colours();
        pens = dlg.Pens();
        return true;
    }
    bool SortChannels(wxWindow* parent, ChannelSlots& slots, bool& changed) override {
        CChannelSortDlg dlg(parent, slots);
        dlg.Logic().Swap(1, 2);
        dlg.Logic().Apply(slots);
        changed = dlg.Logic().Changed();
        return true;
    }
    bool ChooseChannelsToDelete(wxWindow* parent, const ChannelSlots& slots,
                                std::array<bool, 8>& ticked) override {
        CChannelDeleteDlg dlg(parent, slots);
        EXPECT_FALSE(dlg.Check(2)->IsEnabled());  // slot 3 holds nothing
        dlg.Check(1)->SetValue(true);
        ticked = dlg.Ticked();
        return true;
    }
};

bool WaitFor(const std::function<bool()>& done) {
    for (auto end = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < end;) {
        wxTheApp->Yield(true);
        if (done()) return true;
        wxMilliSleep(10);
    }
    return done();
}

// How many pixels of a colour (COLORREF) lie inside a rectangle of the image.
int CountColour(const wxImage& img, std::uint32_t colour, int l, int t, int r, int b) {
    int n = 0;
    const unsigned char red = colour & 0xFF, green = (colour >> 8) & 0xFF, blue = colour >> 16;
    for (int y = std::max(0, t); y < std::min(img.GetHeight(), b); ++y)
        for (int x = std::max(0, l); x < std::min(img.GetWidth(), r); ++x)
            if (img.GetRed(x, y) == red && img.GetGreen(x, y) == green && img.GetBlue(x, y) == blue)
                ++n;
    return n;
}

class CurvexDialogs : public ::testing::Test {
  protected:
    nq::testing::ScopedTempDir dir_{"curvexdialogs"};
    nq::testing::ScopedStore store_;
    nq::testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};

    void SetUp() override {
#ifdef NQLISTVIEW_LIBRARY
        const auto r = nq::com::callServerRegistration(NQLISTVIEW_LIBRARY, false);
        ASSERT_EQ(r.result, nq::com::S_OK) << r.detail;
#endif
    }

    std::string WriteFile(const std::string& name, std::uint16_t base) {
        curvex::testing::LkxChannel c;
        c.name = name;
        c.start = 1700000000;
        c.interval = 60;
        for (int i = 0; i < 300; ++i) c.samples.push_back(static_cast<std::uint16_t>(base + i));
        const std::string path = dir_.file(name + ".lkx");
        EXPECT_TRUE(curvex::testing::writeLkx(path, {c}));
        return path;
    }
};

TEST_F(CurvexDialogs, ColourPrintPreviewCopySortAndDelete) {
    auto* frame = new CMainFrame;
    frame->SetSize(900, 700);
    frame->Show();
    CCurvexView* view = frame->View();
    auto prompter = std::make_unique<Answers>();
    Answers* answers = prompter.get();
    answers->openPaths = {WriteFile("first", 1100), WriteFile("second", 1300)};
    view->SetPrompter(std::move(prompter));

    // Both files of the open dialog, one after the other.
    frame->OnCommand(cmd::kOpen);
    const ChannelSlots& slots = view->Graph().Slots();
    ASSERT_TRUE(slots[0].inUse && slots[1].inUse);
    EXPECT_EQ(slots[1].name, "second");
    EXPECT_EQ(view->Document().m_bShellOpen, 0);
    ASSERT_TRUE(WaitFor([&] { return view->Graph().LeftRange().secondsPerPixel > 0; }));

    // The colour dialog's preview draws channel 1's line in the colour chosen.
    {
        CGraphColorDlg dlg(view, view->Settings().colours);
        dlg.SetColourOf(1042, kNewColour);
        wxBitmap bmp(400, 200);
        wxMemoryDC dc(bmp);
        dlg.PaintPreview(dc, {400, 200});
        dc.SelectObject(wxNullBitmap);
        EXPECT_GT(CountColour(bmp.ConvertToImage(), kNewColour, 0, 0, 400, 25), 50);
    }
    view->DoCommand(cmd::kColours);
    EXPECT_EQ(slots[0].colour, kNewColour);
    EXPECT_EQ(CurvexProfile().getInt(L"Color", L"ch01", 0), static_cast<int>(kNewColour));

    // The printed page: the channel's line in the table and the curve in the graph.
    const PaperMetrics paper{827, 1169, 210, 297, false};
    wxBitmap page(paper.hres, paper.vres);
    {
        wxMemoryDC dc(page);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        view->PrintPage(dc, paper, 1, 1700000000);
    }
    const wxImage printed = page.ConvertToImage();
    EXPECT_GT(CountColour(printed, kNewColour, 0, 0, paper.hres, paper.vres), 100);
    EXPECT_LT(CountColour(printed, 0xFFFFFF, 0, 0, paper.hres, paper.vres),
              paper.hres * paper.vres);

    // The print preview renders its page, in a preview frame as the command opens one.
    {
        struct Counting : CCurvexPrintout {
            using CCurvexPrintout::CCurvexPrintout;
            int pages = 0;
            bool OnPrintPage(int page) override {
                ++pages;
                return CCurvexPrintout::OnPrintPage(page);
            }
        };
        auto* printout = new Counting(*view);
        wxPrintDialogData data(view->PrintData());
        auto* preview = new wxPrintPreview(printout, nullptr, &data);
        if (preview->IsOk()) {
            auto* f = new wxPreviewFrame(preview, frame, "preview");
            f->Initialize();
            f->Show();
            EXPECT_TRUE(WaitFor([&] { return printout->pages > 0; }));
            f->Close(true);
        } else {
            delete preview;
            ADD_FAILURE() << "the print preview cannot be made";
        }
    }
    view->DoCommand(cmd::kPrintPreview);
    wxWindow* previewFrame = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<wxPreviewFrame*>(w)) previewFrame = w;
        return previewFrame != nullptr;
    }));
    if (previewFrame) previewFrame->Close(true);
    WaitFor([&] { return wxTopLevelWindows.size() <= 2; });

    // The view on the clipboard as a bitmap.
    view->DoCommand(cmd::kCopy);
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->IsSupported(wxDF_BITMAP));
    wxBitmapDataObject got;
    EXPECT_TRUE(wxTheClipboard->GetData(got));
    wxTheClipboard->Close();
    ASSERT_TRUE(got.GetBitmap().IsOk());
    EXPECT_EQ(got.GetBitmap().GetSize(), view->GetClientSize());
    const Rect g = view->GraphRect();
    EXPECT_GT(CountColour(got.GetBitmap().ConvertToImage(), kNewColour, g.left, g.top, g.right,
                          g.bottom),
              10);

    // Sorted: the two channels change places, each position keeps its colour.
    view->Document().SetModifiedFlag(false);
    view->DoCommand(cmd::kSort);
    EXPECT_EQ(slots[0].name, "second");
    EXPECT_EQ(slots[0].colour, kNewColour);
    EXPECT_TRUE(view->Document().IsModified());

    // Channel 2 deleted: its slot is free and named again.
    view->DoCommand(cmd::kDeleteChannels);
    EXPECT_EQ(slots[1].inUse, 0);
    EXPECT_EQ(slots[1].name, "ch 2");
    EXPECT_TRUE(slots[0].inUse);

    view->Document().SetModifiedFlag(false);
    frame->Close(true);
    WaitFor([] { return wxTopLevelWindows.empty(); });
}

}  // namespace
