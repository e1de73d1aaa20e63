// The collector manager's window, started in this process as the program starts it: its caption,
// its menu and About box, its list's columns, and the caption every message box carries. Built
// twice: with the program's own texts, and with a resource library beside the "program"
// (KVX844DC_TEST_RESOURCES, the path of the test library).
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/dataview.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/init.h>
#include <wx/menu.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "app/KVX844DCApp_ui.h"
#include "app/KVX844DCView_ui.h"
#include "app/MainFrame_ui.h"
#include "helpers/MessageBox_ui.h"
#include "list/DspItemTable.h"
#include "nq/codepage.h"
#include "nq/testing.h"
#include "nq/uitest/XWindows.h"
#include "tests/gui/ProgramInTest.h"

namespace fs = std::filesystem;

namespace {

#ifdef KVX844DC_TEST_RESOURCES
#define KVX844DC_WINDOW_SUITE KVX844DCWindowWithResourceLibrary
constexpr bool kOwnTexts = false;
const std::string kTitle = "試験 Manager";
const std::string kCaption = "試験 Caption";
const std::string kCompany = "Test Corp";
const std::string kOwnFiles = "Test Files";
#else
#define KVX844DC_WINDOW_SUITE KVX844DCWindow
constexpr bool kOwnTexts = true;
const std::string kTitle = "KVX-844DC Manager";
const std::string kCaption = "KVX-844DC Manager";
const std::string kCompany = "Norvaq Corp";
const std::string kOwnFiles = "KVX-844DC for Windows";
#endif

// A fresh user and the program's start in it.
class ProgramStart : public ::testing::Environment {
  public:
    void SetUp() override {
        user_ = std::make_unique<guitest::TestUser>("kvxgui");
#ifdef KVX844DC_TEST_RESOURCES
        fs::copy_file(KVX844DC_TEST_RESOURCES, user_->ProgramDir() + "/Kvx844DcRes.so");
#endif
        guitest::StartProgram(user_->ProgramDir());
    }
    void TearDown() override {
        guitest::EndProgram();
        user_.reset();
    }
    static std::string Docs() {
        return user_->Docs();
    }

  private:
    static std::unique_ptr<guitest::TestUser> user_;
};
std::unique_ptr<guitest::TestUser> ProgramStart::user_;
const auto* const start = ::testing::AddGlobalTestEnvironment(new ProgramStart);

TEST(KVX844DC_WINDOW_SUITE, CaptionMenuListAboutBoxAndMessageBoxes) {
    CMainFrame* frame = wxGetApp().Frame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle().utf8_string(), kTitle);

    // The data folders of this user, in the texts in force.
    const fs::path base = fs::path(ProgramStart::Docs()) / kCompany / kOwnFiles;
    EXPECT_TRUE(fs::is_directory(base / "data"));

    // The list starts with the default columns, captioned by the texts in force (the test
    // library has none for them).
    wxDataViewListCtrl* list = frame->View()->List();
    ASSERT_EQ(list->GetColumnCount(), 10u);
    EXPECT_EQ(list->GetColumn(0)->GetTitle(), kOwnTexts ? "No." : "");
    EXPECT_EQ(list->GetColumn(9)->GetTitle().utf8_string(), kOwnTexts ? "吸い上げ" : "");
    // Each at its default width: the table's, or wider where the list's fonts need it.
    EXPECT_EQ(list->GetColumn(0)->GetWidth(), DspItemTable()[0].defaultWidth);
    EXPECT_GE(list->GetColumn(0)->GetWidth(), 35);
    EXPECT_EQ(list->GetColumn(8)->GetWidth(), DspItemTable()[18].defaultWidth);
    EXPECT_GE(list->GetColumn(8)->GetWidth(), 60);

    // What the window looks like, beside the test's other output.
    guitest::SaveWindowShot(
        frame,
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
            ".png");

    // The About box sits in the program's own menu.
    wxMenuItem* about = frame->GetMenuBar()->FindItem(kCmdAppAbout);
    ASSERT_TRUE(about);
    EXPECT_EQ(about->GetItemLabel().utf8_string(), "バージョン情報(&A)...");
    std::string aboutTitle;
    int aboutId = 0;
    // Looks again on each round of the dialog's loop until the dialog is modal.
    std::function<void()> closeAbout = [&] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) {
                aboutTitle = d->GetTitle().utf8_string();
                aboutId = d->GetId();
                d->EndModal(wxID_OK);
                return;
            }
        wxTheApp->CallAfter(closeAbout);
    };
    wxTheApp->CallAfter(closeAbout);
    wxCommandEvent command(wxEVT_MENU, kCmdAppAbout);
    frame->ProcessWindowEvent(command);
    EXPECT_EQ(aboutTitle, "バージョン情報 KVX-844DC Manager");
    EXPECT_EQ(aboutId, 100);

    // A message box carries string 57344 whatever its text says.
    {
        xtest::DialogWatcher watcher(kCaption);
        DoMessageBox(L"通信中です。", wxOK | wxICON_INFORMATION, frame);
        EXPECT_TRUE(watcher.Found());
    }
    {
        xtest::DialogWatcher watcher(kCaption);
        DoMessageBox(L"通信中ですが終了しますか？", wxYES_NO | wxICON_INFORMATION);
        EXPECT_TRUE(watcher.Found());
    }
}

}  // namespace
