#include "dbupdate/AssociationRepair.h"

#include <gtest/gtest.h>

#include <set>

using namespace k4::dbupdate;

TEST(AssociationRepair, DefaultsFollowTheChambersStateOldCodesTheirMapAndEverythingElseStays) {
    const std::optional<int> none;
    const struct {
        std::optional<int> current, state, expected;
    } cases[] = {
        {1, 16, 453},                                     // the default of state 1 in Thuringia
        {134, 15, 304},                                   // the default of state 2 in Saxony-Anhalt
        {254, 1, 1},                                      // the default of Bavaria in Schleswig-Holstein
        {40, 16, 136},                                    // an old code, whatever the state
        {2, 3, 278},    {40, none, 136}, {4, 9, none},    // neither a default nor a code
        {0, 9, none},   {131, 9, none},  {1, none, none}, // a default without a state
        {1, 0, none},   {1, 17, none},   {none, 9, none}, // no association at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplacementAssociation(c.current, c.state), c.expected)
            << c.current.value_or(-99) << " in " << c.state.value_or(-99);
}

TEST(AssociationRepair, EveryStateHasADefaultOfItsOwnThatStaysInItsState) {
    std::set<int> defaults;
    for (int state = 1; state <= 16; ++state) {
        const auto id = StateDefaultAssociation(state);
        ASSERT_TRUE(id.has_value()) << state;
        EXPECT_TRUE(IsStateDefaultAssociation(*id));
        EXPECT_EQ(ReplacementAssociation(id, state), id) << state;
        defaults.insert(*id);
    }
    EXPECT_EQ(defaults.size(), 16u);
    EXPECT_FALSE(StateDefaultAssociation(0));
    EXPECT_FALSE(StateDefaultAssociation(17));
}
