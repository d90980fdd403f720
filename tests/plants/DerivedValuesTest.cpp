/*
 * Checks the figures derived from a plant's entries: chamber and plant volume totals, pump run
 * times, rounding to four places and the amounts removed from ticked compartments. Volumes go in
 * as text with a decimal comma; totals and run times come back as text, rounded values and removal
 * amounts as doubles. The functions are called directly, with no window or database.
 */
#include "plants/DerivedValues.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace k4::plants;

namespace {

TEST(DerivedValues, ChamberAndPlantTotals) {
    struct Case {
        std::array<QString, 4> compartments;
        QString total;
    };
    const Case cases[] = {
        {{"1,5", "", "2", "0,25"}, "3,750"},
        {{"", "", "", ""}, "0,000"},
        {{"abc", "1,0006", "", ""}, "1,001"}, // unreadable counts 0; three decimals shown
        {{"99,9", "99,9", "99,9", "99,9"}, "399,600"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChamberTotalText(c.compartments), c.total) << c.compartments[0].toStdString();

    std::array<QString, 12> twelve;
    twelve.fill(QStringLiteral("1,000"));
    EXPECT_EQ(PlantTotalText(twelve), "12");
    twelve.fill(QString());
    // Values in the first and last slot prove that both ends of the array are summed: 3,750 +
    // 0,125 = 3,875.
    twelve[0] = QStringLiteral("3,750");
    twelve[11] = QStringLiteral("0,125");
    EXPECT_EQ(PlantTotalText(twelve), "3,875");
}

// The result is volume / capacity * 60, shown with at most one decimal: 1,5 / 12 gives 7,5, and
// 0,01 / 7 gives 0,0857, shown as 0,1. An empty, zero or negative capacity yields 0 instead of a
// division.
TEST(DerivedValues, PumpRunTimes) {
    const std::tuple<const char*, const char*, const char*> cases[] =
        {
            {"1,5", "12", "7,5"}, {"2", "8", "15"},     {"2", "0", "0"},
            {"2", "", "0"},       {"2", "-3", "0"},     {"", "5", "0"},
            {"1", "3", "20"},     {"0,01", "7", "0,1"}, {"1,25", "6", "12,5"}, // exactly on the half: stays
        };
    for (const auto& [volume, capacity, minutes] : cases)
        EXPECT_EQ(PumpRunTimeText(volume, capacity), minutes) << volume << " / " << capacity;
}

TEST(DerivedValues, RoundingToFourPlacesGoesToTheEvenNeighbour) {
    EXPECT_DOUBLE_EQ(RoundToFourPlaces(2.5), 2.5);
    EXPECT_DOUBLE_EQ(RoundToFourPlaces(1.23456), 1.2346);
    EXPECT_DOUBLE_EQ(RoundToFourPlaces(1.03125), 1.0312); // exactly half: to the even neighbour
    EXPECT_DOUBLE_EQ(RoundToFourPlaces(1.09375), 1.0938);
}

TEST(DerivedValues, RemovalAmountsTakeTheTickedCompartments) {
    struct Case {
        std::array<bool, 4> ticked;
        std::array<QString, 4> volumes;
        std::array<double, 4> amounts;
        double total;
    };
    const Case cases[] = {
        {{false, false, false, false}, {"1,5", "2", "3", "4"}, {0, 0, 0, 0}, 0},
        {{true, false, true, false}, {"1,5", "9", "2,25", "9"}, {1.5, 0, 2.25, 0}, 3.75},
        {{true, true, false, false}, {"", "0,1", "", ""}, {0, 0.1, 0, 0}, 0.1},
        {{true, true, true, true}, {"0,1", "0,2", "0,3", "0,4"}, {0.1, 0.2, 0.3, 0.4}, 1.0},
    };
    for (const Case& c : cases) {
        const RemovalAmounts amounts = RemovalAmountsOf(c.ticked, c.volumes);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_DOUBLE_EQ(amounts.compartments[k], c.amounts[k]);
        EXPECT_DOUBLE_EQ(amounts.total, c.total);
    }
    // An empty ticked volume counts 0, as in the third case, but unreadable text throws here,
    // whereas ChamberTotalText counts it as 0.
    try {
        RemovalAmountsOf({true, false, false, false}, {"x1", "", "", ""});
        FAIL() << "no conversion message";
    } catch (const std::invalid_argument& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("'x1' ist kein gültiger Gleitkommawert"));
    }
}

} // namespace
