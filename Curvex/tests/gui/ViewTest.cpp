// The viewer's window under the X server, driven through its own handlers: two files joined,
// a zoom box, cursor A placed and read in the channel list, the data list opened with the rows
// in view marked on the graph, and a save as lkx read back.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "NqDataWin/CDataWin.h"
#include "app/MainFrame_ui.h"
#include "doc/CurvexDoc.h"
#include "doc/DataFiles.h"
#include "graph/ChannelInfo.h"
#include "nq/com.h"
#include "nq/log.h"
#include "nq/paths.h"
#include "nq/registry.h"
#include "nq/testing.h"
#include "nq/ui/testing.h"
#include "tests/DataFileWriters.h"
#include "tests/ViewDriving.h"
#include "view/CommandIds_ui.h"
#include "view/CurvexView_ui.h"
#include "view/NQListView_ui.h"
#include "view/ViewCommands.h"

// The dialogs, printing and the clipboard.
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/dnd.h>
#include <wx/filedlg.h>
#include <wx/gtk/print.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/print.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "dialogs/TextFormatDlg_ui.h"
#include "dialogs/ViewDialogs_ui.h"
#include "nq/profile.h"
#include "print/CurvexPrint_ui.h"
#include "print/PrintLayout.h"

namespace {

const auto* const env = nq::ui::testing::addWxApplication("Curvex_gui");

using namespace curvex;
using namespace std::chrono_literals;

struct Answers : ViewPrompter {
    std::string savePath;
    std::vector<std::string> messages;
    LoadMode mode = LoadMode::Join;
    LoadMode AskLoadMode(wxWindow*, const std::string&) override { return mode; }
    void ShowMessage(wxWindow*, const std::string& text, bool) override {
        messages.push_back(text);
    }
    std::optional<std::string> AskSavePath(wxWindow*, const CurvexDocUi::SaveDialog&) override {
        return savePath;
    }
    bool AskTextFormat(wxWindow*, int&, int&) override { return false; }
    int AskToSave(wxWindow*, const std::string&) override { return wxNO; }
};

using curvex::testing::Mouse;
using curvex::testing::Settle;
using curvex::testing::WaitFor;

class CurvexView : public ::testing::Test {
  protected:
    nq::testing::ScopedTempDir dir_{"curvexview"};
    nq::testing::ScopedStore store_;
    nq::testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};

    void SetUp() override {
#ifdef NQLISTVIEW_LIBRARY
        const auto r = nq::com::callServerRegistration(NQLISTVIEW_LIBRARY, false);
        ASSERT_EQ(r.result, nq::com::S_OK) << r.detail;
#endif
    }

    // A viewer's main frame, shown, its view answering through a prompter of type P.
    template <typename P = Answers>
    std::pair<CMainFrame*, P*> NewFrame(std::unique_ptr<P> prompter = std::make_unique<P>()) {
        auto* frame = new CMainFrame;
        frame->SetSize(900, 700);
        frame->Show();
        P* answers = prompter.get();
        frame->View()->SetPrompter(std::move(prompter));
        return {frame, answers};
    }
    static void CloseFrame(CMainFrame* frame) {
        frame->View()->Document().SetModifiedFlag(false);
        frame->Close(true);
        WaitFor([] { return wxTopLevelWindows.empty(); });
    }

    std::string WriteFile(const std::string& name, unsigned char unit, std::uint16_t base,
                          std::int64_t start = 1700000000) {
        curvex::testing::LkxChannel c;
        c.name = name;
        c.unit = unit;
        c.start = start;
        c.interval = 60;
        for (int i = 0; i < 600; ++i) c.samples.push_back(static_cast<std::uint16_t>(base + i));
        // A folder name that is not ASCII: the caption shows the path as it is.
        std::filesystem::create_directories(dir_.file("記録"));
        const std::string path = dir_.file("記録/" + name + ".lkx");
        EXPECT_TRUE(curvex::testing::writeLkx(path, {c}));
        return path;
    }
};

