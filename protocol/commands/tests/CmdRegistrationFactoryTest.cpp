// The factories of the older layer's relay and repeater commands.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "CmdRegistrationFactory.h"

namespace {

constexpr int kHandle = 0x2A0012AB;

TEST(CmdRegistrationFactory, BindsEachCommandToTheHandleWithItsRetries) {
    struct Case {
        std::function<std::shared_ptr<CmdBase>()> make;
        const char* name;
        int retries;
    };
    // The first two factories take no retry count and leave it at 0. For RRUST the caller's number
    // must arrive, so 2 is tried beside 0, which alone could not be told from a default.
    const Case cases[] = {
        {[] { return MakeCmdEISCL(kHandle); }, "EISCL", 0},
        {[] { return MakeCmdEISER(kHandle); }, "EISER", 0},
        {[] { return MakeCmdRRUST(kHandle, 2); }, "RRUST", 2},
        {[] { return MakeCmdRRUST(kHandle, 0); }, "RRUST", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cmd = c.make();
        // Ends the test on a null pointer before the next lines dereference it.
        ASSERT_TRUE(cmd);
        EXPECT_EQ(cmd->name, c.name);
        EXPECT_EQ(cmd->handle, kHandle);
        EXPECT_EQ(cmd->retries, c.retries);
        EXPECT_TRUE(cmd->params.empty());
    }
    // EISCL leaves ACT and DATA to its users.
    EXPECT_TRUE(MakeCmdEISCL(kHandle)->data.empty());
}

}  // namespace
