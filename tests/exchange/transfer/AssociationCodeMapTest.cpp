/*
 * Checks the table that replaces certain association codes with new ids. Looking up a code from
 * the table gives its new id, any other number gives no value, and the table can also be read as a
 * list of code and id pairs.
 */
#include "exchange/transfer/AssociationCodeMap.h"

#include <gtest/gtest.h>

#include <set>

using k4::exchange::AssociationCodeMap;

TEST(AssociationCodeMap, ReplacesOldCodesAndKeepsEveryOtherId) {
    const struct {
        int code;
        std::optional<int> replacement;
    } cases[] = {
        {2, 278},
        {3, 262},
        {5, 283},
        {39, 293},
        {40, 136},
        {121, 217},
        {122, 295},
        {130, 303},
        {0, std::nullopt},
        {1, std::nullopt},
        {4, std::nullopt},
        {131, std::nullopt},
        {254, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssociationCodeMap::lookup(c.code), c.replacement) << c.code;
}

TEST(AssociationCodeMap, HoldsOneHundredTwentyEightCodesWhoseNewIdsAreDistinctAndNoCode) {
    const auto& entries = AssociationCodeMap::entries();
    EXPECT_EQ(entries.size(), 128u);
    std::set<int> newIds;
    for (const auto& [code, id] : entries)
        newIds.insert(id);
    EXPECT_EQ(newIds.size(), entries.size());
    // As no new id is itself a code, a second replacement finds nothing to do: 2 becomes 278, and
    // 278 has no entry.
    for (const auto& [code, id] : entries)
        EXPECT_EQ(newIds.count(code), 0u) << code;
}