TEST(CurvexCommandIds, EveryCommandTravelsAsAMenuIdAndBack) {
    // wx keeps menu ids below 0x7FFF; the command numbers lie above it.
    for (const ViewCommand& c : ViewCommands()) {
        SCOPED_TRACE(c.id);
        const int id = WxIdOf(c.id);
        EXPECT_LT(id, 0x7FFF);
        EXPECT_EQ(CommandOfWxId(id), c.id);
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(CommandOfWxId(WxIdOf(cmd::kRecentFile1 + i)), cmd::kRecentFile1 + i);
    EXPECT_EQ(CommandOfWxId(WxIdOf(cmd::kToolBar)), cmd::kToolBar);
}

TEST_F(CurvexView, OpenZoomCursorDataListAndSave) {
    const std::string temp = WriteFile("temp", kTypeCelsius, 1100);
    const std::string hum = WriteFile("hum", kTypeHumidity, 1400);

    auto* frame = new CMainFrame;
    frame->SetSize(900, 700);
    frame->Show();
    CCurvexView* view = frame->View();
    auto prompter = std::make_unique<Answers>();
    Answers* answers = prompter.get();
    view->SetPrompter(std::move(prompter));

    ASSERT_TRUE(view->OpenFile(temp));
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8(temp + " - カーヴェクス"));
    ASSERT_TRUE(view->OpenFile(hum));  // joined into the free slot 2
    const ChannelSlots& slots = view->Graph().Slots();
    ASSERT_TRUE(slots[0].inUse && slots[1].inUse);
    EXPECT_EQ(slots[1].chType, kTypeHumidity);
    EXPECT_TRUE(view->Document().IsModified());

    // The first paint sets the scales; the frame's bars, once in, settle the layout.
    ASSERT_TRUE(WaitFor([&] {
        return frame->GetMenuBar()->IsShown() && view->Graph().LeftRange().secondsPerPixel > 0;
    }));
    Settle();
    const Rect g = view->GraphRect();

    // The data list: shown, checked in the menu, and the rows it shows marked on the graph.
    view->DoCommand(cmd::kDataList);
    ASSERT_TRUE(WaitFor([&] { return view->DataListVisible(); }));
    EXPECT_TRUE(view->CommandState(cmd::kDataList).checked);
    ASSERT_TRUE(WaitFor([&] { return view->Markers()[0] != 0; }));
    EXPECT_GE(view->Markers()[0], g.left + 1);
    EXPECT_LE(view->Markers()[0], g.right - 1);

    // A zoom box over the middle of the graph.
    const std::uint32_t fullSpan = view->Graph().LeftRange().ShownSpan();
    Mouse(view, wxEVT_LEFT_DOWN, g.left + g.width() / 4, g.top + 10);
    Mouse(view, wxEVT_MOTION, g.left + g.width() / 2, g.bottom - 10);
    Mouse(view, wxEVT_LEFT_UP, g.left + g.width() / 2, g.bottom - 10);
    ASSERT_TRUE(view->Graph().LeftRange().Zoomed());
    EXPECT_LT(view->Graph().LeftRange().ShownSpan(), fullSpan / 3);
    EXPECT_TRUE(view->CommandState(cmd::kUndoZoom).enabled);
    ASSERT_TRUE(WaitFor([&] {
        return view->Graph().LeftRange().secondsPerPixel < double(fullSpan) / g.width() / 3;
    }));

    // Cursor A dragged by its handle into the graph, then released between two samples.
    const Rect a = view->HandleRect(false);
    Mouse(view, wxEVT_LEFT_DOWN, a.left + 5, a.top + 5);
    Mouse(view, wxEVT_MOTION, g.left + 101, a.top + 5);
    Mouse(view, wxEVT_LEFT_UP, g.left + 101, a.top + 5);
    const std::uint32_t t = view->Cursors().a;
    EXPECT_GT(t, view->Graph().LeftRange().shownStart);
    const std::uint16_t raw = SampleAt(slots, 1, t);
    ASSERT_NE(raw, kNoData);

    // Save as lkx and read it back.
    answers->savePath = dir_.file("joined");
    view->DoCommand(cmd::kSaveAs);
    EXPECT_TRUE(answers->messages.empty());
    EXPECT_FALSE(view->Document().IsModified());
    EXPECT_EQ(frame->GetTitle(), wxString::FromUTF8(dir_.file("joined.lkx") + " - カーヴェクス"));
    FileData data;
    ASSERT_EQ(LoadLkxData(dir_.file("joined.lkx").c_str(), data), kReadOk);
    ASSERT_EQ(data.channels.size(), 2u);
    EXPECT_EQ(data.channels[0].samples, slots[0].samples);
    EXPECT_EQ(data.channels[1].name, "hum");
    EXPECT_EQ(data.channels[1].number, 2);

    // Its value in the channel list.
    CNQListView* list = view->ChannelList();
    ASSERT_NE(list, nullptr) << "the channel list control is not registered";
    const InfoRow row =
        InfoRowTexts(slots[0], 0, view->Cursors().a, view->Cursors().b,
                     view->CalculationRange().start, view->CalculationRange().end, false);
    EXPECT_EQ(list->GetItemText(4, 0), row[4]);
    EXPECT_EQ(list->GetItemText(1, 1), "hum");
    char value[16];
    std::snprintf(value, sizeof value, "%5.1f", (int(raw) - 1000) / 10.0);
    EXPECT_EQ(row[4], value);

    // Rows dragged onto each other: the channels change places, the colours stay.
    const std::uint32_t colour0 = slots[0].colour;
    list->OnSwap(0, 1);
    EXPECT_EQ(slots[0].name, "hum");
    EXPECT_EQ(slots[0].colour, colour0);
    EXPECT_EQ(list->GetItemText(1, 0), "hum");
    EXPECT_EQ(list->GetItemText(1, 1), "temp");
    EXPECT_TRUE(view->Document().IsModified());
    view->Document().SetModifiedFlag(false);

    frame->Close(true);
    WaitFor([] { return wxTopLevelWindows.empty(); });
}

