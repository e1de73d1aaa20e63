// The collector manager's help as a user meets it: the help menu's two books, the 詳細設定
// dialog's help while the dialog runs, the program's end, and a book that is not there.
#include <wx/button.h>
#include <wx/checkbox.h>

#include <cstdlib>
#include <memory>

#include "app/KVX844DCApp_ui.h"
#include "app/MainFrame_ui.h"
#include "app/SettingsDlg_ui.h"
#include "app/SmallDialogs.h"
#include "helpers/HelpTopics.h"
#include "tests/gui/ProgramInTest.h"
#include "text/LoadText.h"
// Last: it brings Xlib and its macros.
#include "HelpWindowTest.h"

namespace {

using nq::ui::testing::pumpUntil;
using nq::ui::testing::XInput;

class ProgramStart : public ::testing::Environment {
  public:
    void SetUp() override {
        user = std::make_unique<guitest::TestUser>("kvxhelp");
        guitest::StartProgram(user->ProgramDir());
    }
    void TearDown() override {
        guitest::EndProgram();
        user.reset();
    }
    static std::unique_ptr<guitest::TestUser> user;
};
std::unique_ptr<guitest::TestUser> ProgramStart::user;
const auto* const start = ::testing::AddGlobalTestEnvironment(new ProgramStart);

void Menu(int command) {
    wxCommandEvent e(wxEVT_MENU, command);
    wxGetApp().Frame()->ProcessWindowEvent(e);
}

TEST(ManagerHelp, WithoutItsBookHelpSaysSoAndNothingElseChanges) {
    XInput input;  // the box is closed through the X server
    ASSERT_TRUE(wxGetApp().Frame());
    {
        MessageBoxWatcher message(nq::codepage::wideToUtf8(kvx844dc::LoadText(57344)));
        Menu(kCmdHelp);
        EXPECT_TRUE(message.Found());
    }
    EXPECT_FALSE(nq::ui::anyHelpWindowOpen());
    EXPECT_TRUE(wxGetApp().Frame()->IsShown());
}

TEST(ManagerHelp, BooksFromTheMenuAndTheSettingsDialogWhichStaysUsableAndTheEndClosesThem) {
    const std::string dir = ProgramStart::user->ProgramDir();
    BookBesideProgram manager(kvx844dc::LoadText(kHelpBookManager), dir);
    BookBesideProgram guide(kvx844dc::LoadText(kHelpBookGuide), dir);
    XInput input;
    ASSERT_TRUE(input.ok());
    CMainFrame* frame = wxGetApp().Frame();
    ASSERT_TRUE(frame);
    frame->SetSize(700, 0, 800, 400);

    Menu(kCmdHelp);
    EXPECT_EQ(manager.ShownTitle(), kvx844dc::LoadText(1001));  // the main window's own page
    manager.MoveAside();
    Menu(kCmdGuide);
    EXPECT_EQ(guide.ShownTitle(), L"操作ガイド（ソフトウェア編）");
    guide.MoveAside();

    // 詳細設定 runs modal; its ヘルプ opens the manager's book at its page, and the dialog
    // takes the next click.
    std::wstring title;
    bool clicked = false;
    frame->CallAfter([&] {
        CSettings* dialog = nullptr;
        pumpUntil([&] { return (dialog = guitest::ShownDialog<CSettings>()) != nullptr; });
        ASSERT_TRUE(dialog);
        dialog->Move(800, 420);
        wxWindow* help = dialog->FindWindow(SettingsLogic::kHelpButton);
        wxCheckBox* box = dialog->Box(SettingsLogic::kTimeCheckBox);
        ASSERT_TRUE(help && box);
        // The press as the button gives it; the click that follows goes through the X server.
        wxCommandEvent press(wxEVT_BUTTON, help->GetId());
        press.SetEventObject(help);
        help->ProcessWindowEvent(press);
        pumpUntil([&] { return manager.ShownTitle() == L"詳細設定"; });
        title = manager.ShownTitle();
        manager.MoveAside();
        const bool before = box->GetValue();
        pumpUntil([&] { return box->IsShownOnScreen(); });
        input.click(box);
        pumpUntil([&] { return box->GetValue() != before; }, std::chrono::seconds(2));
        clicked = box->GetValue() != before;
        dialog->EndModal(wxID_CANCEL);
    });
    Menu(kCmdSettings);
    EXPECT_EQ(title, L"詳細設定");
    EXPECT_TRUE(clicked) << "詳細設定 took no click while its help was open";

    // Closing the program closes both books' windows.
    frame->Close();
    EXPECT_TRUE(pumpUntil([] { return !nq::ui::anyHelpWindowOpen(); }));
}

}  // namespace
