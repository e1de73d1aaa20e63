// The viewer's help as a user meets it: F1 in the window, the help button of an option dialog,
// the program's end, and a book that is not there.
#include <wx/button.h>
#include <wx/checkbox.h>

#include "app/MainFrame_ui.h"
#include "dialogs/ViewDialogs_ui.h"
#include "nq/com.h"
#include "nq/testing.h"
#include "view/CurvexView_ui.h"
// Last: it brings Xlib and its macros.
#include "HelpWindowTest.h"

namespace {

using nq::ui::testing::pumpUntil;
using nq::ui::testing::XInput;

const auto* const env = nq::ui::testing::addWxApplication("Curvex_help");

class ViewerHelp : public ::testing::Test {
  protected:
    void SetUp() override {
#ifdef NQLISTVIEW_LIBRARY
        const auto r = nq::com::callServerRegistration(NQLISTVIEW_LIBRARY, false);
        ASSERT_EQ(r.result, nq::com::S_OK) << r.detail;
#endif
        frame_ = new CMainFrame;
        frame_->SetSize(700, 0, 600, 460);
        frame_->Show();
        frame_->Raise();
        ASSERT_TRUE(pumpUntil([this] { return frame_->IsActive(); }));
        frame_->View()->SetFocus();
    }

    nq::testing::ScopedTempDir dir_{"curvexhelp"};
    nq::testing::ScopedStore store_;
    nq::testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.path()};
    BookBesideProgram book_{L"CurvexAlt.chm"};
    CMainFrame* frame_ = nullptr;
    XInput input_;
};

wxWindow* FindById(wxWindow* parent, int id) {
    for (wxWindow* child : parent->GetChildren())
        if (child->GetId() == id) return child;
    return nullptr;
}

TEST_F(ViewerHelp, F1AndADialogsHelpOpenTheirPagesAndTheDialogStaysUsable) {
    ASSERT_TRUE(input_.ok());
    input_.tap(XInput::kF1);
    EXPECT_EQ(book_.ShownTitle(), L"カーヴェクスのメイン ウィンドウ");
    book_.MoveAside();
    // F1 on a highlighted menu entry of 表示(V), which opens at ツール バー.
    input_.click(frame_->View());  // back to the viewer, as a user would
    pumpUntil([this] { return frame_->IsActive(); });
    input_.tap('v', {XInput::kAlt});
    input_.tap(XInput::kDown);
    input_.tap(XInput::kDown);  // past the data list's entry, disabled without data
    input_.tap(XInput::kF1);
    EXPECT_TRUE(pumpUntil([this] { return book_.ShownTitle() == L"データ表示部の色を切り替え"; }))
        << nq::codepage::wideToUtf8(book_.ShownTitle());
    book_.MoveAside();

    // The option dialog's help, while the dialog runs: its page, and the dialog takes clicks.
    COverseaDlg dialog(frame_, false);
    dialog.SetPosition(wxPoint(800, 100));
    std::wstring title;
    bool checked = false;
    dialog.CallAfter([&] {
        auto* help = FindById(&dialog, 4);
        auto* check = dynamic_cast<wxCheckBox*>(FindById(&dialog, 1213));
        ASSERT_TRUE(help && check);
        pumpUntil([&] { return help->IsShownOnScreen() && help->GetScreenPosition().x >= 700; });
        input_.click(help);
        pumpUntil([&] { return book_.ShownTitle() == L"国外で使用する場合"; });
        title = book_.ShownTitle();
        book_.MoveAside();
        input_.click(check);
        pumpUntil([&] { return check->GetValue(); }, std::chrono::seconds(2));
        checked = check->GetValue();
        dialog.EndModal(wxID_CANCEL);
    });
    dialog.ShowModal();
    EXPECT_EQ(title, L"国外で使用する場合");
    EXPECT_TRUE(checked) << "the dialog took no click while its help was open";

    // Closing the program closes its help.
    frame_->Close(true);
    EXPECT_TRUE(pumpUntil([] { return !nq::ui::anyHelpWindowOpen(); }));
}

TEST_F(ViewerHelp, WithTheBookMovedAwayHelpSaysSoAndNothingElseChanges) {
    ASSERT_TRUE(input_.ok());
    book_.Remove();
    {
        MessageBoxWatcher message("カーヴェクス");
        input_.tap(XInput::kF1);
        EXPECT_TRUE(message.Found());
    }
    EXPECT_FALSE(nq::ui::anyHelpWindowOpen());
    EXPECT_TRUE(frame_->IsShown());
    frame_->Close(true);
}

}  // namespace
