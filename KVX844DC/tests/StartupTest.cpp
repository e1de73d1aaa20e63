// The start-up rules without a display: data folders, the update checker's start, the
// single-instance names and lock, the profile key and the resource library override.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/Startup.h"
#include "helpers/PathHelpers.h"
#include "nq/codepage.h"
#include "nq/instance.h"
#include "nq/paths.h"
#include "nq/registry.h"
#include "nq/resources.h"
#include "nq/testing.h"
#include "nq/wait.h"
#include "text/LoadText.h"

namespace fs = std::filesystem;

namespace {

std::wstring W(const std::string& s) {
    return nq::codepage::utf8ToWide(s);
}

// Members are built in declaration order, so dir_ has to stay first: the two environment overrides
// take their paths from it. They are also destroyed in reverse, which ends the overrides before
// dir_ goes.
class Startup : public ::testing::Test {
  protected:
    nq::testing::ScopedTempDir dir_{"kvxstart"};
    nq::testing::ScopedStore store_;
    nq::testing::ScopedEnv runtime_{"XDG_RUNTIME_DIR", dir_.file("run")};
    nq::testing::ScopedEnv docs_{"XDG_DOCUMENTS_DIR", dir_.file("ドキュメント")};

    // Only the run folder is made here. The documents folder stays missing so that a test can see
    // it come into being.
    void SetUp() override { fs::create_directory(dir_.file("run")); }
    // A loaded resource library outlives the test body, and this runs even when an ASSERT has
    // ended the body early, so the next test starts with the program's own texts.
    void TearDown() override { nq::resources::unloadResourceLibrary(); }

    // The test resource library, placed beside a "program" in its own folder.
    std::string ProgramWithResourceLibrary() {
        const std::string program = dir_.file("prog");
        fs::create_directory(program);
        // The target name comes from ResourceLibraryPath, so the copy lies where the tests expect
        // the loader to look. A missing source library throws here and fails the test.
        fs::copy_file(nq::paths::programDir() + "/Kvx844DcTestRes.so",
                      ResourceLibraryPath(program));
        return program;
    }
};

TEST_F(Startup, DataFoldersLieUnderTheDocumentsFolderAndAreMadeInOrder) {
    const std::wstring base = W(dir_.file("ドキュメント")) + L"/Norvaq Corp/";
    const std::vector<std::wstring> want = {base, base + L"KVX-844DC for Windows",
                                            base + L"KVX-844DC for Windows/data"};
    EXPECT_EQ(DataFolders(), want);
    // The documents folder itself is made on the way, as the shell makes "My Documents".
    EXPECT_TRUE(fs::is_directory(dir_.file("ドキュメント")));
    // The documents folder was checked before this call, so asking for the names is enough to make
    // it; the folders below it are checked only afterwards.
    CreateDataFolders();
    for (const std::wstring& folder : want)
        EXPECT_TRUE(fs::is_directory(nq::codepage::wideToUtf8(folder)));
    CreateDataFolders();  // existing folders are no failure
}

TEST_F(Startup, WithoutADocumentsFolderTheProgramFolderIsTheDataFolder) {
    // A path below a regular file can't be created whatever rights the test runs with, which makes
    // the documents folder reliably unobtainable.
    std::ofstream(dir_.file("plain")) << "a file, not a folder";
    nq::testing::ScopedEnv docs("XDG_DOCUMENTS_DIR", dir_.file("plain/Documents"));
    const std::wstring program = W(nq::paths::programDir());
    // The list keeps its three entries in the fallback, each being the program folder itself with
    // nothing appended.
    EXPECT_EQ(DataFolders(), std::vector<std::wstring>(3, program));
    EXPECT_EQ(DataFolderPath(L"KVX-844DC for Windows"), program);
    CreateDataFolders();
    EXPECT_FALSE(fs::exists(dir_.file("plain/Documents")));
    EXPECT_FALSE(fs::exists(nq::paths::programDir() + "/Norvaq Corp"));
}

TEST_F(Startup, TheUpdaterGetsTheSingleArgumentOne) {
    const ProgramLaunch launch = UpdaterLaunch("/opt/norvaq");
    EXPECT_EQ(launch.program, "/opt/norvaq/NqUpdateTool");
    EXPECT_EQ(launch.args, std::vector<std::string>{"1"});

    const std::string program = dir_.path();
    EXPECT_EQ(StartUpdater(program), -1);  // missing: nothing happens
    const std::string updater = program + "/NqUpdateTool";
    {
        // The inner scope closes the script before it is started; Linux refuses to execute a file
        // that is still open for writing.
        std::ofstream script(updater);
        // printf repeats its format for each argument, so the output is the argument count and
        // then every argument, each followed by a bar: a lone 1 gives "1|1|", while 1 and 2 would
        // give "2|1|2|". The rename makes the .args file appear only when complete.
        script
            << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.args\"\n";
    }
    fs::permissions(updater, fs::perms::owner_all);
    ASSERT_GT(StartUpdater(program), 0);
    // The script runs on its own, so its output has to be waited for. On a timeout the file can't
    // be read, the text stays empty and the comparison fails.
    nq::waitUntil([&] { return fs::exists(updater + ".args"); }, std::chrono::seconds(20));
    std::ifstream in(updater + ".args");
    std::stringstream args;
    args << in.rdbuf();
    EXPECT_EQ(args.str(), "1|1|");
}

TEST_F(Startup, ASecondStartFindsTheLockOfTheFirst) {
    const InstanceNames names = SingleInstanceNames();
    EXPECT_EQ(names.lockName, "Norvaq_KVX844DC_InitInstance");
    EXPECT_EQ(names.windowTitle, "KVX-844DC Manager");
    // The result must stay in scope, since it holds the lock that the second attempt, made in this
    // same process, has to run into.
    auto first = nq::instance::Lock::acquire(names.lockName);
    ASSERT_TRUE(first);
    EXPECT_FALSE(nq::instance::Lock::acquire(names.lockName));
    // Before the first window exists nothing answers: the second start just ends.
    EXPECT_FALSE(nq::instance::requestRaise(names.windowTitle));
}

TEST_F(Startup, TheProfileLivesUnderTheCompanyAndTheProgramsTitle) {
    EXPECT_EQ(AppProfile().keyPath(), "Software\\NORVAQ CORPORATION\\KVX-844DC Manager");
    ASSERT_TRUE(AppProfile().writeInt(L"Settings", L"Sort", 1));
    // The value is read back through the registry rather than the profile, which shows that the
    // section name becomes a subkey of the profile's key.
    auto key = nq::reg::Key::open(nq::reg::Hive::CurrentUser,
                                  "Software\\NORVAQ CORPORATION\\KVX-844DC Manager\\Settings");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->getDword("Sort"), 1u);
}

