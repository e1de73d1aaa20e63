#pragma once
// What the settings utility's window tests in this process share: a wx application for the
// whole test program, a short spell of event handling and a button's click. GTK's warnings of the
// whole run fail it: they tell of controls laid out before their windows have a size.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/init.h>
#include <wx/window.h>

#include "nq/uitest/GtkWarningTrap.h"

class WxEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        static int argc = 1;
        static char arg0[] = "HubCfgTool";
        static char* argv[] = {arg0, nullptr};
        xtest::GtkWarningTrap::Install();
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, argv));
        wxTheApp->CallOnInit();
    }
    void TearDown() override {
        EXPECT_EQ(xtest::GtkWarningTrap::Install().Report(), "");
        wxEntryCleanup();
    }
};

inline void Settle() {
    for (int i = 0; i < 20; ++i) wxTheApp->Yield(true);
}

// A click on a button as the button reports it: to its own handlers first, then up to its
// window's.
inline void Click(wxWindow* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}
// The button `id` of a window.
inline void Click(wxWindow* window, int id) {
    Click(window->FindWindow(id));
}
