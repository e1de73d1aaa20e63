// The main window on a desktop with a window manager, against the simulated collector: it opens
// where it last closed; every column of a fresh list shows its caption and its fixed texts
// whole, columns switched on come with their own widths and a close stores the widths the user
// gave, not GTK's stretch of the last column; a header drag reorders without sorting, a click
// still sorts, and a column dragged narrow stops at its caption; the About box and the message
// boxes are as wide as their titles; the styles carry the radio mark. No test may leave a
// warning or a critical of GTK behind.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/checkbox.h>
#include <wx/dataview.h>
#include <wx/dcscreen.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/KVX844DCApp_ui.h"
#include "app/KVX844DCView_ui.h"
#include "app/MainFrame_ui.h"
#include "helpers/MessageBox_ui.h"
#include "list/ColumnLayout.h"
#include "list/DspItemTable.h"
#include "list/SetDspItem_ui.h"
#include "nq/registry.h"
#include "nq/wait.h"
#include "nqsim/CollectorDataSets.h"
#include "tests/gui/CollectorProgram.h"
#include "tests/gui/ProgramInTest.h"
// Last: Xlib defines names that others use.
#include "nq/uitest/XWindows.h"

using namespace std::chrono_literals;

namespace {

// What GTK logs of its own faults (domain "Gtk", warnings and criticals), from before the
// program starts. The toolkit's call is looked up in the toolkit wx has loaded.
class GtkLogTrap {
  public:
    GtkLogTrap() {
        using Handler = void (*)(const char*, int, const char*, void*);
        using SetHandler = unsigned (*)(const char*, int, Handler, void*);
        const auto set = reinterpret_cast<SetHandler>(dlsym(RTLD_DEFAULT, "g_log_set_handler"));
        constexpr int kCritical = 1 << 3, kWarning = 1 << 4;
        if (set)
            set(
                "Gtk", kCritical | kWarning,
                [](const char*, int, const char* message, void* trap) {
                    auto* self = static_cast<GtkLogTrap*>(trap);
                    std::lock_guard lock(self->mutex_);
                    self->messages_.push_back(message ? message : "");
                },
                this);
    }
    std::vector<std::string> Messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> messages_;
};
GtkLogTrap trap;

void ExpectNoGtkFaults() {
    for (const std::string& m : trap.Messages()) ADD_FAILURE() << "GTK logged: " << m;
}

constexpr int kLeft = 300, kTop = 200;

const auto* const start =
    ::testing::AddGlobalTestEnvironment(new CollectorProgram("kvxdesk", [](nq::Profile& profile) {
        profile.writeInt(L"MainFrame", L"left", kLeft);
        profile.writeInt(L"MainFrame", L"top", kTop);
        profile.writeInt(L"MainFrame", L"right", kLeft + 1200);
        profile.writeInt(L"MainFrame", L"bottom", kTop + 400);
    }));

// GTK's own measures, for what a header or a cell needs to show its text whole.
struct Gtk {
    using PreferredWidth = void (*)(void*, int*, int*);
    using ColumnButton = void* (*)(void*);
    using RendererWidth = void (*)(void*, void*, int*, int*);
    using SetProperty = void (*)(void*, const char*, ...);
    using XOffset = int (*)(void*);
    PreferredWidth preferred = Load<PreferredWidth>("gtk_widget_get_preferred_width");
    ColumnButton button = Load<ColumnButton>("gtk_tree_view_column_get_button");
    RendererWidth rendererWidth = Load<RendererWidth>("gtk_cell_renderer_get_preferred_width");
    SetProperty set = Load<SetProperty>("g_object_set");
    XOffset xOffset = Load<XOffset>("gtk_tree_view_column_get_x_offset");

