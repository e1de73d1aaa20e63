// The suite's entries at a program's start, with the real control libraries (SuiteFolder.h).
// Each case loads the libraries from one folder only: a library loaded once stays.
#include "nq/suite.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SuiteFolder.h"
#include "nq/log.h"
#include "nq/registry.h"
#include "nq/testing.h"

namespace fs = std::filesystem;
using nq::reg::Hive;
using nq::reg::Key;

namespace {

// The default values of these three InprocServer32 keys hold the path of the library serving the
// class. The first two keys belong to one file, libNQLISTVIEW.so, which matters for the counts the
// cases expect below.
constexpr const char* kListViewServer =
    "CLSID\\{577181A8-27CA-11D5-A6D2-00010321FCD0}\\InprocServer32";
constexpr const char* kListViewPageServer =
    "CLSID\\{577181A9-27CA-11D5-A6D2-00010321FCD0}\\InprocServer32";
constexpr const char* kPlotServer = "CLSID\\{138273D6-C7EB-11D3-9684-00104B115950}\\InprocServer32";
constexpr const char* kViewerCommand = "NqCurvex.Document\\shell\\open\\command";

// Reads a key's unnamed value. A missing key and a missing value both come back as nullopt, which
// compares unequal to any string, so an entry that was not written fails its EXPECT_EQ instead of
// stopping the case.
std::optional<std::string> Default(Hive hive, const std::string& key) {
    const auto k = Key::open(hive, key);
    return k ? k->getString("") : std::nullopt;
}

// Gives each case a temporary folder and a store of its own, and gathers logged warnings. dir_ has
// to stay declared before folder_, whose initialiser calls dir_.file().
class SuiteRegistration : public ::testing::Test {
  protected:
    nq::testing::ScopedTempDir dir_{"suite"};
    nq::testing::ScopedStore store_;
    std::string folder_ = dir_.file("lib/norvaq");
    std::vector<std::string> warnings_;

    void SetUp() override {
        // The sink captures this, so TearDown takes it out while warnings_ still exists. Only
        // levels at or below Warning in the enum's order are kept; other messages must not upset
        // the checks for an empty list.
        nq::log::setSink([this](nq::log::Level level, const char*, const std::string& m) {
            if (level <= nq::log::Level::Warning) warnings_.push_back(m);
        });
    }
    void TearDown() override { nq::log::setSink(nullptr); }

