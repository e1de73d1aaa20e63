// The unit dialogs as a user meets them, without a device: every model's dialog in every mode and
// the repeater dialog show no stray button over the grid, a click where the template's Cancel
// stood reaches the grid, and Esc in an edit only ends the edit while Esc outside one closes the
// dialog without a question.
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <memory>
#include <string>

#include "AppStartup.h"
#include "CreateRemoteUnitDialog.h"
#include "DlgRemoteSettings_ui.h"
#include "DlgRepeater844DC.h"
#include "PUGridProperty_ui.h"
#include "PUPropertyGridCtrl_ui.h"
#include "RemoteSettingsTestKit.h"
#include "UnitDialogWalk.h"
#include "WxTestApp.h"

namespace {

using norvaq::serial::MakeSerial;

bool Inside(wxWindow* w, wxWindow* ancestor) {
    for (; w; w = w->GetParent())
        if (w == ancestor) return true;
    return false;
}

class UnitDialogs : public ::testing::Test {
  protected:
    void SetUp() override { InstallRemoteSettingsWindows(); }

    std::shared_ptr<DlgRemoteSettings> UnitDialog(std::uint32_t serial, int inputType, int mode) {
        PrmRemote record;
        record.serial = serial;
        record.inputType = inputType;
        record.groupId = {0x11, 0x22};
        record.groupName = L"1F";
        record.unitNumber = 1;
        record.name = L"ROOM";
        record.recordingInterval = 600;
        auto dialog = CreateRemoteUnitDialog(record);
        if (!dialog) return nullptr;
        dialog->SetComRemote(strategy_);
        dialog->SetPrmBase(base_);
        dialog->SetPrmRemote(std::make_shared<PrmRemote>(record));
        dialog->mode = mode;
        return dialog;
    }

    nq::testing::ScopedStore store_;
    nq::testing::ScopedEnv codepage_{"NQ_ANSI_CODEPAGE", "932"};
    nq::Profile profile_{GetCompanyKey(), GetAppTitle()};
    std::shared_ptr<RecordingPresenter> messages_ = std::make_shared<RecordingPresenter>();
    MessagePresenterScope messageScope_{messages_};
    std::shared_ptr<RecordingStrategy> strategy_ = std::make_shared<RecordingStrategy>();
    std::shared_ptr<PrmBase> base_ = BaseWithGroup();
};

TEST_F(UnitDialogs, NoDialogShowsTheTemplatesCancelAndItsPlaceBelongsToTheGrid) {
    const struct {
        const char* model;
        std::uint32_t serial;
        int inputType;
    } models[] = {
        {"KVX-846", MakeSerial('B', false, 7), 0},
        {"KVX-847", MakeSerial('\\', false, 7), 0},
        {"KVX-848-TC", MakeSerial('a', false, 7), norvaq::serial::kInputTC},
        {"KVX-848-P", MakeSerial('a', false, 7), norvaq::serial::kInputPulse},
        {"KVX-832", MakeSerial(0x60, false, 7), 0},
        {"KVX-835", MakeSerial('b', false, 7), 0},
    };
    std::vector<std::pair<std::string, std::shared_ptr<DlgRemoteSettings>>> dialogs;
    for (const auto& m : models)
        for (int mode : {DlgRemoteSettings::kRegister, DlgRemoteSettings::kProperties,
                         DlgRemoteSettings::kInformation})
            dialogs.emplace_back(std::string(m.model) + " mode " + std::to_string(mode),
                                 UnitDialog(m.serial, m.inputType, mode));
    for (int mode : {DlgRemoteSettings::kRegister, DlgRemoteSettings::kProperties}) {
        PrmRepeater repeater;
        repeater.serial = MakeSerial('M', false, 9);
        repeater.ident = base_->groups.front();
        repeater.number = 1;
        dialogs.emplace_back("repeater mode " + std::to_string(mode),
                             std::make_shared<DlgRepeater844DC>(norvaq::com::ConnectionInfo{},
                                                                base_, repeater, mode));
    }

    for (const auto& [name, logic] : dialogs) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(logic);
        auto* window = new DlgRemoteSettingsWnd(nullptr, profile_, *logic);
        ASSERT_TRUE(window->Start());
        window->Show();
        Settle();
        auto* cancel = dynamic_cast<wxButton*>(window->FindWindow(wxID_CANCEL));
        ASSERT_TRUE(cancel);
        EXPECT_FALSE(cancel->IsShown());
        // Still the pattern of the buttons' size.
        EXPECT_EQ(window->CloseButton()->GetSize(), cancel->GetSize());
        const wxPoint middle = cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2;
        wxWindow* under = wxFindWindowAtPoint(middle);
        EXPECT_NE(under, cancel);
        EXPECT_TRUE(Inside(under, window->GridManager())) << (under ? under->GetName() : "none");
        window->Destroy();
        Settle();
    }

