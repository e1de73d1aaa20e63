#pragma once
// A fixture with one simulated collector on USB that the link library has listed, so that
// commands can open it by its serial number; its request record starts empty.
#include <gtest/gtest.h>

#include <vector>

#include "NqKVX844Comm/NqKVX844Comm.h"
#include "TextHelpers.h"
#include "nq/testing.h"
#include "nqsim/BaseUnit.h"

class SimBaseUnitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<std::uint32_t> serials;
        ASSERT_EQ(GetConnectedSerials(NQKVX844_PID_COLLECTOR, serials), 1);
        unit_.clearRequests();
    }
    int Handle() const { return static_cast<int>(unit_.serial()); }

    nq::testing::ScopedStore store_;  // first: the unit registers its port in it
    nqsim::BaseUnit unit_{{.serial = 0x2A0012AB, .productId = NQKVX844_PID_COLLECTOR}};
};