    template <typename F>
    static F Load(const char* name) {
        return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    }
    int CaptionNeed(wxDataViewColumn* c) const {
        int minimum = 0, natural = 0;
        preferred(button(c->GetGtkHandle()), &minimum, &natural);
        return natural;
    }
    int CellNeed(wxDataViewCtrl* list, wxDataViewColumn* c, const wxString& text) const {
        void* renderer = c->GetRenderer()->GetGtkHandle();
        set(renderer, "text", text.utf8_str().data(), nullptr);
        int minimum = 0, natural = 0;
        rendererWidth(renderer, list->GtkGetTreeView(), &minimum, &natural);
        return natural;
    }
};

int ColumnOf(wxDataViewListCtrl* list, const char* caption) {
    for (unsigned c = 0; c < list->GetColumnCount(); ++c)
        if (list->GetColumn(c)->GetTitle().utf8_string() == caption) return static_cast<int>(c);
    return -1;
}

const DspItemColumn& Item(int captionId) {
    for (const DspItemColumn& c : DspItemTable())
        if (c.captionId == captionId) return c;
    throw std::runtime_error("no such column");
}

std::vector<std::wstring> Column0(wxDataViewListCtrl* list) {
    std::vector<std::wstring> numbers;
    for (int r = 0; r < list->GetItemCount(); ++r)
        numbers.push_back(list->GetTextValue(static_cast<unsigned>(r), 0).ToStdWstring());
    return numbers;
}

void Pause(std::chrono::milliseconds time) {
    guitest::RunUntil([end = std::chrono::steady_clock::now() +
                             time] { return std::chrono::steady_clock::now() >= end; },
                      10s);
}

// Reads the collector's data sets into the list, as the menu command does.
wxDataViewListCtrl* ReadList(CMainFrame* frame) {
    wxCommandEvent read(wxEVT_MENU, kCmdGetInfo);
    frame->ProcessWindowEvent(read);
    return frame->View()->List();
}

std::vector<Window> ClientWindows(Display* d);

// Where the X server has the outer corner of the program's main window (its frame included), as
// the window manager placed it: wx may only know where it asked for it.
std::optional<wxPoint> FramePositionOnServer() {
    xtest::Connection x;
    for (Window w : ClientWindows(x.get())) {
        if (x.Pid(w) != ::getpid() || x.IsDialog(w) || x.Title(w) != "KVX-844DC Manager") continue;
        int cx = 0, cy = 0;
        Window child = 0;
        XTranslateCoordinates(x.get(), w, DefaultRootWindow(x.get()), 0, 0, &cx, &cy, &child);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        long left = 0, top = 0;
        if (XGetWindowProperty(x.get(), w, XInternAtom(x.get(), "_NET_FRAME_EXTENTS", False), 0, 4,
                               False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success &&
            data) {
            if (count == 4) {
                const auto* e = reinterpret_cast<const long*>(data);
                left = e[0];
                top = e[2];
            }
            XFree(data);
        }
        return wxPoint(cx - static_cast<int>(left), cy - static_cast<int>(top));
    }
    return std::nullopt;
}

TEST(KVX844DCDesktop, OpensWhereItClosedAndEveryColumnIsReadable) {
    CollectorProgram::collector->update(
        [](nqsim::CollectorState& s) { s.dataSets = nqsim::CollectorAllFamilyDataSets(); });
    // The graph viewer installed, so that the graph column has its text.
    nq::reg::Key::create(nq::reg::Hive::ClassesRoot, "NqCurvex.Document\\shell\\open\\command")
        .setString("", "Curvex \"%1\"");
    const std::string curvex = wxGetApp().ProgramDir() + "/Curvex";
    std::ofstream(curvex) << "#!/bin/sh\n";
    std::filesystem::permissions(curvex, std::filesystem::perms::owner_all);
    wxWeakRef<CMainFrame> frame = wxGetApp().Frame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(guitest::RunUntil(
        [&] { return FramePositionOnServer() == std::optional(wxPoint(kLeft, kTop)); }, 10s))
        << FramePositionOnServer().value_or(wxPoint(-1, -1)).x << ","
        << FramePositionOnServer().value_or(wxPoint(-1, -1)).y;
    frame->SetSize(1580, 500);
    wxDataViewListCtrl* list = ReadList(frame);
    ASSERT_GE(list->GetItemCount(), 8);
    Pause(300ms);

    // No caption cut, and no count, time or graph text.
    const Gtk gtk;
    for (unsigned c = 0; c < list->GetColumnCount(); ++c) {
        wxDataViewColumn* column = list->GetColumn(c);
        SCOPED_TRACE(column->GetTitle().utf8_string());
        EXPECT_GE(column->GetWidth(), gtk.CaptionNeed(column));
    }
    for (const char* caption : {"記録データ数", "チャンネル数", "データ収集日時", "グラフ"}) {
        const int c = ColumnOf(list, caption);
        ASSERT_GE(c, 0) << caption;
        wxDataViewColumn* column = list->GetColumn(static_cast<unsigned>(c));
        for (int r = 0; r < list->GetItemCount(); ++r) {
            const wxString text =
                list->GetTextValue(static_cast<unsigned>(r), static_cast<unsigned>(c));
            EXPECT_GE(column->GetWidth(), gtk.CellNeed(list, column, text)) << text.utf8_string();
        }
    }
    bool graphText = false;
    for (int r = 0; r < list->GetItemCount(); ++r)
        graphText = graphText || list->GetTextValue(static_cast<unsigned>(r),
                                                    static_cast<unsigned>(ColumnOf(list, "グラフ")))
                                         .utf8_string() == "カーヴェクス";
    EXPECT_TRUE(graphText);
    guitest::SaveWindowShot(frame, "KVX844DCDesktopColumns.png");

    // Two more columns: they come last with their own widths, and the last column before them
    // keeps its width.
    std::function<void()> tick = [&] {
        CSetDspItem* dialog = guitest::ShownDialog<CSetDspItem>();
        if (!dialog || !dialog->IsModal()) {
            wxTheApp->CallAfter(tick);
            return;
        }
        dialog->Box(1004)->SetValue(true);
        dialog->Box(1018)->SetValue(true);
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dialog->FindWindow(wxID_OK));
        dialog->ProcessWindowEvent(ok);
    };
    wxTheApp->CallAfter(tick);
    wxCommandEvent items(wxEVT_MENU, kCmdDisplayItems);
    frame->ProcessWindowEvent(items);
    Pause(300ms);
    const unsigned n = list->GetColumnCount();
    ASSERT_EQ(n, 12u);
    EXPECT_EQ(list->GetColumn(n - 2)->GetTitle().utf8_string(), "グループ名");
    EXPECT_EQ(list->GetColumn(n - 1)->GetTitle().utf8_string(), "記録開始日時");
    EXPECT_EQ(list->GetColumn(n - 2)->GetWidth(), Item(1004).defaultWidth);
    EXPECT_EQ(list->GetColumn(n - 3)->GetWidth(), Item(1021).defaultWidth);
    EXPECT_LT(Item(1021).defaultWidth, 200);

    // The close stores the given widths.
    const std::string layoutFile = CollectorProgram::OwnFiles() + "/Data_Column.dat";
    frame->Close();
    ASSERT_TRUE(guitest::RunUntil([&] { return !frame; }, 10s));
    const std::optional<ColumnLayout> layout = LoadColumnLayoutFile(layoutFile);
    ASSERT_TRUE(layout);
    std::vector<ColumnLayoutEntry> entries(layout->InUse().begin(), layout->InUse().end());
    ASSERT_EQ(entries.size(), 12u);
    EXPECT_EQ(entries[9], (ColumnLayoutEntry{1021, Item(1021).defaultWidth}));
    EXPECT_EQ(entries[11], (ColumnLayoutEntry{1018, Item(1018).defaultWidth}));
    ExpectNoGtkFaults();
}

// The centre of a column's header, and its right edge, on the screen.
struct Header {
    wxPoint centre, edge;
};
Header HeaderOf(wxDataViewListCtrl* list, unsigned column) {
    const Gtk gtk;
    wxDataViewColumn* c = list->GetColumn(column);
    const wxPoint origin = list->GetScreenPosition();
    const int x = origin.x + 2 + gtk.xOffset(c->GetGtkHandle());
    const int y = origin.y + 12;
    return {{x + c->GetWidth() / 2, y}, {x + c->GetWidth() - 1, y}};
}

// A press at `from`, a move in steps to `to`, the release: as a hand does it.
void Drag(wxPoint from, wxPoint to) {
    wxUIActionSimulator mouse;
    mouse.MouseMove(from);
    Pause(100ms);
    mouse.MouseDown();
    Pause(300ms);
    for (int step : {1, 4, 10, 16}) {
        mouse.MouseMove(from + (to - from) * step / 16);
        Pause(200ms);
    }
    mouse.MouseUp();
    Pause(300ms);
}

TEST(KVX844DCDesktop, HeaderDragsReorderWithoutSortingAndNoColumnVanishes) {
    CMainFrame* frame = wxGetApp().Frame();
    ASSERT_TRUE(frame);
    // Where the window manager has put it, before the mouse goes there.
    ASSERT_TRUE(guitest::RunUntil(
        [&] { return FramePositionOnServer() == std::optional(wxPoint(kLeft, kTop)); }, 10s));
    wxDataViewListCtrl* list = ReadList(frame);
    ASSERT_GE(list->GetItemCount(), 3);
    Pause(300ms);
    const std::vector<std::wstring> rows = Column0(list);
    // wx keeps its columns in display order.
    const auto at = [&](const char* caption) {
        return static_cast<unsigned>(ColumnOf(list, caption));
    };
    ASSERT_LT(at("子機名"), at("データ収集日時"));

    // The unit name's column past the collection time: moved, nothing sorted.
    Drag(HeaderOf(list, at("子機名")).centre,
         HeaderOf(list, at("データ収集日時")).edge + wxPoint(10, 0));
    EXPECT_EQ(at("子機名"), at("データ収集日時") + 1);
    EXPECT_EQ(Column0(list), rows);
    // "No." may not move: the drag is refused and sorts nothing either.
    Drag(HeaderOf(list, 0).centre, HeaderOf(list, 0).centre + wxPoint(200, 0));
    EXPECT_EQ(at("No."), 0u);
    EXPECT_EQ(Column0(list), rows);
    // A click still sorts (highest first before, lowest first after).
    wxUIActionSimulator mouse;
    mouse.MouseMove(HeaderOf(list, 0).centre);
    Pause(100ms);
    mouse.MouseClick();
    EXPECT_TRUE(guitest::RunUntil([&] { return Column0(list) != rows; }, 5s));

    // The unit name's column dragged to nothing stops at its caption's width.
    wxDataViewColumn* unitColumn = list->GetColumn(at("子機名"));
    const Header h = HeaderOf(list, at("子機名"));
    Drag(h.edge, h.edge - wxPoint(unitColumn->GetWidth() + 40, 0));
    EXPECT_GE(unitColumn->GetWidth(), Item(1005).minWidth);
    EXPECT_GT(Item(1005).minWidth, 0);
    guitest::SaveWindowShot(frame, "KVX844DCDesktopDrags.png");
    frame->View()->SaveColumnLayout();
    const auto layout = LoadColumnLayoutFile(CollectorProgram::OwnFiles() + "/Data_Column.dat");
    ASSERT_TRUE(layout);
    for (const ColumnLayoutEntry& e : layout->InUse())
        if (e.captionId == 1005) EXPECT_GE(e.width, Item(1005).minWidth);
    ExpectNoGtkFaults();
}

// The top-level windows the window manager keeps (a window manager frames them, so they are not
// the root's own children).
std::vector<Window> ClientWindows(Display* d) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Window> out;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_CLIENT_LIST", False), 0,
                           1024, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        const auto* w = reinterpret_cast<const Window*>(data);
        out.assign(w, w + count);
        XFree(data);
    }
    return out;
}