    // The installed suite: both controls and the viewer.
    void Install(const std::string& folder) { nq::testing::InstallSuiteFolder(folder); }
};

TEST_F(SuiteRegistration, AFreshStoreGetsTheControlsAndTheViewerBesideTheProgram) {
    Install(folder_);
    // The user's own settings, and a graph program's type that is not the suite's.
    Key::create(Hive::CurrentUser, "Software\\NORVAQ CORPORATION\\KVX-844DC Manager\\Settings")
        .setDword("Sort", 1);

    // The result counts installed pieces, not classes or keys: two libraries and the viewer make
    // 3, though the list view library alone writes two class entries.
    EXPECT_EQ(nq::suite::registerInstalled(folder_), 3);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(warnings_.empty()) << warnings_.front();
    EXPECT_EQ(Default(Hive::ClassesRoot, kListViewServer), folder_ + "/libNQLISTVIEW.so");
    EXPECT_EQ(Default(Hive::ClassesRoot, kListViewPageServer), folder_ + "/libNQLISTVIEW.so");
    EXPECT_EQ(Default(Hive::ClassesRoot, kPlotServer), folder_ + "/libPLOTCTL3.so");
    EXPECT_EQ(Default(Hive::ClassesRoot, "NQLISTVIEW.NQListViewCtrl.1\\CLSID"),
              "{577181A8-27CA-11D5-A6D2-00010321FCD0}");
    // Both the program path and %1 are quoted, so that a space in either does not split the
    // command.
    EXPECT_EQ(Default(Hive::ClassesRoot, kViewerCommand), "\"" + folder_ + "/Curvex\" \"%1\"");
    EXPECT_EQ(Default(Hive::ClassesRoot, ".kv3"), "NqCurvex.Document");
    EXPECT_EQ(Default(Hive::ClassesRoot, "NqCurvex.Document\\DefaultIcon"), folder_ + "/Curvex,0");
    // Never the outside graph programs' types: the collector manager would take them for
    // installed programs and hand every graph to them.
    EXPECT_FALSE(Key::exists(Hive::ClassesRoot, "NorvaqCurves.Document"));
    EXPECT_FALSE(Key::exists(Hive::ClassesRoot, "LayerPlot.Document"));
    EXPECT_EQ(
        Key::open(Hive::CurrentUser, "Software\\NORVAQ CORPORATION\\KVX-844DC Manager\\Settings")
            ->getDword("Sort"),
        1u);

    // Every later start finds it all in place and writes nothing: the store file stays as it is.
    struct stat before {};
    ASSERT_EQ(::stat(nq::reg::storePath().c_str(), &before), 0);
    // Both repeats run before the second stat, so a write by either would show.
    EXPECT_EQ(nq::suite::registerInstalled(folder_), 0);
    EXPECT_EQ(nq::suite::registerInstalled(folder_), 0);
    struct stat after {};
    ASSERT_EQ(::stat(nq::reg::storePath().c_str(), &after), 0);
    // Size alone would miss a rewrite with the same content; the modification time, compared down
    // to nanoseconds, catches that too.
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(SuiteRegistration, AMovedOrUpgradedCopyTakesTheEntriesOver) {
    Install(folder_);
    // This folder is never created: the entries name files that are gone, as after a move.
    const std::string old = dir_.file("old");
    for (const char* key : {kListViewServer, kListViewPageServer, kPlotServer})
        Key::create(Hive::ClassesRoot, key).setString("", old + "/lib.so");
    Key::create(Hive::ClassesRoot, kViewerCommand).setString("", "\"" + old + "/Curvex\" \"%1\"");
    // The user gave .kv3 to another program: that stays.
    Key::create(Hive::ClassesRoot, ".kv3").setString("", "Other.Document");

    // All three pieces count as written again, since their entries named another folder. Keeping
    // the user's .kv3 does not lower the count.
    EXPECT_EQ(nq::suite::registerInstalled(folder_), 3);
    EXPECT_EQ(Default(Hive::ClassesRoot, kListViewServer), folder_ + "/libNQLISTVIEW.so");
    EXPECT_EQ(Default(Hive::ClassesRoot, kPlotServer), folder_ + "/libPLOTCTL3.so");
    EXPECT_EQ(Default(Hive::ClassesRoot, kViewerCommand), "\"" + folder_ + "/Curvex\" \"%1\"");
    EXPECT_EQ(Default(Hive::ClassesRoot, ".kv3"), "Other.Document");
    // The foreign .kv3 is not taken as something still to do, or this would not be 0 and every
    // start would write again.
    EXPECT_EQ(nq::suite::registerInstalled(folder_), 0);
}

TEST_F(SuiteRegistration, AHalfRemovedControlIsRegisteredAgain) {
    Install(folder_);
    EXPECT_EQ(nq::suite::registerInstalled(folder_), 3);
    // Removes one of the two classes of the list view library. The other entry is still right, so
    // looking at that one alone would wrongly find the control complete.
    Key::removeTree(Hive::ClassesRoot, "CLSID\\{577181A9-27CA-11D5-A6D2-00010321FCD0}");
    // Only the list view library is registered again; the plot control and the viewer are in place
    // and add nothing.
    EXPECT_EQ(nq::suite::registerInstalled(folder_), 1);
    EXPECT_EQ(Default(Hive::ClassesRoot, kListViewPageServer), folder_ + "/libNQLISTVIEW.so");
}

TEST_F(SuiteRegistration, WhatTheFolderDoesNotHoldIsLeftAlone) {
    // The folder exists but is empty, so there is no library to load and no viewer to enter.
    fs::create_directories(folder_);
    const std::string elsewhere = "\"/opt/other/Curvex\" \"%1\"";
    Key::create(Hive::ClassesRoot, kViewerCommand).setString("", elsewhere);
    // A viewer command naming another folder is replaced only when this folder has a Curvex of its
    // own. Compare AMovedOrUpgradedCopyTakesTheEntriesOver, where it has one.
    EXPECT_EQ(nq::suite::registerInstalled(folder_), 0);
    EXPECT_FALSE(Key::exists(Hive::ClassesRoot, "CLSID"));
    EXPECT_EQ(Default(Hive::ClassesRoot, kViewerCommand), elsewhere);
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(SuiteRegistration, AControlThatDoesNotLoadIsLoggedAndTheRestWritten) {
    fs::create_directories(folder_);
    // The file has the right name, so registration tries it, but its content cannot be loaded as a
    // library.
    std::ofstream(folder_ + "/libNQLISTVIEW.so") << "not a library";
    std::ofstream(folder_ + "/Curvex") << "viewer";
    // Only the viewer counts: a control that failed is left out of the result and does not stop
    // the later steps.
    EXPECT_EQ(nq::suite::registerInstalled(folder_), 1);
    // ASSERT, because the next check indexes warnings_[0]. Exactly one warning also shows that
    // libPLOTCTL3.so, which is absent here, is passed over silently.
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("libNQLISTVIEW.so not registered"), std::string::npos)
        << warnings_[0];
    EXPECT_FALSE(Key::exists(Hive::ClassesRoot, kListViewServer));
    EXPECT_TRUE(Key::exists(Hive::ClassesRoot, kViewerCommand));
}

}  // namespace
