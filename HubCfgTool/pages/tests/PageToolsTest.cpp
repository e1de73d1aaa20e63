// The base unit's initialisation progress as its wait dialog shows it, by a stepped clock.
#include <gtest/gtest.h>

#include "pages/PageTools844DC.h"

TEST(InitBaseUnitProgress, ClimbsTo95In18SecondsThenWaits) {
    const struct {
        unsigned ms;
        int shown;
    } cases[] = {{0, 0},      {999, 0},    {1000, 5},   {9000, 47},
                 {17999, 89}, {18000, 95}, {60000, 95}, {4000000000u, 95}};
    for (const auto& c : cases) EXPECT_EQ(InitBaseUnitProgress(c.ms), c.shown) << c.ms;
}
