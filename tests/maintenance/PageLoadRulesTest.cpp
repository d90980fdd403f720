// The rules of the maintenance window's page loaders that need no window:
// entry cell texts, the process types' row lists, the discharge rows, the
// treatment kinds, the rating and the tax number.

#include "maintenance/ChecklistGridLoader.h"
#include "maintenance/PageSupport.h"
#include "maintenance/SamplePages.h"
#include "maintenance/StagePage.h"
#include "maintenance/TaxNumberFields.h"
#include "maintenance/TreatmentPages.h"

#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

using namespace k4;
using namespace k4::maintenance;
using store::RowValues;

namespace {

// Tries the tables in catalogue order and returns the option the catalogue itself holds. An
// unknown column throws, so a mistyped name in a case ends the test instead of comparing against
// some default option.
const TChecklistOptionRecord& optionOf(const char* column) {
    for (const QString& table : ChecklistCatalogue::tableNames())
        if (const store::ChecklistCell cell =
                ChecklistCatalogue::findTableColumn(table, QString::fromLatin1(column)))
            return *cell.Option;
    throw std::logic_error(std::string("no checklist column ") + column);
}

// Looks only in the Bio family and returns the first item with this row number; a number that no
// item has throws.
const TChecklistItemRecord& stageItemInRow(int row) {
    for (const TChecklistItemRecord& item : ChecklistCatalogue::family(ChecklistFamily::Bio).Items)
        if (item.Row == row)
            return item;
    throw std::logic_error("no such row");
}

} // namespace

TEST(ChecklistEntryText, RoundsOneDecimalCellsHalfToEvenAndShowsTheOthersAsStored) {
    struct Case {
        const char* column;
        QVariant stored;
        const char* shown;
    };
    // The B_Beschickung_ZS and PS2 cells are rounded to one decimal and always show it, so 12
    // becomes "12,0". The other columns keep their digits and only swap the point for a comma:
    // 2.25 becomes "2,25". NULL leaves the entry empty, whereas text that is no number counts as
    // zero and shows "0,0".
    const Case cases[] = {
        {"B_Beschickung_ZS", QStringLiteral("1234.56"), "1234,6"},
        {"B_Beschickung_ZS", QStringLiteral("0.45"), "0,4"}, // rounded before formatting
        {"B_Beschickung_ZS", QStringLiteral("0.25"), "0,2"}, // an exact half goes to the even digit
        {"B_Beschickung_ZS", QStringLiteral("0.75"), "0,7"}, // the factor 0.1 lies slightly above a tenth
        {"B_Beschickung_ZS", QStringLiteral("0.76"), "0,8"},
        {"B_Beschickung_ZS", QStringLiteral("-2.36"), "-2,4"},
        {"B_Beschickung_ZS", QStringLiteral("0"), "0,0"},
        {"B_Beschickung_ZS", QStringLiteral("12"), "12,0"},
        {"B_Beschickung_ZS", QStringLiteral("kaputt"), "0,0"},
        {"B_Beschickung_ZS", QVariant(), ""},
        {"B_BelKompressor_Kohle", QStringLiteral("3"), "3"},
        {"B_BelKompressor_Kohle", QStringLiteral("3.5"), "3,5"},
        {"SK_Fuellgrad_Sep", QStringLiteral("75"), "75"},
        {"SK_EntlKomp_Monate", QStringLiteral("2.25"), "2,25"},
        {"SK_Fuellgrad_Komp", QVariant(), ""},
        {"PS2_Pumpe_ZS", QStringLiteral("410.05"), "410,0"},
    };
    // The cases share one assertion, so column and stored value are streamed to tell which of them
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(checklistEntryText(optionOf(c.column), c.stored), QString::fromLatin1(c.shown))
            << c.column << " " << c.stored.toString().toStdString();
}