// The width a title bar needs at the least: the title in the window's bold font and three
// buttons of 16 pixels.
int TitleNeed(const std::string& title) {
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
    return dc.GetTextExtent(wxString::FromUTF8(title)).x + 3 * 16;
}

// Runs while the window thread sits in a dialog's modal loop: waits for the dialog with this
// title to be mapped, notes its width and closes it as a window manager would.
class MappedWidth {
  public:
    explicit MappedWidth(std::string title)
        : thread_([this, title] {
              xtest::Connection x;
              const auto closed = [&] {
                  for (Window w : ClientWindows(x.get())) {
                      XWindowAttributes a;
                      if (x.Pid(w) != ::getpid() || x.Title(w) != title || !x.IsDialog(w) ||
                          !XGetWindowAttributes(x.get(), w, &a) || a.map_state != IsViewable)
                          continue;
                      // The window manager's frame and the dialog's own layout settle first.
                      std::this_thread::sleep_for(300ms);
                      XGetWindowAttributes(x.get(), w, &a);
                      width_ = a.width;
                      x.Close(w);
                      return true;
                  }
                  return false;
              };
              if (x && nq::waitUntil(closed, 30s, 20ms)) return;
              std::fprintf(stderr, "no dialog titled %s\n", title.c_str());
              std::_Exit(1);  // the modal loop would wait for ever
          }) {}
    ~MappedWidth() {
        if (thread_.joinable()) thread_.join();
    }
    int Width() {
        thread_.join();
        return width_;
    }