TEST_F(Startup, AResourceLibraryBesideTheProgramSuppliesEveryText) {
    EXPECT_FALSE(LoadResourceLibrary(dir_.path()));  // none there
    EXPECT_EQ(kvx844dc::LoadText(57344), L"KVX-844DC Manager");

    ASSERT_TRUE(LoadResourceLibrary(ProgramWithResourceLibrary()));
    EXPECT_EQ(kvx844dc::LoadText(1001), L"試験 Manager");
    EXPECT_EQ(kvx844dc::LoadText(57344), L"試験 Caption");
    EXPECT_EQ(kvx844dc::LoadText(2303),
              L"");  // an id the library lacks is empty, not the program's own
    // The lock name and the data folders follow the loaded library, so a program with another
    // library beside it gets its own lock and folders.
    EXPECT_EQ(SingleInstanceNames().lockName, "Test_KVX844DC_InitInstance");
    const std::wstring base = W(dir_.file("ドキュメント")) + L"/Test Corp/";
    EXPECT_EQ(DataFolders(),
              (std::vector<std::wstring>{base, base + L"Test Files", base + L"Test Files/data"}));
    // The profile's key keeps the program's own title.
    EXPECT_EQ(kvx844dc::OwnText(57344), L"KVX-844DC Manager");
    EXPECT_EQ(AppProfile().keyPath(), "Software\\NORVAQ CORPORATION\\KVX-844DC Manager");

    // TearDown unloads once more after this, so unloading has to be harmless when no library is
    // loaded.
    nq::resources::unloadResourceLibrary();
    EXPECT_EQ(kvx844dc::LoadText(1001), L"KVX-844DC Manager");
}

}  // namespace
