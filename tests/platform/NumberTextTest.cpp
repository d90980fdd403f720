/*
 * Fixes how numbers are read from and written as text with a decimal comma, and how they are
 * rounded. Reading comes in a strict form, which returns no value for bad text, and a lenient one,
 * which returns 0. The writing functions take either a number or a stored number text, and some
 * take a printf pattern whose point becomes a comma.
 */
#include "platform/text/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace k4::text;

namespace {

TEST(NumberText, ReadingTakesCommaOrPointAndRefusesEverythingElse) {
    struct Case {
        const char* text;
        std::optional<double> parsed; // parseDecimalComma
        double orZero;                // numberOrZero
    };
    // Thousands separators are not understood: "1.234,5" is refused, not read as 1234.5.
    const Case cases[] = {
        {"12,5", 12.5, 12.5},         {"12.5", 12.5, 12.5},       {" -3 ", -3.0, -3.0},
        {",25", 0.25, 0.25},          {"", std::nullopt, 0},      {"abc", std::nullopt, 0},
        {"1.234,5", std::nullopt, 0}, {"1,2,3", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDecimalComma(QString::fromUtf8(c.text)), c.parsed);
        EXPECT_DOUBLE_EQ(numberOrZero(QString::fromUtf8(c.text)), c.orZero);
    }
}

TEST(NumberText, WritingUsesADecimalCommaAndNeverShowsMinusZero) {
    EXPECT_EQ(formatFixedComma(1.5, 3), QStringLiteral("1,500"));
    // Rounded to two places this would print as -0,00; the sign is dropped.
    EXPECT_EQ(formatFixedComma(-0.0001, 2), QStringLiteral("0,00"));
    EXPECT_EQ(formatDecimalComma(12.5), QStringLiteral("12,5"));
    EXPECT_EQ(formatDecimalComma(-0.0), QStringLiteral("0"));
    // The float widens to about 0.1000000015, so the text must be limited to fewer digits than a
    // double holds.
    EXPECT_EQ(formatDecimalComma(0.1f), QStringLiteral("0,1"));
    EXPECT_EQ(generalNumberText(3.75), QStringLiteral("3,75"));
    EXPECT_EQ(generalNumberText(0.1 + 0.2), QStringLiteral("0,3"));
    // Only the first comma is replaced.
    EXPECT_EQ(commaToPoint(QStringLiteral("1,5,6")), QStringLiteral("1.5,6"));
    EXPECT_EQ(formatNumberText(QStringLiteral("%.3f m³"), QStringLiteral("2.5")), QStringLiteral("2,500 m³"));
    EXPECT_EQ(formatNumberText(QStringLiteral("%.3f"), QString()), QString());
}

TEST(NumberText, RoundingDividesByTheNearestDoubleFactorAndTakesHalvesToEven) {
    struct Case {
        double value;
        int decimals;
        double rounded;
    };
    // The value is divided by the factor, rounded to a whole number and scaled back: 1250 / 100 =
    // 12.5 gives 12, so 1200. 0.35 / 0.1 falls just below 3.5 in doubles and gives 0.3, while
    // multiplying by 10 would reach 3.5 and end at 0.4.
    const Case cases[] = {
        {3.125, 2, 3.12}, // the factor lies above 0.01: an exact half goes down
        {0.625, 2, 0.62}, {2.0 / 3.0 * 100, 2, 66.67},
        {12.5, 2, 12.5},  {120, 2, 120},
        {0.25, 1, 0.2},   {0.35, 1, 0.3},
        {2.5, 0, 2},      {3.5, 0, 4},
        {1250, -2, 1200}, {-3.125, 2, -3.12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_DOUBLE_EQ(roundToDecimals(c.value, c.decimals), c.rounded);
    }
}

TEST(NumberText, APatternWithAWidthPadsWithBlanksAndCutsNothing) {
    EXPECT_EQ(formatNumber(QStringLiteral("%8.2f"), 3.12), QStringLiteral("    3,12"));
    EXPECT_EQ(formatNumber(QStringLiteral("%8.2f"), 120), QStringLiteral("  120,00"));
    // The width is a minimum: these 12 characters exceed the 8 and are kept whole.
    EXPECT_EQ(formatNumber(QStringLiteral("%8.2f"), 123456789.5), QStringLiteral("123456789,50"));
    EXPECT_EQ(formatNumberText(QStringLiteral("%8.2f"), QStringLiteral("66.5")), QStringLiteral("   66,50"));
}

} // namespace
