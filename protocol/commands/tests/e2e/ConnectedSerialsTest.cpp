// Listing the base units on USB through the real link library, against simulated units on
// pseudo-terminals.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "NqKVX844Comm/NqKVX844Comm.h"
#include "TextHelpers.h"
#include "nq/testing.h"
#include "nqsim/BaseUnit.h"

namespace {

using nqsim::BaseUnit;

class ConnectedSerials : public ::testing::Test {
  protected:
    void Add(std::uint32_t serial, std::uint16_t productId) {
        units_.push_back(std::make_unique<BaseUnit>(
            nqsim::BaseUnitOptions{.serial = serial, .productId = productId}));
    }

    nq::testing::ScopedStore store_;
    std::vector<std::unique_ptr<BaseUnit>> units_;
};

TEST_F(ConnectedSerials, NoneGivesZeroAndAnEmptyList) {
    std::vector<std::uint32_t> serials = {1, 2, 3};
    EXPECT_EQ(GetConnectedSerials(NQKVX844_PID_COLLECTOR, serials), 0);
    EXPECT_TRUE(serials.empty());
}

TEST_F(ConnectedSerials, UnitsComeInAscendingOrderWhateverTheirPorts) {
    // Registered in this order, so the scan meets them in port order 30, 10, 20.
    Add(0x2A000030, NQKVX844_PID_COLLECTOR);
    Add(0x2A000010, NQKVX844_PID_COLLECTOR);
    Add(0x2A000020, NQKVX844_PID_COLLECTOR);
    Add(0x2B000001, NQKVX844_PID_BASE_PLUS);  // another product id: not listed
    std::vector<std::uint32_t> serials;
    EXPECT_EQ(GetConnectedSerials(NQKVX844_PID_COLLECTOR, serials), 3);
    EXPECT_EQ(serials, (std::vector<std::uint32_t>{0x2A000010, 0x2A000020, 0x2A000030}));
}

}  // namespace
