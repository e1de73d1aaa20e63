// This test program links the device libraries and the simulators, which may bring another
// program's string table with them (the settings utility's has its own 57344 and 1001); the
// collector manager's texts still come from its own table.
#include <gtest/gtest.h>

#include "text/LoadText.h"

TEST(CollectorTextsE2e, TheManagersTextsComeFromItsOwnTableBesideTheSettingsUtilitys) {
    // Ids both tables hold with different texts, and one only the manager's holds.
    for (unsigned id : {57344u, 1001u, 100u}) {
        const std::wstring* own = KVX844DCStrings().find(id);
        ASSERT_NE(own, nullptr) << id;
        EXPECT_EQ(kvx844dc::LoadText(id), *own) << id;
    }
    EXPECT_EQ(kvx844dc::LoadText(57344), L"KVX-844DC Manager");
}
