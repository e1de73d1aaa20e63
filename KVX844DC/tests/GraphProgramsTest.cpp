// Which graph programs the settings store says are installed.
#include <gtest/gtest.h>

#include <fstream>

#include "list/GraphPrograms.h"
#include "nq/registry.h"
#include "nq/testing.h"

namespace {

using nq::reg::Hive;

// Checks how installed graph programs are recognised from document types in the settings store,
// using a scoped store and a temporary folder so that no test sees another's entries. Each test
// writes a command value, sometimes adds a program file, and asks for the detected set again.
// Curvex and LayerPlot count as installed by their entry alone, while NorvaqCurves also needs its
// file on disk.
class GraphProgramsTest : public ::testing::Test {
  protected:
    nq::testing::ScopedStore store_;
    nq::testing::ScopedTempDir dir_{"kvxgraph"};

    std::string Program(const std::string& name) {
        const std::string path = dir_.file(name);
        // The file is created without execute permission being set; these tests only need it to be
        // present.
        std::ofstream(path) << "#!/bin/sh\n";
        return path;
    }
    static void Command(Hive hive, const char* type, const char* name, const std::string& value) {
        nq::reg::Key::create(hive, std::string(type) + "\\shell\\open\\command")
            .setString(name, value);
    }
};

TEST_F(GraphProgramsTest, NoneWithoutTheirDocumentTypes) {
    EXPECT_EQ(DetectGraphPrograms(), GraphPrograms{});
}

TEST_F(GraphProgramsTest, CurvexAndLayerPlotByTheirOpenCommand) {
    // Nothing is created at this path: for this program a readable command is enough.
    Command(Hive::ClassesRoot, "NqCurvex.Document", "", "/opt/curvex/Curvex \"%1\"");
    EXPECT_EQ(DetectGraphPrograms(), (GraphPrograms{.curvex = true}));
    // A value longer than the lookup's 260-byte buffer is not read.
    Command(Hive::ClassesRoot, "LayerPlot.Document", "", std::string(130, 'x'));
    EXPECT_FALSE(DetectGraphPrograms().layerPlot);
    Command(Hive::ClassesRoot, "LayerPlot.Document", "", std::string(129, 'x'));
    EXPECT_TRUE(DetectGraphPrograms().layerPlot);
}

TEST_F(GraphProgramsTest, NorvaqCurvesOnlyWhenItsProgramIsThere) {
    Command(Hive::ClassesRoot, "NorvaqCurves.Document", "", dir_.file("NorvaqCurves") + " %1");
    EXPECT_FALSE(DetectGraphPrograms().norvaqCurves);
    Program("NorvaqCurves");
    EXPECT_TRUE(DetectGraphPrograms().norvaqCurves);

    // Clears the first route, so that the per-user entry has to give the answer by itself.
    nq::reg::Key::removeTree(Hive::ClassesRoot, "NorvaqCurves.Document");
    Command(Hive::CurrentUser, "NorvaqCurves.Document", "InstallLocation", dir_.path());
    // The folder already holds a file called NorvaqCurves, but this route looks for
    // NorvaqCurves.exe, so that file does not count.
    EXPECT_FALSE(DetectGraphPrograms().norvaqCurves);
    Program("NorvaqCurves.exe");
    EXPECT_TRUE(DetectGraphPrograms().norvaqCurves);
}

}  // namespace
