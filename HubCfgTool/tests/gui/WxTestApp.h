#pragma once
// What the settings utility's window tests in this process share: a wx application for the
// whole test program, and a short spell of event handling. GTK's warnings of the whole run fail
// it: they tell of controls laid out before their windows have a size.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "GtkWarningTrap.h"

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