// A second file weeks after the first: replaced, the calculation range is the new data's;
// joined, it spans both. Then a scroll-bar page that pulls the cursors into the new range
// refreshes the channel list's cursor columns with the cursor text.
TEST_F(CurvexView, ReplaceForgetsTheCalculationRangeAndAScrollRefreshesTheList) {
    constexpr std::int64_t kFirst = 1700000000, kLater = kFirst + 30 * 86400;
    constexpr std::int64_t kSpan = 599 * 60;  // the last sample's offset
    const std::string first = WriteFile("early", kTypeCelsius, 1100, kFirst);
    const std::string later = WriteFile("later", kTypeCelsius, 1300, kLater);
    const struct {
        LoadMode mode;
        std::int64_t from, to;
    } cases[] = {
        {LoadMode::Replace, kLater - 5, kLater + kSpan + 6},
        {LoadMode::Join, kFirst - 5, kLater + kSpan + 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode == LoadMode::Replace ? "replace" : "join");
        const auto [frame, answers] = NewFrame();
        CCurvexView* view = frame->View();
        ASSERT_TRUE(view->OpenFile(first));
        answers->mode = c.mode;
        ASSERT_TRUE(view->OpenFile(later));
        EXPECT_EQ(view->CalculationRange().start, c.from);
        EXPECT_EQ(view->CalculationRange().end, c.to);
        CloseFrame(frame);
    }

    CMainFrame* frame = NewFrame().first;
    CCurvexView* view = frame->View();
    ASSERT_TRUE(view->OpenFile(first));
    ASSERT_TRUE(WaitFor([&] { return view->Graph().LeftRange().secondsPerPixel > 0; }));
    view->DoCommand(cmd::kZoomIn);
    view->DoCommand(cmd::kZoomIn);
    ASSERT_TRUE(view->Graph().LeftRange().Zoomed());
    CNQListView* list = view->ChannelList();
    ASSERT_NE(list, nullptr);
    const ChannelSlots& slots = view->Graph().Slots();
    const auto listed = [&] {
        return InfoRowTexts(slots[0], 0, view->Cursors().a, view->Cursors().b,
                            view->CalculationRange().start, view->CalculationRange().end, false)[4];
    };
    EXPECT_EQ(list->GetItemText(4, 0), listed());
    const std::string before = list->GetItemText(4, 0);
    const std::uint32_t cursorBefore = view->Cursors().a;
    auto* bar = dynamic_cast<wxScrollBar*>(view->FindWindow(1001));
    ASSERT_NE(bar, nullptr);
    wxScrollEvent page(wxEVT_SCROLL_PAGEDOWN, 1001);
    page.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(page);
    ASSERT_GT(view->Cursors().a, cursorBefore);  // pulled into the new range
    EXPECT_EQ(list->GetItemText(4, 0), listed());
    EXPECT_NE(list->GetItemText(4, 0), before);
    CloseFrame(frame);
}

