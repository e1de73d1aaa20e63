// The settings dialog and the background start in the real windows under the X server: the
// dialog refuses a proxy without an address and stores a good one, and its key chord shows
// the erase; a background start stays hidden until the server has something newer and the
// user wants to see it.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <functional>
#include <vector>

#include "about/AboutDlg.h"
#include "about/AboutDlg_ui.h"
#include "common/MessageBox_ui.h"
#include "nq/registry.h"
#include "nq/testing.h"
#include "nqsim/UpdateServer.h"
#include "registry/UpdateRegistry.h"
#include "settings/Settings_ui.h"
#include "text/LoadResText.h"
#include "window/NqUpdateToolDlg_ui.h"

namespace {

// The helpers build wx events and hand them straight to a control's handler, so a click or key has
// had its effect when the call returns, and no real focus or mouse is needed. Prompts are answered
// by Answers instead of a person. A modal dialog blocks its caller, so the work inside one is
// queued beforehand with CallAfter, directly or through WhenModal, and runs in the dialog's own
// event loop. Settings go to a ScopedStore, which each test creates before any window, and timers
// are fired by hand instead of waited for.
void Click(wxWindow* control, wxEventType type = wxEVT_BUTTON) {
    wxCommandEvent click(type, control->GetId());
    click.SetEventObject(control);
    // A checkbox event carries the new state as its integer, which a handler may read instead of
    // asking the control.
    if (type == wxEVT_CHECKBOX) click.SetInt(static_cast<wxCheckBox*>(control)->GetValue());
    control->GetEventHandler()->ProcessEvent(click);
}

// A key counts as held from its down event until an up event, so a chord is two downs with no up
// between them.
void Key(wxWindow* focus, wxEventType type, int code) {
    wxKeyEvent key(type);
    key.m_keyCode = code;
    key.SetEventObject(focus);
    focus->GetEventHandler()->ProcessEvent(key);
}

// Language and product key also take part in the registry path of the settings, so a test that
// changes them reads and writes another key.
UpdateControlValues Values() {
    UpdateControlValues values;
    values.serverHost = L"127.0.0.1";
    values.serverPath = L"/upd";
    values.productName = L"KVX-844DC";
    values.productKey = L"KVX844DC";
    values.itemKeys = {L"App"};
    values.language = L"jpn";
    values.windowTitle = L"Norvaq Update (background test)";
    return values;
}

// Stands in for the person at a message box: it keeps each prompt and returns the reply set at
// that moment, so reply can still be changed after construction.
struct Answers {
    std::vector<std::wstring> prompts;
    int reply = wxID_OK;
    Answers() {
        // The stored function holds this object's address, so the object has to stay in place
        // while it is installed.
        SetMessageBoxAnswer([this](const std::wstring& p, long) {
            prompts.push_back(p);
            return reply;
        });
    }
    // Takes the function out again, since it would otherwise point to a destroyed object at the
    // next message box.
    ~Answers() { SetMessageBoxAnswer({}); }
};

TEST(UpdateSettingsDialog, RefusesAProxyWithoutAnAddressAndStoresAGoodOne) {
    nq::testing::ScopedStore store;
    const UpdateControlValues values = Values();
    Answers answers;
    CSettings dialog(nullptr, values);
    // The store is empty, so the proxy is off and its address can't be edited.
    EXPECT_FALSE(dialog.AddressField()->IsEnabled());
    EXPECT_FALSE(dialog.EraseButton()->IsShown());
    EXPECT_EQ(dialog.StartupCheck()->GetLabel(), StartupCheckText(values));

    bool stayedOpen = false;
    // Queued before ShowModal, which doesn't return until the dialog closes. The body therefore
    // runs inside the modal loop and has to end with an OK that is accepted, or the test would
    // hang.
    dialog.CallAfter([&] {
        dialog.StartupCheck()->SetValue(true);
        dialog.ProxyCheck()->SetValue(true);
        // SetValue changes the box without sending an event, so the click is sent separately to
        // make the dialog enable the address field.
        Click(dialog.ProxyCheck(), wxEVT_CHECKBOX);
        EXPECT_TRUE(dialog.AddressField()->IsEnabled());
        dialog.PortField()->SetValue("8080");
        Click(dialog.FindWindow(wxID_OK));
        // Noted here because after ShowModal returns it can no longer be told whether the first OK
        // left the dialog open.
        stayedOpen = dialog.IsModal();

        // C and U together, the second pressed first, show the erase button.
        Key(dialog.PortField(), wxEVT_KEY_DOWN, 'U');
        EXPECT_FALSE(dialog.EraseButton()->IsShown());
        Key(dialog.PortField(), wxEVT_KEY_DOWN, 'C');
        EXPECT_TRUE(dialog.EraseButton()->IsShown());
        // Both keys are released again, so that the chord doesn't stay held for what follows.
        Key(dialog.PortField(), wxEVT_KEY_UP, 'C');
        Key(dialog.PortField(), wxEVT_KEY_UP, 'U');

        dialog.AddressField()->SetValue("proxy.example");
        Click(dialog.FindWindow(wxID_OK));
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(stayedOpen);
    // Two presses of OK but one prompt: only the one without an address was refused.
    ASSERT_EQ(answers.prompts.size(), 1u);
    EXPECT_EQ(answers.prompts[0], LoadResText(1024));

    const auto key = nq::reg::Key::open(nq::reg::Hive::CurrentUser, SettingsKeyPath(values));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->getDword("Startup"), 1u);
    EXPECT_EQ(key->getDword("Proxy"), 1u);
    EXPECT_EQ(key->getString("ProxyAddr"), "proxy.example");
    EXPECT_EQ(key->getDword("ProxyPort"), 8080u);
    // What the check then uses.
    const ProxySettings proxy = ReadProxySettings(values);
    EXPECT_TRUE(proxy.use);
    EXPECT_EQ(proxy.port, 8080u);
}

TEST(UpdateToolBackground, TheHiddenWindowAsksOnlyWhenSomethingIsNewerAndThenShowsItself) {
    nq::testing::ScopedStore store;
    nq::testing::ScopedEnv proxy("http_proxy", std::nullopt);
    // Both rounds share the store, so the version last shown is written anew each time. The server
    // then offers 1.2.3, the same, or 1.2.4, which is newer.
    for (const bool newer : {false, true}) {
        SCOPED_TRACE(newer);
        UpdateControlValues values = Values();
        values.startArgument = L"1";
        nqsim::UpdateServer server;
        server.setFile("/upd/AppVerInfo_App.txt",
                       "Norvaq Update Information\r\nKeyName=App\r\nLanguage=jpn\r\n#Begin\r\n"
                       "Target=Apl\r\nVersion=" +
                           std::string(newer ? "1.2.4" : "1.2.3") +
                           "\r\nDate=2011/9/1\r\nSubject=S\r\nExpln=E\r\nExpLink=\r\nDLLink=\r\n"
                           "#End\r\n");
        auto settings = nq::reg::Key::create(nq::reg::Hive::CurrentUser, SettingsKeyPath(values));
        settings.setDword("Startup", 1);
        settings.createSubkey("App").setString("Version", "1.2.3");
        Answers answers;
        answers.reply = wxID_YES;

        auto* dialog = new CNqUpdateToolDlg(values);
        // The port has to be set before the start timer fires, since that begins the check.
        dialog->Check().SetPort(server.port());
        ASSERT_EQ(dialog->Flow().SetUp(), SetUpOutcome::Background);
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_TRUE(dialog->TimerRunning(IDT_BACKGROUND_START));
        // Runs the timer's work at once instead of after the start delay. The check is complete on
        // return, so the request can be counted on the next line.
        dialog->FireTimer(IDT_BACKGROUND_START);
        EXPECT_EQ(server.requests().size(), 1u);
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_TRUE(answers.prompts.empty());
        if (!newer) {
            // With nothing newer the program is only waiting to end: the close timer runs and no
            // question is pending.
            EXPECT_TRUE(dialog->TimerRunning(IDT_CLOSE));
            EXPECT_FALSE(dialog->TimerRunning(IDT_ASK_OPEN));
        } else {
            ASSERT_TRUE(dialog->TimerRunning(IDT_ASK_OPEN));
            dialog->FireTimer(IDT_ASK_OPEN);
            ASSERT_EQ(answers.prompts.size(), 1u);
            EXPECT_EQ(answers.prompts[0].find(L"バージョンアップの新着情報があります。") !=
                          std::wstring::npos,
                      true);
            EXPECT_TRUE(dialog->IsShown());
            // The dialog writes to the caller's object, so values has to outlive it. From here on
            // the program counts as opened by the user.
            EXPECT_EQ(values.startArgument, L"0");
            EXPECT_EQ(dialog->List()->GetItemCount(), 1);
        }
        // Destroy only schedules the deletion of a top-level window; the idle round carries it out
        // while values and the server of this round still exist.
        dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
}

// Runs `inside` once the next modal dialog is up, then closes it; looks again on each round of
// the event loop until then. Lives in the test's scope, past the dialog.
struct WhenModal {
    std::function<void(wxDialog*)> inside;
    // Queues itself again as long as no modal dialog is found, and stops after closing one. An
    // object whose dialog never opens would go on looking. The modal test passes over the main
    // window, which is shown without being modal.
    std::function<void()> look = [this] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) {
                inside(d);
                // Ends as Cancel, so the code that opened the dialog sees it as dismissed.
                d->EndModal(wxID_CANCEL);
                return;
            }
        wxTheApp->CallAfter(look);
    };
    explicit WhenModal(std::function<void(wxDialog*)> f) : inside(std::move(f)) {
        wxTheApp->CallAfter(look);
    }
};

TEST(UpdateToolWindowControls, AboutSettingsAndTheTestModeBehindTheKeyChord) {
    nq::testing::ScopedStore store;
    nq::testing::ScopedEnv proxy("http_proxy", std::nullopt);
    UpdateControlValues values = Values();
    values.serverHost = L"updates.invalid";
    nqsim::UpdateServer server;
    auto* dialog = new CNqUpdateToolDlg(values);
    dialog->Check().SetPort(server.port());
    dialog->Show();

    std::wstring about;
    wxSize aboutSize;
    std::vector<int> lineWidths;
    int textWidth = 0;
    // Has to exist before the link event below: that call blocks in the box's modal loop until
    // this object closes it, and only then are the captured values filled.
    WhenModal aboutBox([&](wxDialog* d) {
        aboutSize = d->GetSize();
        textWidth = d->FromDIP(CAboutDlg::kTextWidth);
        if (auto* text = d->FindWindow(CAboutDlg::IDC_DESCRIPTION)) {
            about = text->GetLabel().ToStdWstring();
            for (const wxString& line : wxSplit(text->GetLabel(), '\n', 0))
                lineWidths.push_back(text->GetTextExtent(line).x);
        }
    });
    wxHyperlinkEvent link(dialog->AboutLink(), CNqUpdateToolDlg::IDC_ABOUT, wxString());
    dialog->AboutLink()->GetEventHandler()->ProcessEvent(link);
    // The box wraps the Japanese lines, which have no blanks, between characters to a dialog's
    // width that a small screen holds with room; the text stays whole.
    auto unwrapped = [](std::wstring t) {
        // Breaks and blanks are removed from both sides, so the comparison finds lost or changed
        // characters but not a different wrapping.
        std::erase_if(t, [](wchar_t c) { return c == L'\n' || c == L' '; });
        return t;
    };
    EXPECT_EQ(unwrapped(about), unwrapped(AboutBoxText(values)));
    EXPECT_EQ(about.rfind(LoadResText(601).substr(0, 12), 0), 0u);
    EXPECT_GT(lineWidths.size(), 9u);  // more lines than the text's own
    for (int width : lineWidths) EXPECT_LE(width, textWidth);
    // The box has to be wider than its text column, which leaves room for margins.
    EXPECT_GT(aboutSize.x, textWidth);
    EXPECT_LE(aboutSize.x, 800);

    int settingsId = 0;
    WhenModal settingsBox([&](wxDialog* d) { settingsId = d->GetId(); });
    Click(dialog->SettingsButton());
    EXPECT_EQ(settingsId, CSettings::IDD);

    EXPECT_FALSE(dialog->TestMode()->IsShown());
    // Here C goes down first and then U, the reverse of the settings test, so both orders of the
    // chord are covered.
    Key(dialog->List(), wxEVT_KEY_DOWN, 'C');
    Key(dialog->List(), wxEVT_KEY_DOWN, 'U');
    EXPECT_TRUE(dialog->TestMode()->IsShown());
    EXPECT_TRUE(dialog->TestHost()->IsShown());
    // Checked, its host replaces the control file's one, which no resolver knows.
    dialog->TestMode()->SetValue(true);
    dialog->TestHost()->SetValue("127.0.0.1");
    Click(dialog->CheckButton());
    ASSERT_EQ(server.requests().size(), 1u);
    // Only the host was replaced; the path still comes from the control values.
    EXPECT_EQ(server.requests()[0].target, "/upd/AppVerInfo_App.txt");
    dialog->Destroy();
    wxTheApp->ProcessIdle();
}

}  // namespace
