#pragma once
// The settings utility's surroundings for a window test against the simulated collector: a
// settings store and a profile folder of its own, the Japanese ANSI code page, a documents folder
// of its own with the program's settings folder made in it. The data folder is looked up afresh
// at both ends, so a test never sees another's.
#include <string>

#include "app/AppStartup.h"
#include "nq/codepage.h"
#include "nq/testing.h"

class ProgramFolders {
  public:
    explicit ProgramFolders(const std::string& name)
        : docs_(name),
          docsEnv_("XDG_DOCUMENTS_DIR", docs_.path()),
          profile_(name + "-profile"),
          profileEnv_("XDG_CONFIG_HOME", profile_.path()) {
        ResetDataFolderCache();
        CreateFolderTree(nq::codepage::wideToUtf8(GetSettingsFolder()));
    }
    ~ProgramFolders() { ResetDataFolderCache(); }
    ProgramFolders(const ProgramFolders&) = delete;
    ProgramFolders& operator=(const ProgramFolders&) = delete;

    // The documents folder.
    std::string docs() const { return docs_.path(); }

  private:
    nq::testing::ScopedStore store_;
    nq::testing::ScopedEnv codepage_{"NQ_ANSI_CODEPAGE", "932"};
    nq::testing::ScopedTempDir docs_;
    nq::testing::ScopedEnv docsEnv_;
    nq::testing::ScopedTempDir profile_;
    nq::testing::ScopedEnv profileEnv_;
};