// A real modal dialog, open for a moment as a user takes to answer: the window thread's events
// meanwhile run inside its loop. `during` runs in that loop, once.
void ShowModalFor(wxWindow* parent, const std::function<void()>& during = {}) {
    wxDialog dlg(parent, wxID_ANY, "question");
    wxTimer timer;
    int ticks = 0;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (++ticks == 1 && during) during();
        if (ticks == 3) dlg.EndModal(wxID_OK);
    });
    timer.Start(60);
    dlg.ShowModal();
}

struct QueueAnswers : Answers {
    std::vector<std::string> asked, cannotOpen;
    LoadMode AskLoadMode(wxWindow* parent, const std::string& path) override {
        asked.push_back(path);
        ShowModalFor(parent);
        return LoadMode::Join;
    }
    void ShowCannotOpen(wxWindow*, const std::string& path) override { cannotOpen.push_back(path); }
};

// Files dropped together are asked about and opened in turn, first file first; a file handed
// over while a message box is open waits for it; a dropped file that cannot be opened says so.
TEST_F(CurvexView, DroppedAndHandedOverFilesOpenInTurn) {
    const auto [frame, answers] = NewFrame<QueueAnswers>();
    CCurvexView* view = frame->View();
    ASSERT_TRUE(view->OpenFile(WriteFile("shown", kTypeCelsius, 1000)));
    const std::vector<std::string> dropped = {WriteFile("first", kTypeCelsius, 1100),
                                              WriteFile("second", kTypeCelsius, 1200),
                                              WriteFile("third", kTypeCelsius, 1300)};
    auto* target = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
    ASSERT_NE(target, nullptr);
    wxArrayString files;
    for (const std::string& f : dropped) files.push_back(wxString::FromUTF8(f));
    ASSERT_TRUE(target->OnDropFiles(10, 10, files));
    const ChannelSlots& slots = view->Graph().Slots();
    ASSERT_TRUE(WaitFor([&] { return slots[3].inUse && view->FilesWaiting() == 0; }));
    EXPECT_EQ(answers->asked, dropped);
    EXPECT_EQ(slots[1].name, "first");
    EXPECT_EQ(slots[2].name, "second");
    EXPECT_EQ(slots[3].name, "third");

    // Handed over while a message box is open: nothing opens, nothing is asked, until it closes.
    const std::string handed = WriteFile("handed", kTypeCelsius, 1400);
    bool openedDuringBox = true;
    answers->asked.clear();
    ShowModalFor(frame, [&] {
        view->OpenInTurn(handed);
        for (int i = 0; i < 10; ++i) wxTheApp->Yield(true);
        openedDuringBox = slots[4].inUse || !answers->asked.empty();
    });
    EXPECT_FALSE(openedDuringBox);
    ASSERT_TRUE(WaitFor([&] { return slots[4].inUse; }));
    EXPECT_EQ(answers->asked, std::vector<std::string>{handed});
    EXPECT_EQ(slots[4].name, "handed");

    // Dropped, but gone: the message names it.
    const std::string gone = dir_.file("gone.lkx");
    ASSERT_TRUE(target->OnDropFiles(10, 10, wxArrayString(1, wxString::FromUTF8(gone))));
    EXPECT_TRUE(WaitFor([&] { return !answers->cannotOpen.empty(); }));
    EXPECT_EQ(answers->cannotOpen, std::vector<std::string>{gone});
    CloseFrame(frame);
}