  private:
    std::atomic<int> width_{0};
    std::thread thread_;
};

TEST(KVX844DCDesktop, DialogsAreAsWideAsTheirTitlesAndTheStylesAreRadioItems) {
    CMainFrame* frame = wxGetApp().Frame();
    ASSERT_TRUE(frame);

    // Measured on the X server as the window manager shows them, then closed with their
    // close box.
    int aboutWidth = 0;
    {
        MappedWidth about("バージョン情報 KVX-844DC Manager");
        wxCommandEvent command(wxEVT_MENU, kCmdAppAbout);
        frame->ProcessWindowEvent(command);
        aboutWidth = about.Width();
    }
    EXPECT_GE(aboutWidth, TitleNeed("バージョン情報 KVX-844DC Manager"));
    int boxWidth = 0;
    {
        MappedWidth box("KVX-844DC Manager");
        DoMessageBox(L"通信中です。", wxOK | wxICON_INFORMATION, frame);
        boxWidth = box.Width();
    }
    EXPECT_GE(boxWidth, TitleNeed("KVX-844DC Manager"));

    // The styles: each with the radio mark, only the current one marked, and none while the
    // style is the default, which the menu does not offer.
    using DrawsAsRadio = int (*)(void*);
    const auto drawsAsRadio = Gtk::Load<DrawsAsRadio>("gtk_check_menu_item_get_draw_as_radio");
    ASSERT_TRUE(drawsAsRadio);
    for (int look : {214, 216}) {
        SCOPED_TRACE(look);
        wxCommandEvent choose(wxEVT_MENU, look);
        frame->ProcessWindowEvent(choose);
        frame->GetMenuBar()->UpdateMenus();
        for (int id = 215; id <= 218; ++id) {
            wxMenuItem* item = frame->GetMenuBar()->FindItem(id);
            ASSERT_TRUE(item) << id;
            EXPECT_TRUE(drawsAsRadio(item->GetMenuItem())) << id;
            EXPECT_EQ(item->IsChecked(), id == look) << id;
        }
    }
    ExpectNoGtkFaults();
}

}  // namespace
