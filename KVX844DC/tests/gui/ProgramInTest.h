#pragma once
// The collector manager's window started in a test's own process, as the program starts it:
// a fresh user (settings store, documents and runtime folder) with the program's folder in it,
// the start and end of the application, and a picture of a window beside the test's output.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/init.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/KVX844DCApp_ui.h"
#include "nq/testing.h"
#include "nq/wait.h"

namespace guitest {

class TestUser {
  public:
    explicit TestUser(const std::string& prefix) : dir_(prefix) {
        std::filesystem::create_directory(dir_.file("run"));
        std::filesystem::create_directory(dir_.file("program"));
        Set("XDG_RUNTIME_DIR", dir_.file("run"));
        Set("XDG_DOCUMENTS_DIR", dir_.file("docs"));
        Set("NQ_REGISTRY", dir_.file("registry.db"));
    }
    ~TestUser() { env_.clear(); }

    std::string file(const std::string& name) const { return dir_.file(name); }
    std::string ProgramDir() const { return dir_.file("program"); }
    std::string Docs() const { return dir_.file("docs"); }
    void Set(const char* name, const std::string& value) {
        env_.push_back(std::make_unique<nq::testing::ScopedEnv>(name, value));
    }

  private:
    nq::testing::ScopedTempDir dir_;
    std::vector<std::unique_ptr<nq::testing::ScopedEnv>> env_;
};

inline void StartProgram(const std::string& programDir) {
    wxApp::SetInstance(new CKVX844DCApp(programDir));
    static int argc = 1;
    static char arg0[] = "KVX844DC";
    static char* argv[] = {arg0, nullptr};
    ASSERT_TRUE(wxEntryStart(argc, argv));
    ASSERT_TRUE(wxTheApp->CallOnInit());
}

inline void EndProgram() {
    if (wxGetApp().Frame()) wxGetApp().Frame()->Destroy();
    wxTheApp->OnExit();
    wxEntryCleanup();
}

// Dispatches events until `done` or the time-out; false on the time-out.
inline bool RunUntil(const std::function<bool()>& done, std::chrono::seconds timeout) {
    return nq::waitUntil(
        [&] {
            if (done()) return true;
            wxTheApp->Yield();
            return false;
        },
        timeout);
}

// The shown dialog of that class, or null.
template <typename Dialog>
Dialog* ShownDialog() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<Dialog*>(w); d && d->IsShown()) return d;
    return nullptr;
}

inline void SaveWindowShot(wxWindow* window, const std::string& name) {
    wxTheApp->Yield();
    window->Update();
    const wxRect r = window->GetScreenRect();
    wxBitmap shot(r.width, r.height);
    {
        wxScreenDC screen;
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    shot.SaveFile(name, wxBITMAP_TYPE_PNG);
}

}  // namespace guitest