// In a store where the list control is not registered the viewer works without its channel
// list, and its log line says which class it looked for and in which store.
TEST(CurvexViewWithoutList, TheLogNamesTheClassAndTheStore) {
    nq::testing::ScopedStore store;  // nothing registered
    std::vector<std::string> lines;
    nq::log::setSink([&](nq::log::Level, const char*, const std::string& m) { lines.push_back(m); },
                     nq::log::Level::Warning);
    auto* frame = new CMainFrame;
    frame->Show();
    EXPECT_EQ(frame->View()->ChannelList(), nullptr);
    frame->Close(true);
    WaitFor([] { return wxTopLevelWindows.empty(); });
    nq::log::setSink({});
    const auto line = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("no channel list") != std::string::npos;
    });
    ASSERT_NE(line, lines.end());
    EXPECT_NE(line->find("NQLISTVIEW.NQListViewCtrl.1"), std::string::npos) << *line;
    EXPECT_NE(line->find("{577181A8-27CA-11D5-A6D2-00010321FCD0}"), std::string::npos) << *line;
    EXPECT_NE(line->find(nq::reg::storePath()), std::string::npos) << *line;
}

// Catches the file dialogs as they open, noting the folder each starts in, and cancels them.
struct FileDialogCatcher : wxModalDialogHook {
    std::vector<std::string> folders;
    FileDialogCatcher() { Register(); }
    ~FileDialogCatcher() override { Unregister(); }
    int Enter(wxDialog* d) override {
        auto* f = dynamic_cast<wxFileDialog*>(d);
        if (!f) return wxID_NONE;
        folders.push_back(f->GetDirectory().utf8_string());
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// Started from another program's folder, the open, save and print-to-file dialogs start in the
// folder of the file shown, not in the working folder.
TEST_F(CurvexView, FileDialogsStartInTheFolderOfTheFileShown) {
    const std::string file = WriteFile("shown", kTypeCelsius, 1100);
    const std::string folder = dir_.file("記録");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::create_directory(dir_.file("program"));
    std::filesystem::current_path(dir_.file("program"));
    CMainFrame* frame = NewFrame<ViewPrompter>(MakeDialogPrompter()).first;
    CCurvexView* view = frame->View();
    EXPECT_EQ(view->DialogFolder(), nq::paths::documentsDir());  // nothing shown yet
    ASSERT_TRUE(view->OpenFile(file));
    EXPECT_EQ(view->DialogFolder(), folder);
    {
        FileDialogCatcher catcher;
        view->DoCommand(cmd::kOpen);
        view->DoCommand(cmd::kSaveAs);
        EXPECT_EQ(catcher.folders, (std::vector<std::string>{folder, folder}));
    }
    view->PreparePrintToFile();
    wxPrintData& data = view->PrintData();
    EXPECT_EQ(data.GetFilename().utf8_string(), folder + "/shown.pdf");
    auto* native = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    ASSERT_NE(native, nullptr);
    const gchar* uri =
        gtk_print_settings_get(native->GetPrintConfig(), GTK_PRINT_SETTINGS_OUTPUT_URI);
    ASSERT_NE(uri, nullptr);
    gchar* path = g_filename_from_uri(uri, nullptr, nullptr);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::string(path), folder + "/shown.pdf");
    g_free(path);

    std::filesystem::current_path(before);
    CloseFrame(frame);
}

// ---- the dialogs, printing and the clipboard ----

constexpr std::uint32_t kNewColour = 0x00FF00;  // COLORREF green

// The dialogs answered: the real dialog windows, driven through their own operations.
struct DialogAnswers : Answers {
    std::vector<std::string> openPaths;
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
        EXPECT_FALSE(dlg.Check(3)->IsEnabled());  // slot 4 holds nothing
        dlg.Check(1)->SetValue(true);
        ticked = dlg.Ticked();
        return true;
    }
};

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

