// The settings utility's help as a user meets it: HELP on the pages of the main dialog while it
// runs modal, the dialog's end, and a book that is not there.
#include <wx/button.h>
#include <wx/listbox.h>

#include <memory>
#include <vector>

#include "app/AppHelp844DC.h"
#include "app/HelpViewer_ui.h"
#include "app/MessageHelpers.h"
#include "app/SheetKVX844DC.h"
#include "main/DlgKVX844DC_ui.h"
#include "params/PrmBase.h"
#include "text/LoadText.h"
// Last: it brings Xlib and its macros.
#include "HelpWindowTest.h"

using hubcfgtool::LoadText;

namespace {

using nq::ui::testing::pumpUntil;
using nq::ui::testing::XInput;

const auto* const env = nq::ui::testing::addWxApplication("HubCfgTool_help");

class Recorder : public MessagePresenter {
  public:
    int DoModal(const std::wstring&, const std::wstring& text, int, int, int) override {
        shown.push_back(text);
        return kIdOk;
    }
    std::vector<std::wstring> shown;
};

class SettingsUtilityHelp : public ::testing::Test {
  protected:
    void SetUp() override {
        help_ = std::make_shared<AppHelp844DC_JP>(std::make_shared<HelpBookViewer>());
        help_->SetHelpFile(book_.HelpFile());
        SetAppHelp(help_);
        auto prm = std::make_shared<PrmBase>();
        const std::string serial = "0052A0F1";
        prm->uinf->params["SER"] = std::vector<std::uint8_t>(serial.begin(), serial.end());
        dialog_ = new DlgKVX844DC(nullptr, prm, false);
        dialog_->SetPosition(wxPoint(700, 0));
    }
    void TearDown() override {
        SetAppHelp(nullptr);
        dialog_->Destroy();
    }
    // Shows the page (as its entry in the navigation list does) and presses its HELP.
    void HelpOnPage(int index) {
        SheetKVX844DCWnd* sheet = dialog_->Sheet();
        sheet->Navigation()->SetSelection(index);
        wxCommandEvent pick(wxEVT_LISTBOX, sheet->Navigation()->GetId());
        pick.SetEventObject(sheet->Navigation());
        pick.SetInt(index);
        sheet->Navigation()->ProcessWindowEvent(pick);
        wxButton* help = sheet->Button(kSheetHelp);
        wxCommandEvent press(wxEVT_BUTTON, help->GetId());
        press.SetEventObject(help);
        help->ProcessWindowEvent(press);
    }

    BookBesideProgram book_{LoadText(1000)};
    std::shared_ptr<AppHelp844DC_JP> help_;
    DlgKVX844DC* dialog_ = nullptr;
    XInput input_;
};

TEST_F(SettingsUtilityHelp, EachPagesHelpOpensItsPageWhileTheDialogTakesClicksAndItsEndClosesHelp) {
    ASSERT_TRUE(input_.ok());
    std::wstring first, second;
    bool sameWindow = false;
    int result = 0;
    dialog_->CallAfter([&] {
        pumpUntil([&] { return dialog_->Sheet()->Button(kSheetClose)->IsShownOnScreen(); });
        HelpOnPage(0);
        first = book_.ShownTitle();
        wxTopLevelWindow* window = nq::ui::helpWindowOf(book_.HelpFile());
        book_.MoveAside();
        HelpOnPage(4);
        pumpUntil([&] { return book_.ShownTitle() == LoadText(kCaptionToolsPage); });
        second = book_.ShownTitle();
        sameWindow = nq::ui::helpWindowOf(book_.HelpFile()) == window;
        book_.MoveAside();
        // The dialog that asked takes a click with help open: its close button ends it.
        wxButton* close = dialog_->Sheet()->Button(kSheetClose);
        // Where the window manager put the dialog, once the toolkit knows it.
        pumpUntil([&] { return close->GetScreenPosition().x >= 700; });
        input_.click(close);
        if (!pumpUntil([&] { return !dialog_->IsModal(); }, std::chrono::seconds(3)))
            dialog_->EndModal(wxID_ABORT);
    });
    result = dialog_->ShowModal();
    EXPECT_EQ(first, LoadText(kCaptionBaseUnitPage));
    EXPECT_EQ(second, LoadText(kCaptionToolsPage));
    EXPECT_TRUE(sameWindow);
    EXPECT_EQ(result, wxID_CANCEL) << "the dialog took no click while help was open";
    // Its end closed the help window.
    EXPECT_TRUE(pumpUntil([] { return !nq::ui::anyHelpWindowOpen(); }));
}

TEST_F(SettingsUtilityHelp, WithTheBookMovedAwayHelpSaysSoAndNothingElseChanges) {
    book_.Remove();
    auto recorder = std::make_shared<Recorder>();
    auto before = SetMessagePresenter(recorder);
    dialog_->Show();
    HelpOnPage(0);
    SetMessagePresenter(before);
    EXPECT_EQ(recorder->shown,
              std::vector<std::wstring>{L"ヘルプファイル <KVX844DCSetUty.chm> が起動できません。"});
    EXPECT_FALSE(nq::ui::anyHelpWindowOpen());
    EXPECT_TRUE(dialog_->IsShown());
}

}  // namespace
