// The program's texts and the resource library that replaces them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "nq/testing.h"
#include "text/LoadResText.h"

namespace {

namespace fs = std::filesystem;

class StartupTexts : public ::testing::Test {
  protected:
    nq::testing::ScopedTempDir program_{"nqupdprog"};
    nq::testing::ScopedTempDir current_{"nqupdcwd"};
    void TearDown() override { nq::resources::unloadResourceLibrary(); }
};

TEST_F(StartupTexts, OwnTextsServeWithoutAResourceLibraryBesideTheProgram) {
    EXPECT_EQ(ResourceLibraryPath(program_.path()), program_.path() + "/NqUpdateToolRes.so");
    EXPECT_FALSE(LoadResourceLibrary(program_.path()));
    EXPECT_EQ(LoadResText(1026), L"通信中です。");
    EXPECT_EQ(LoadResText(1012).rfind(L"Norvaqアップデート確認ツール\n(%s)\n\n", 0), 0u);
    EXPECT_EQ(LoadResText(9999), L"");
}

TEST_F(StartupTexts, TheLibraryBesideTheProgramServesAndOneInTheCurrentFolderIsNotLoaded) {
    // Whatever folder the program was started from must not bring code into it.
    fs::copy_file(NQUPD_TEST_RESOURCES, current_.file("NqUpdateToolRes.so"));
    const fs::path before = fs::current_path();
    fs::current_path(current_.path());
    EXPECT_FALSE(LoadResourceLibrary(program_.path()));
    EXPECT_EQ(LoadResText(1026), L"通信中です。");

    fs::copy_file(NQUPD_TEST_RESOURCES, program_.file("NqUpdateToolRes.so"));
    EXPECT_TRUE(LoadResourceLibrary(program_.path()));
    fs::current_path(before);
    EXPECT_EQ(LoadResText(1026), L"Busy (test)");
    EXPECT_EQ(LoadResText(1000), L"");  // a library lacking an id gives no text of the program's
}

}  // namespace