TEST_F(CurvexView, OpenColourPrintPreviewCopySortAndDelete) {
    // Channel 1 starts in a colour of the profile: the program's own tests, which may run beside
    // this one on the same display, look for the default colour.
    CurvexProfile().writeInt(L"Color", L"ch01", 0x0080FF);
    auto* frame = new CMainFrame;
    frame->SetSize(900, 700);
    frame->Show();
    CCurvexView* view = frame->View();
    auto prompter = std::make_unique<DialogAnswers>();
    DialogAnswers* answers = prompter.get();
    answers->openPaths = {WriteFile("first", kTypeCelsius, 1100),
                          WriteFile("second", kTypeCelsius, 1300)};
    // Names that together pass the 260 characters of a fixed buffer still all open.
    const std::string longDir = dir_.file(std::string(120, 'd'));
    std::filesystem::create_directory(longDir);
    const std::string third = longDir + "/" + std::string(100, 't') + ".lkx";
    std::filesystem::copy_file(answers->openPaths[1], third);
    answers->openPaths.push_back(third);
    view->SetPrompter(std::move(prompter));

    // The files of the open dialog, one after the other.
    frame->OnCommand(cmd::kOpen);
    const ChannelSlots& slots = view->Graph().Slots();
    ASSERT_TRUE(slots[0].inUse && slots[1].inUse && slots[2].inUse);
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
    // The plot's outline carries no channel's colour: its top row, just above the first row
    // of the plot's background.
    int plotTop = -1;
    for (int y = 0; y < paper.vres && plotTop < 0; ++y)
        if (CountColour(printed, view->Graph().backgroundColour, 0, y, paper.hres, y + 1) > 100)
            plotTop = y - 1;
    ASSERT_GT(plotTop, 0);
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(CountColour(printed, slots[n].colour, 0, plotTop, paper.hres, plotTop + 1), 0);
    }

    // With every channel switched off the page stays empty.
    for (int n = 0; n < 3; ++n) view->DoCommand(cmd::kChannel1 + n);
    {
        wxMemoryDC dc(page);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        view->PrintPage(dc, paper, 1, 1700000000);
    }
    EXPECT_EQ(CountColour(page.ConvertToImage(), 0xFFFFFF, 0, 0, paper.hres, paper.vres),
              paper.hres * paper.vres);
    for (int n = 0; n < 3; ++n) view->DoCommand(cmd::kChannel1 + n);
    ASSERT_TRUE(slots[0].shown && slots[2].shown);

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
    if (previewFrame) {
        // Whole on the screen.
        const wxRect screen = wxDisplay(previewFrame).GetClientArea();
        EXPECT_TRUE(screen.Contains(previewFrame->GetRect()))
            << previewFrame->GetRect().GetBottom() << " below " << screen.GetBottom();
        previewFrame->Close(true);
    }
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
    EXPECT_GT(
        CountColour(got.GetBitmap().ConvertToImage(), kNewColour, g.left, g.top, g.right, g.bottom),
        10);

    // The about dialog's link turns from blue to red under the mouse; the load question shows
    // its path as the system spells it.
    {
        CAboutDlg about(frame);
        EXPECT_EQ(about.LinkColour(), 0xFF0000u);
        about.Hover(true);
        EXPECT_EQ(about.LinkColour(), 0x0000FFu);
        EXPECT_EQ(about.Link()->GetForegroundColour(), ColourOf(0x0000FF));
        about.Hover(false);
        EXPECT_EQ(about.LinkColour(), 0xFF0000u);
        const std::string path = dir_.file("データ.lkx");
        // The text-format dialog speaks as the viewer's other dialogs do.
        CTextFormatDlg format(frame, 1, 0);
        auto* cancel = dynamic_cast<wxButton*>(format.FindWindow(wxID_CANCEL));
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->GetLabel(), wxString::FromUTF8("ｷｬﾝｾﾙ"));
        CLoadConfirmDlg question(frame, path);
        auto* edit = dynamic_cast<wxTextCtrl*>(question.FindWindow(1035));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->GetValue(), wxString::FromUTF8(path));
        EXPECT_EQ(question.Choice(), 0);
    }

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