    // A real click where the Cancel stood lands on the grid's row there.
    auto logic = UnitDialog(MakeSerial('B', false, 7), 0, DlgRemoteSettings::kRegister);
    auto* window = new DlgRemoteSettingsWnd(nullptr, profile_, *logic);
    ASSERT_TRUE(window->Start());
    window->Show();
    window->Raise();
    Settle();
    wxWindow* cancel = window->FindWindow(wxID_CANCEL);
    const wxPoint middle = cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2;
    wxWindow* under = wxFindWindowAtPoint(middle);
    ASSERT_TRUE(Inside(under, window->GridManager()));
    int clicks = 0;
    under->Bind(wxEVT_LEFT_DOWN, [&clicks](wxMouseEvent& e) {
        ++clicks;
        e.Skip();
    });
    wxUIActionSimulator input;
    input.MouseMove(middle);
    Settle();
    input.MouseClick();
    for (int i = 0; i < 50 && clicks == 0; ++i) {
        wxMilliSleep(10);
        Settle();
    }
    EXPECT_EQ(clicks, 1);
    window->Destroy();
    Settle();
}

TEST_F(UnitDialogs, EscInAnEditEndsTheEditAndEscOutsideClosesWithoutAQuestion) {
    auto logic = UnitDialog(MakeSerial('B', false, 7), 0, DlgRemoteSettings::kRegister);
    ASSERT_TRUE(logic);
    wxUIActionSimulator input;
    bool openAfterFirstEsc = false;
    std::wstring nameAfterFirstEsc;
    Walk walk({
        // The name's edit open; the user clicks into it and types.
        {[] { return Walk::Dialog() && Walk::Dialog()->IsShownOnScreen(); },
         [&] {
             DlgRemoteSettingsWnd* d = Walk::Dialog();
             d->Raise();
             PUPropertyGridCtrl* grid = d->Grid();
             ASSERT_TRUE(grid->SelectProperty(grid->PropertyOf(ItemOf(d, kName)), true));
             wxTheApp->Yield(true);
             ASSERT_TRUE(grid->GetEditorControl());
             Press(grid->GetEditorControl());
         }},
        {[] {
             wxWindow* editor = Walk::Dialog()->Grid()->GetEditorControl();
             return editor && editor->HasFocus();
         },
         [&] { input.Text("AB"); }},
        {[] {
             auto* tc = dynamic_cast<wxTextCtrl*>(Walk::Dialog()->Grid()->GetEditorControl());
             return tc && tc->GetValue().EndsWith("AB");
         },
         [&] { input.Char(WXK_ESCAPE); }},
        // The edit ended, the dialog is still there; Esc again closes it.
        {[] { return !Walk::Dialog() || !Walk::Dialog()->Grid()->IsEditorFocused(); },
         [&] {
             openAfterFirstEsc = Walk::Dialog() != nullptr;
             if (!openAfterFirstEsc) return;
             nameAfterFirstEsc = ItemOf(Walk::Dialog(), kName)->FormatProperty();
             input.Char(WXK_ESCAPE);
         }},
    });
    walk.Begin();
    const int result = logic->DoModal();
    walk.Stop();
    Settle();
    EXPECT_TRUE(walk.done()) << "stopped before step " << walk.reached();
    EXPECT_TRUE(openAfterFirstEsc);
    EXPECT_EQ(nameAfterFirstEsc.find(L"AB"), std::wstring::npos) << "the edit was taken";
    EXPECT_EQ(result, kRemoteSettingsCancelled);
    EXPECT_TRUE(messages_->shown().empty());
    EXPECT_FALSE(strategy_->registered);
}

}  // namespace