TEST(StageRowList, NamesARowByItsKeyFollowedByTheSeparatorWithTheSameCase) {
    struct Case {
        const char* rowList;
        int row;
        bool shown;
    };
    // Several keys begin alike, so the closing separator decides: "|Stossbesch1|" does not contain
    // "Stossbesch|" and leaves row 6 out, and "|FuellKpFestbett|" does not list the row of
    // "FuellKp". The leading separator is not needed, as "Lueftung|" shows, but without the
    // trailing one "|Lueftung" lists nothing.
    const Case cases[] = {
        {"|Stossbesch1|", 38, true},
        {"|Stossbesch1|", 6, false},
        {"|Stossbesch|", 6, true},
        {"|AblDichtigk1|", 39, true},
        {"|AblDichtigk1|", 4, false},
        {"|FuellKpFestbett|", 14, true},
        {"|FuellKpFestbett|", 37, false},
        {"|FuellKp|", 37, true},
        {"|FuellKp|", 14, false},
        {"|lueftung|", 1, false},
        {"Lueftung|", 1, true},
        {"|Lueftung", 1, false},
        {"", 1, false},
        {"|Lueftung|SchachtAbd|", 2, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stageRowListed(QString::fromLatin1(c.rowList), stageItemInRow(c.row)), c.shown)
            << c.rowList << " row " << c.row;
}

TEST(DischargeRows, FollowWhereThePlantDischargesAndHowItInfiltrates) {
    using V = RowVisibility;
    // Unchanged is a result of its own, different from Hidden: the rule then makes no statement
    // about the row.
    const V S = V::Shown, H = V::Hidden, U = V::Unchanged;
    struct Case {
        qint64 dischargeInto;
        qint64 infiltration;
        std::array<RowVisibility, 14> rows;
    };
    // The rows for the discharge values 0, 1 and 3. The infiltration plays no part there, which
    // the pairs 1/7 and 3/2 check.
    const std::array<RowVisibility, 14> surface = {S, S, S, S, S, H, H, H, H, H, H, H, H, S};
    // With discharge value 4 the first ten rows are shown and the last is hidden, while
    // infiltration 0, 1 or 2 picks exactly one of rows 11 to 13. Another infiltration leaves those
    // three unchanged but still settles the rest. An unknown discharge value such as 5 or -1
    // leaves all fourteen unchanged.
    const Case cases[] = {
        {0, 0, surface},
        {1, 7, surface},
        {3, 2, surface},
        {4, 0, {S, S, S, S, S, S, S, S, S, S, S, H, H, H}},
        {4, 1, {S, S, S, S, S, S, S, S, S, S, H, S, H, H}},
        {4, 2, {S, S, S, S, S, S, S, S, S, S, H, H, S, H}},
        {4, 3, {S, S, S, S, S, S, S, S, S, S, U, U, U, H}},
        {4, -1, {S, S, S, S, S, S, S, S, S, S, U, U, U, H}},
        {5, 0, {U, U, U, U, U, U, U, U, U, U, U, U, U, U}},
        {-1, 0, {U, U, U, U, U, U, U, U, U, U, U, U, U, U}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dischargeRowVisibility(c.dischargeInto, c.infiltration), c.rows)
            << c.dischargeInto << "/" << c.infiltration;
}

TEST(TreatmentKind, SelectsTheTabOfTheProcess) {
    // Tabs do not follow the process numbers: process 4 has the second tab, which moves 2 and 3
    // one place back.
    EXPECT_EQ(treatmentKindTab(1), 0);
    EXPECT_EQ(treatmentKindTab(4), 1);
    EXPECT_EQ(treatmentKindTab(2), 2);
    EXPECT_EQ(treatmentKindTab(3), 3);
    // Zero, negative and larger numbers give no tab at all rather than falling back to the first.
    for (qint64 other : {0, 5, -1, 6})
        EXPECT_EQ(treatmentKindTab(other), std::nullopt) << other;
}

TEST(Rating, NullAndValuesBelowZeroChooseNothingAndLargeValuesTheLastItem) {
    // The list has three items, so 7 is cut to index 2. NULL must stay apart from 0: NULL gives
    // -1, no choice, while 0 chooses the first item.
    const std::pair<QVariant, int> cases[] = {
        {QVariant(), -1}, {qint64(0), 0},   {qint64(1), 1},   {qint64(2), 2},
        {qint64(7), 2},   {qint64(-1), -1}, {qint64(-3), -1},
    };
    for (const auto& [stored, item] : cases)
        EXPECT_EQ(ratingItemOf(stored, 3), item) << stored.toString().toStdString();
}

TEST(TaxNumber, SplitsAtTheFirstTwoSlashes) {
    using Parts = std::array<std::optional<QString>, 3>;
    // Wraps a text as a present part, so that an empty part and a missing one (nullopt) compare as
    // different.
    const auto t = [](const char* text) { return std::optional<QString>(QString::fromLatin1(text)); };
    // The last part is filled in every case. With one slash the rest goes to the third part and
    // the middle is missing, so "a/b" gives a, nothing, b. A third slash stays in the text, as in
    // "c/d".
    const std::pair<const char*, Parts> cases[] = {
        {"a/b/c", {t("a"), t("b"), t("c")}},
        {"a/b", {t("a"), std::nullopt, t("b")}},
        {"abc", {std::nullopt, std::nullopt, t("abc")}},
        {"", {std::nullopt, std::nullopt, t("")}},
        {"a/b/c/d", {t("a"), t("b"), t("c/d")}},
        {"/", {t(""), std::nullopt, t("")}},
    };
    for (const auto& [stored, parts] : cases)
        EXPECT_EQ(splitTaxNumber(QString::fromLatin1(stored)), parts) << stored;
}

TEST(RowsByNumber, TellsRowsApartByTheirNumberAndTheLaterOfTwoWins) {
    // The key is written in capitals here and looked up as "BioNummer" below, which also checks
    // that column names match without regard to case.
    const auto row = [](qint64 number, const char* marker) {
        return RowValues{{QStringLiteral("BIONUMMER"), number},
                         {QStringLiteral("Marker"), QString::fromLatin1(marker)}};
    };
    const std::vector<RowValues> rows = {row(3, "a"), row(1, "b"), row(5, "c"), row(3, "d"), row(0, "e")};
    // Slot n - 1 takes the row numbered n. Of the numbers 3, 1, 5, 3, 0 the 5 and the 0 lie
    // outside 1 to 4 and are dropped, slots 2 and 4 stay null, and "d" replaces "a" as the later
    // row 3.
    const std::vector<const RowValues*> numbered = rowsByNumber(rows, QStringLiteral("BioNummer"), 4);
    ASSERT_EQ(numbered.size(), 4u);
    EXPECT_EQ(columnText(*numbered[0], QStringLiteral("marker")), QStringLiteral("b"));
    EXPECT_EQ(numbered[1], nullptr);
    EXPECT_EQ(columnText(*numbered[2], QStringLiteral("Marker")), QStringLiteral("d"));
    EXPECT_EQ(numbered[3], nullptr);
    // A column that the row lacks reads as 0, not as an error.
    EXPECT_EQ(columnInteger(RowValues{}, QStringLiteral("Vorhanden")), 0);
}
