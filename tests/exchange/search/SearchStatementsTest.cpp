/*
 * Runs the SQL that the search's statement builders produce against a demo database and compares
 * the returned rows with plants and dates known from that data. A fixture test fills a criteria
 * structure, hands it to a builder and runs the resulting text and parameters in a short
 * transaction, then finds plants in the result by the TFID column. Changes to the data go through
 * exec or newPlant, which commit, because the next statement runs in another transaction. The
 * fixture's database and connection are constructed anew for each test. Two plain tests check the
 * text and period helpers without a database.
 */
#include "exchange/search/SearchStatements.h"

#include "store/PlantCreation.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace k4::exchange;
using k4::db::Params;
using k4::db::Transaction;
using k4::test::TestDatabase;

namespace {

// The search's statements on the demo data: six plants with two or three
// maintenances each (every maintenance with sample, rating, operator and firm
// rows), five removals.
class SearchStatementsTest : public ::testing::Test {
protected:
    // The order of these two members matters: the connection is made from the database object, and
    // since members are destroyed in reverse order it is gone before the database is.
    TestDatabase database{TestDatabase::Content::Demo};
    std::unique_ptr<k4::db::Connection> admin = database.connectAdmin();

    // Runs a builder's SQL with the parameters that belong to its placeholders. The transaction
    // ends with this function and commits nothing, while the returned rows stay readable, so a
    // test can hold them across later changes and compare.
    k4::db::Dataset run(const SearchStatement& statement) {
        Transaction transaction(*admin);
        return k4::db::select(transaction, statement.sql, statement.params);
    }
    // A multiset keeps duplicates: a plant that a join brings in twice counts twice here and fails
    // the comparison, where a plain set would hide it.
    std::multiset<int> ids(const SearchStatement& statement) {
        const k4::db::Dataset rows = run(statement);
        std::multiset<int> found;
        for (int row = 0; row < rows.rowCount(); ++row)
            found.insert(rows.field(row, "TFID").asInt());
        return found;
    }
    // The commit is what makes the change visible to run, which reads in a transaction of its own.
    void exec(const QString& sql, const Params& params = {}) {
        Transaction transaction(*admin);
        k4::db::exec(transaction, sql, params);
        transaction.commit();
    }
    // Tests name plants by permit number and look up the id, so they don't depend on the ids the
    // demo data happens to get.
    int plantOf(const QString& permit) {
        return k4::test::valueOf(
                   *admin, "SELECT \"AnlID\" FROM \"tblanl_erlaubnis\" WHERE \"ErlaubnisNr\" = ?", {permit})
            .toInt();
    }
    // Reads the plant table directly, without the joins of the search, so that it can serve as an
    // independent yardstick for what the search lists.
    std::multiset<int> allPlants() {
        Transaction transaction(*admin);
        const auto rows = k4::db::select(transaction, "SELECT \"AnlID\" FROM \"tblanl\"");
        std::multiset<int> found;
        for (int row = 0; row < rows.rowCount(); ++row)
            found.insert(rows.field(row, 0).asInt());
        return found;
    }
    // A new plant with all its default rows and no maintenance.
    int newPlant(const QString& permit) {
        // Creation and permit number share one transaction, so no other transaction sees the plant
        // without its number. The UPDATE relies on the permit row that creation has already
        // written; with no such row it would change nothing and plantOf could not find the plant.
        Transaction transaction(*admin);
        const int anlId = k4::store::PlantCreation::create(transaction);
        k4::db::exec(transaction, "UPDATE \"tblanl_erlaubnis\" SET \"ErlaubnisNr\" = ? WHERE \"AnlID\" = ?",
                     {permit, anlId});
        transaction.commit();
        return anlId;
    }
    // Gives the field of the first row for this plant. The marker text at the end keeps two
    // outcomes apart: a plant that is listed with an empty field gives "", a plant that is not
    // listed gives the marker, so a check against "" also proves that the plant is there.
    QString rowValue(const k4::db::Dataset& rows, int anlId, const QString& field) {
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (rows.field(row, "TFID").asInt() == anlId)
                return rows.field(row, field).asString();
        }
        return QStringLiteral("<fehlt>");
    }
};

TEST(SearchTextCriterion, StarIsTheOnlyWildcardAndBothSidesAreUpperCased) {
    struct Case {
        QString text;
        bool like;
        QString value;
    };
    // A star becomes the pattern sign % and asks for LIKE; without a star the value is compared as
    // a whole. Characters that LIKE would treat specially are escaped: in 50%_x\* the %, the _ and
    // the backslash each get a backslash in front, x becomes X and the star becomes %, which gives
    // 50\%\_X\\%.
    const Case cases[] = {
        {"müller*", true, "MÜLLER%"},         {"Abensberg", false, "ABENSBERG"}, {"*", true, "%"},
        {"50%_x\\*", true, "50\\%\\_X\\\\%"}, {"Großbach", false, "GROßBACH"}, // letter by letter, as the
                                                                               // database's UPPER
    };
    for (const Case& c : cases) {
        const TextComparison comparison = textComparison(c.text);
        EXPECT_EQ(comparison.like, c.like) << c.text.toStdString();
        EXPECT_EQ(comparison.value, c.value) << c.text.toStdString();
    }
}

TEST(SearchPeriods, QuarterAndFiveYears) {
    // Quarter q starts in month 3 * (q - 1) + 1, so quarter 2 starts in month 4, and both ends are
    // days inside the quarter. Quarter 4 is the case where the following month belongs to the next
    // year while the end must stay on 31 December.
    EXPECT_EQ(quarterPeriod(2, 2012), std::make_pair(QDate(2012, 4, 1), QDate(2012, 6, 30)));
    EXPECT_EQ(quarterPeriod(4, 2011), std::make_pair(QDate(2011, 10, 1), QDate(2011, 12, 31)));
    EXPECT_EQ(quarterPeriod(1, 2012), std::make_pair(QDate(2012, 1, 1), QDate(2012, 3, 31)));
    // 2019 has no 29 February, so the result moves back to the 28th and not forward to 1 March.
    EXPECT_EQ(fiveYearsBefore(QDate(2024, 2, 29)), QDate(2019, 2, 28));
    EXPECT_EQ(fiveYearsBefore(QDate(2026, 12, 17)), QDate(2021, 12, 17));
}

TEST_F(SearchStatementsTest, PlantsWithoutCriteriaListEveryPlantOnceWithItsLatestMaintenanceByDate) {
    // This plant has its default rows but no maintenance, so it stays in the list only if the
    // statement does not require a maintenance.
    const int bare = newPlant("OHNE-WARTUNG-1");
    const auto rows = run(anlagenStatement({}));
    std::multiset<int> found;
    for (int row = 0; row < rows.rowCount(); ++row)
        found.insert(rows.field(row, "TFID").asInt());
    // Equality of multisets covers both errors at once: a plant that is missing and a plant that
    // is repeated, once for each of its maintenances for example.
    EXPECT_EQ(found, allPlants());
    // As texts "21.09.2009" would be the greatest of 12.03.2009, 21.09.2009, 18.03.2010.
    const int keh = plantOf("KEH-2006-014");
    EXPECT_EQ(rowValue(rows, keh, "Wartungstermin"), "18.03.2010");
    EXPECT_EQ(rowValue(rows, keh, "Bewertung"), "ohne sichtbare Mängel");
    EXPECT_EQ(rowValue(rows, keh, "Eigenwartung"), "Nein");
    EXPECT_FALSE(rowValue(rows, keh, "Verfahren").isEmpty());
    // Empty texts, not the marker of rowValue: the plant is listed, and the fields that come from
    // a maintenance are blank.
    EXPECT_EQ(rowValue(rows, bare, "Wartungstermin"), "");
    EXPECT_EQ(rowValue(rows, bare, "P_CSB"), "");
    EXPECT_EQ(rowValue(rows, bare, "Bewertung"), "");
    // The permit row, unlike the maintenance, is required: without it the plant drops out of the
    // list.
    exec("DELETE FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", {bare});
    EXPECT_EQ(ids(anlagenStatement({})).count(bare), 0u);
}

TEST_F(SearchStatementsTest, ThePeriodChoosesTheMaintenanceShown) {
    TGetResultsSet_Anlagen criteria;
    // The period narrows the choice of maintenance, not the list of plants. Both flags are set, so
    // both ends apply.
    criteria.UseWartungVon = criteria.UseWartungBis = true;
    criteria.WartungVon = QDate(2009, 1, 1);
    criteria.WartungBis = QDate(2009, 12, 31);
    const auto rows = run(anlagenStatement(criteria));
    // KEH has maintenances on 12.03.2009, 21.09.2009 and 18.03.2010. The last lies outside 2009,
    // so the newest of the two that remain is shown.
    EXPECT_EQ(rowValue(rows, plantOf("KEH-2006-014"), "Wartungstermin"), "21.09.2009");
    EXPECT_EQ(rowValue(rows, plantOf("LA-2007-233"), "Wartungstermin"), "07.09.2009");
    // 10.05.2008 and 03.05.2010: listed, without a maintenance.
    EXPECT_EQ(rowValue(rows, plantOf("LRO-2005-117"), "Wartungstermin"), "");
    EXPECT_EQ(rowValue(rows, plantOf("LRO-2005-117"), "Bewertung"), "");
    // Both ends belong to the period.
    criteria.WartungVon = criteria.WartungBis = QDate(2010, 5, 3);
    EXPECT_EQ(rowValue(run(anlagenStatement(criteria)), plantOf("LRO-2005-117"), "Wartungstermin"),
              "03.05.2010");
}

TEST_F(SearchStatementsTest, SampleAndRatingCriteriaDropPlantsWithoutThoseRows) {
    const int bare = newPlant("OHNE-WARTUNG-2");
    const int keh = plantOf("KEH-2006-014");
    // Wartungstermin is stored as text in the form day.month.year, hence the comparison with a
    // string. KEH keeps this maintenance but loses its sample and rating rows below, while the new
    // plant has no maintenance at all: two different ways to have no value to compare.
    const QString latest = k4::test::valueOf(
        *admin, "SELECT \"WrtID\" FROM \"tblwrt\" WHERE \"AnlID\" = ? AND \"Wartungstermin\" = '18.03.2010'",
        {keh});
    exec("DELETE FROM \"tblwrt_probe\" WHERE \"WrtID\" = ?", {latest.toInt()});
    exec("DELETE FROM \"tblwrt_sonst\" WHERE \"WrtID\" = ?", {latest.toInt()});

    TGetResultsSet_Anlagen csb;
    csb.UseCSB = true; // greater than 0
    TGetResultsSet_Anlagen bsb5;
    bsb5.UseBSB5 = true;
    TGetResultsSet_Anlagen rating;
    rating.UseBewertung = true;
    // No choice of rating may bring back a plant that has no rating row for its latest
    // maintenance, so each index is tried; the index is printed on failure.
    for (int index = 0; index <= 2; ++index) {
        rating.BewertungIndex = index;
        const auto found = ids(anlagenStatement(rating));
        EXPECT_EQ(found.count(bare) + found.count(keh), 0u) << index;
    }
    for (const auto& criteria : {csb, bsb5}) {
        const auto found = ids(anlagenStatement(criteria));
        EXPECT_EQ(found.count(bare), 0u);
        EXPECT_EQ(found.count(keh), 0u);
        // Six demo plants and the new one make seven; less the new one and KEH, five remain.
        EXPECT_EQ(found.size(), 5u);
    }
    // A threshold compares with the latest maintenance's value: 55 + 60 * rating + WrtID mod 9.
    csb.CSBWert = 200;
    for (int anlId : ids(anlagenStatement(csb))) {
        const auto rows = run(anlagenStatement(csb));
        EXPECT_GT(rowValue(rows, anlId, "P_CSB").toDouble(), 200);
        EXPECT_EQ(rowValue(rows, anlId, "Bewertung"), "mit schweren Mängeln");
    }
}

TEST_F(SearchStatementsTest, ProcessCriterionAndCesspitWithoutOutflow) {
    const int la = plantOf("LA-2007-233");
    // The process id is taken from the plant's own row, so the test holds for whatever process the
    // demo data gives it. The comparison below also needs that no other demo plant has this
    // process.
    const QString type = k4::test::valueOf(
        *admin, "SELECT \"DefAnlTypenID\" FROM \"tblanl_bio\" WHERE \"AnlID\" = ? AND \"BioNummer\" = 1",
        {la});
    TGetResultsSet_Anlagen criteria;
    criteria.UseVerfahren = true;
    criteria.VerfahrenID = type.toInt();
    EXPECT_EQ(ids(anlagenStatement(criteria)), std::multiset<int>{la});

    // The flag on the plant's first tank row overrides its process: tblanl_bio is unchanged, yet
    // the plant no longer answers to its process id and answers to kVerfahrenSammelgrube instead.
    exec("UPDATE \"tblanl_vk\" SET \"AbflusslSammelgr\" = 1 WHERE \"AnlID\" = ? AND \"VKNummer\" = 1", {la});
    EXPECT_TRUE(ids(anlagenStatement(criteria)).empty());
    criteria.VerfahrenID = kVerfahrenSammelgrube;
    EXPECT_EQ(ids(anlagenStatement(criteria)), std::multiset<int>{la});
    exec("UPDATE \"tblanl_vk\" SET \"AbflusslSammelgr\" = 0 WHERE \"AnlID\" = ?", {la});
}

TEST_F(SearchStatementsTest, TextCriteriaMatchWholeValuesOrPatternsIgnoringCase) {
    const int bare = newPlant("TEXT-1");
    // NULL matters here. A pattern comparison with NULL is not true in SQL, even for the pattern
    // %, so this plant drops out as soon as the district criterion is on, whatever its text.
    exec("UPDATE \"tblanl\" SET \"Ort\" = 'Müller', \"Ortsteil\" = NULL WHERE \"AnlID\" = ?", {bare});
    const int other = newPlant("TEXT-2");
    exec("UPDATE \"tblanl\" SET \"Ort\" = 'Großbach 50%', \"Ortsteil\" = 'Öd' WHERE \"AnlID\" = ?", {other});
    struct Case {
        QString ort;
        QString ortsteil; // empty: the district criterion is off
        std::multiset<int> expected;
    };
    // "Müll" finds nothing because a text without a star must equal the whole value. "GROSSBACH*"
    // finds nothing because upper-casing leaves the ß as it is and does not turn it into SS.
    const Case cases[] = {
        {"müller*", "", {bare}},
        {"MÜLLER", "", {bare}},
        {"Müll", "", {}},
        {"müller*", "*", {}}, // "*" alone: only plants that have a district
        {"großbach*", "öd", {other}},
        {"GROSSBACH*", "", {}},
        {"Großbach 5_%", "", {}}, // "_" and "%" are no wildcards
        {"*50%", "", {other}},
        {"*", "*", {}},
    };
    for (const Case& c : cases) {
        TGetResultsSet_Anlagen criteria;
        criteria.UseOrt = true;
        criteria.OrtText = c.ort;
        // An empty district in the table means that the criterion is switched off, not that an
        // empty district is searched for.
        criteria.UseOrtsteil = !c.ortsteil.isEmpty();
        criteria.OrtsteilText = c.ortsteil;
        auto found = ids(anlagenStatement(criteria));
        // The pair of stars also matches the demo plants, so the expected set in the table is not
        // used for it. The counts say the same: six demo plants and the second new one make seven,
        // and the plant with the NULL district is left out.
        if (c.ort == "*") {
            EXPECT_EQ(found.count(bare), 0u);
            EXPECT_EQ(found.count(other), 1u);
            EXPECT_EQ(found.size(), 7u);
            continue;
        }
        EXPECT_EQ(found, c.expected) << c.ort.toStdString() << " / " << c.ortsteil.toStdString();
    }
    TGetResultsSet_Anlagen permit;
    permit.UseErlaubnisNr = true;
    // Lower case in the criterion against upper case in the data: the permit number ignores case
    // as the place does.
    permit.ErlaubnisNrText = "keh-2006*";
    EXPECT_EQ(ids(anlagenStatement(permit)), std::multiset<int>{plantOf("KEH-2006-014")});
}

TEST_F(SearchStatementsTest, StateAssociationAndSelfMaintenance) {
    const int keh = plantOf("KEH-2006-014");
    const int la = plantOf("LA-2007-233");
    TGetResultsSet_Anlagen criteria;
    criteria.UseBundesland = true;
    criteria.BundeslandID = 9;
    EXPECT_EQ(ids(anlagenStatement(criteria)), (std::multiset<int>{keh, la}));
    // The state criterion stays on, so this checks that criteria narrow each other: state 9 alone
    // gives KEH and LA, and together with association 256 only LA is left.
    criteria.UseVerband = true;
    criteria.VerbandID = 256;
    EXPECT_EQ(ids(anlagenStatement(criteria)), std::multiset<int>{la});

    // Makes LA the one plant with this flag, so that index 1 must return a single row.
    exec("UPDATE \"tblanl_erlaubnis\" SET \"Eigenwartung\" = 1 WHERE \"AnlID\" = ?", {la});
    TGetResultsSet_Anlagen own;
    own.UseEigenwartung = true;
    own.EigenwartungIndex = 1;
    const auto rows = run(anlagenStatement(own));
    // An ASSERT, since the next line reads row 0 and must not run on an empty result.
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.field(0, "Eigenwartung").asString(), "Ja");
    exec("UPDATE \"tblanl_erlaubnis\" SET \"Eigenwartung\" = 0 WHERE \"AnlID\" = ?", {la});
}

TEST_F(SearchStatementsTest, OverdueProtocolsCompareDatesAndNeedAMaintenance) {
    // A plant without a maintenance has no date to be overdue by and must stay out of both results
    // below, including the one with a date far in the future.
    newPlant("OHNE-WARTUNG-3");
    TGetResultsSet_Protokolle criteria;
    // Latest maintenances: 18.03.2010, 08.03.2010, 29.06.2010, 03.05.2010, 20.04.2010, 09.02.2010.
    criteria.PlanTermin = QDate(2010, 4, 20);
    const auto rows = run(protokolleStatement(criteria));
    const std::multiset<int> expected = {plantOf("KEH-2006-014"), plantOf("LA-2007-233"),
                                         plantOf("MZG-2004-078")};
    EXPECT_EQ(ids(protokolleStatement(criteria)), expected);
    EXPECT_EQ(rowValue(rows, plantOf("KEH-2006-014"), "Wartungstermin"), "18.03.2010");
    EXPECT_EQ(rowValue(rows, plantOf("KEH-2006-014"), "Firma1"), "Kläranlagenservice Niederbayern");
    EXPECT_EQ(rowValue(rows, plantOf("KEH-2006-014"), "Betreiber"), "Huber");
    // Later than every date in the demo data, so each plant that has a maintenance is listed: six,
    // without the new one.
    criteria.PlanTermin = QDate(2030, 1, 1);
    EXPECT_EQ(ids(protokolleStatement(criteria)).size(), 6u);
}

TEST_F(SearchStatementsTest, RemovalsToOrderByQuarterDueDateAndOrderDate) {
    const int keh = plantOf("KEH-2006-014");
    const QString vk = k4::test::valueOf(
        *admin, "SELECT \"AnlVKID\" FROM \"tblanl_vk\" WHERE \"AnlID\" = ? AND \"VKNummer\" = 1", {keh});
    // The first and last day of the second quarter of 2012, and the days just outside it on either
    // side.
    const QStringList targets = {"31.03.2012", "01.04.2012", "30.06.2012", "01.07.2012"};
    for (const QString& target : targets) {
        // Status 0 is what this kind of search lists. The shared order date serves twice: as the
        // boundary value for the order criterion and as the mark by which the rows are deleted at
        // the end.
        exec("INSERT INTO \"tblanl_vk_faekal\" (\"AnlVKID\", \"SollTermin\", \"Kammer1\", \"Status\", "
             "\"AbfuhrBestellt\") VALUES (?, ?, 1234.567, 0, '15.03.2012')",
             {vk.toInt(), target});
    }
    TGetResultsSet_Schlammabfuhr criteria;
    criteria.UseQuartal = criteria.UseJahr = true;
    criteria.Quartal = 2;
    criteria.Jahr = 2012;
    // The builders receive the current day as a parameter, so the results don't depend on the day
    // the test runs.
    const QDate today(2026, 12, 17);
    auto rows = run(schlammabfuhrStatement(criteria, today));
    QStringList found;
    for (int row = 0; row < rows.rowCount(); ++row)
        found.append(rows.field(row, "SollTermin").asString());
    // Sorted as texts, because the order of the rows is not what is tested here.
    found.sort();
    EXPECT_EQ(found, (QStringList{"01.04.2012", "30.06.2012"}));
    // Two places, whatever the amount.
    EXPECT_EQ(rows.field(0, "Kammer1").asString(), "1234,57");
    EXPECT_EQ(rows.field(0, "Betreiber").asString(), "Huber");

    // Without criteria: every removal of status 0 (two of the demo's five, plus the four).
    EXPECT_EQ(run(schlammabfuhrStatement({}, today)).rowCount(), 2 + 4);
    TGetResultsSet_Schlammabfuhr due;
    due.UseSofort = true;
    due.SofortIndex = 1;
    // Index 1 selects removals that are due, the day itself included: on 31.03.2012 these are the
    // two of the demo data and the one planned for that very day.
    EXPECT_EQ(run(schlammabfuhrStatement(due, QDate(2012, 3, 31))).rowCount(), 2 + 1);
    due.SofortIndex = 0;
    // Index 0 is the opposite choice: the three removals planned for 01.04., 30.06. and
    // 01.07.2012, all still ahead on that day.
    EXPECT_EQ(run(schlammabfuhrStatement(due, QDate(2012, 3, 31))).rowCount(), 3);
    TGetResultsSet_Schlammabfuhr ordered;
    ordered.UseLetzte = true;
    ordered.LetzteVor = QDate(2012, 3, 15);
    // The four inserted removals were ordered on 15.03.2012 itself and are not listed, so the
    // criterion means strictly before that day.
    EXPECT_EQ(run(schlammabfuhrStatement(ordered, today)).rowCount(), 2); // the demo's "01.01.2000"
    exec("DELETE FROM \"tblanl_vk_faekal\" WHERE \"AbfuhrBestellt\" = '15.03.2012'");
}

TEST_F(SearchStatementsTest, SludgeSharesOfTheLatestMaintenancesActiveChambers) {
    // Counts the expected rows by another route than the search: chambers that are active and have
    // a sludge value, for maintenances whose date is the greatest of their plant. The casts are
    // needed because the column holds text, where the greatest string is not the latest day.
    const auto expected =
        k4::test::valueOf(*admin, "SELECT COUNT(*) FROM \"tblwrt_vk\" wv WHERE wv.\"IstAktiv\" = 1 AND "
                                  "wv.\"SchlammWasser\" IS NOT NULL "
                                  "AND wv.\"WrtID\" IN (SELECT w.\"WrtID\" FROM \"tblwrt\" w WHERE "
                                  "CAST(w.\"Wartungstermin\" AS DATE) = "
                                  "(SELECT MAX(CAST(x.\"Wartungstermin\" AS DATE)) FROM \"tblwrt\" x WHERE "
                                  "x.\"AnlID\" = w.\"AnlID\"))");
    const auto rows = run(schlammanteileStatement({}));
    EXPECT_EQ(rows.rowCount(), expected.toInt());
    // Without this, two empty results would agree with each other and the check above would prove
    // nothing.
    EXPECT_GT(rows.rowCount(), 0);
    for (int row = 0; row < rows.rowCount(); ++row)
        EXPECT_EQ(rows.field(row, "Wartungstermin").asString().right(4), "2010");

    TGetResultsSet_Schlammanteile high;
    high.MinGesamt = 100;
    EXPECT_EQ(run(schlammanteileStatement(high)).rowCount(), 0);
}

TEST_F(SearchStatementsTest, RemovalsByStatusRowsAndTheFiveYearsRule) {
    const QDate today(2026, 12, 17);
    const int demoRows = k4::test::valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl_vk_faekal\"").toInt();
    // With no criteria the status does not matter either: every removal row of the demo data is
    // listed.
    EXPECT_EQ(run(schlammentsorgungStatement({}, today)).rowCount(), demoRows);

    const QString vk = k4::test::valueOf(*admin, "SELECT MIN(\"AnlVKID\") FROM \"tblanl_vk\"");
    // Five years before 17.12.2026 is 17.12.2021. One removal was done on that day and one a day
    // later, so the pair shows on which side of the rule the day itself falls.
    for (const char* done : {"17.12.2021", "18.12.2021"}) {
        exec("INSERT INTO \"tblanl_vk_faekal\" (\"AnlVKID\", \"SollTermin\", \"Status\", \"AbfuhrErfolgt\") "
             "VALUES (?, '01.01.2021', 3, ?)",
             {vk.toInt(), done});
    }
    TGetResultsSet_Schlammentsorgung old;
    old.UseStatusA = true;
    old.StatusA = kStatusFuenfJahre;
    old.UsePeriodA = true; // has no effect on this status
    const auto doneDates = [&](const TGetResultsSet_Schlammentsorgung& criteria) {
        const auto found = run(schlammentsorgungStatement(criteria, today));
        QStringList dates;
        for (int row = 0; row < found.rowCount(); ++row)
            dates.append(found.field(row, "AbfuhrErfolgt").asString());
        return dates;
    };
    // The demo's removals were done in 2009 and 2010 or not at all ("01.01.2000").
    QStringList dates = doneDates(old);
    // The boundary day counts as old enough, the day after does not.
    EXPECT_TRUE(dates.contains("17.12.2021"));
    EXPECT_FALSE(dates.contains("18.12.2021"));
    // A second row without a date of its own adds the removals of its status.
    old.UseStatusB = true;
    old.StatusB = 3;
    dates = doneDates(old);
    EXPECT_TRUE(dates.contains("17.12.2021"));
    EXPECT_TRUE(dates.contains("18.12.2021"));

    // Row A "Zu Bestellen" in 2010, row B "Abfuhr erfolgt" in 2009: one list.
    TGetResultsSet_Schlammentsorgung both;
    // Each criteria row applies its period to its own status. If the 2010 period also held for row
    // B, the removal of 15.09.2009 would be lost.
    both.UseStatusA = both.UsePeriodA = true;
    both.StatusA = 0;
    both.AVon = QDate(2010, 1, 1);
    both.ABis = QDate(2010, 12, 31);
    both.UseStatusB = both.UsePeriodB = true;
    both.StatusB = 2;
    both.BVon = QDate(2009, 1, 1);
    both.BBis = QDate(2009, 12, 31);
    auto rows = run(schlammentsorgungStatement(both, today));
    QStringList statuses;
    for (int row = 0; row < rows.rowCount(); ++row)
        statuses.append(rows.field(row, "Status").asString() + " " +
                        rows.field(row, "SollTermin").asString());
    statuses.sort();
    EXPECT_EQ(statuses, (QStringList{"0 01.07.2010", "0 01.10.2010", "2 15.09.2009"}));
    exec("DELETE FROM \"tblanl_vk_faekal\" WHERE \"SollTermin\" = '01.01.2021'");

    const auto details = run(schlammentsorgungDetailsStatement(plantOf("KEH-2006-014")));
    ASSERT_EQ(details.rowCount(), 2);
    EXPECT_EQ(details.columnCount(), 11);
    EXPECT_EQ(details.field(0, "ErlaubnisNr").asString(), "KEH-2006-014");
    // An id that no plant has gives an empty result, not an error.
    EXPECT_EQ(run(schlammentsorgungDetailsStatement(-1)).rowCount(), 0);
}

// A date text that is no date ("31.02.2023", left by an older import or a
// hand edit) fails no statement: that maintenance never counts as a plant's
// latest, and that removal date lies in no period.
TEST_F(SearchStatementsTest, EveryKindAnswersOverDatesThatAreNoDates) {
    const int keh = plantOf("KEH-2006-014");
    const int lro = plantOf("LRO-2005-117");
    // KEH's newest maintenance (18.03.2010) and every one of LRO's become unreadable.
    exec("UPDATE \"tblwrt\" SET \"Wartungstermin\" = '31.02.2023' WHERE \"AnlID\" = ? AND "
         "\"Wartungstermin\" = '18.03.2010'",
         {keh});
    exec("UPDATE \"tblwrt\" SET \"Wartungstermin\" = 'bald' WHERE \"AnlID\" = ?", {lro});
    // No WHERE, so all removals are affected. The values cover three kinds of unreadable text: a
    // day that does not exist, a word, and an empty string.
    exec("UPDATE \"tblanl_vk_faekal\" SET \"SollTermin\" = '31.02.2023', \"AbfuhrBestellt\" = '31.02.2023', "
         "\"AbfuhrErfolgt\" = '31.02.2023', \"GebuehrenbVersendet\" = 'x', \"GebuehrenbEingegangen\" = ''");

    const auto plants = run(anlagenStatement({}));
    EXPECT_EQ(rowValue(plants, keh, "Wartungstermin"), "21.09.2009"); // the newest readable one
    EXPECT_EQ(rowValue(plants, lro, "Wartungstermin"), "");           // listed, without a maintenance
    // The text names the year 2023, so a statement that looked only at its last four characters
    // would show this maintenance. It must show none.
    TGetResultsSet_Anlagen period;
    period.UseWartungVon = period.UseWartungBis = true;
    period.WartungVon = QDate(2023, 1, 1);
    period.WartungBis = QDate(2023, 12, 31);
    EXPECT_EQ(rowValue(run(anlagenStatement(period)), keh, "Wartungstermin"), "");

    // Overdue: KEH's readable maintenances all lie before 2010-04-20; LRO has none to count.
    const std::multiset<int> overdue = ids(protokolleStatement({QDate(2010, 4, 20)}));
    EXPECT_EQ(overdue.count(keh), 1u);
    EXPECT_EQ(overdue.count(lro), 0u);

    const QDate today(2026, 12, 17);
    // February lies in the first quarter, and so does 3 March, the day that lenient reading would
    // make of 31.02.2023. The empty result rules out both.
    TGetResultsSet_Schlammabfuhr quarter;
    quarter.UseQuartal = quarter.UseJahr = true;
    quarter.Quartal = 1;
    quarter.Jahr = 2023;
    EXPECT_EQ(run(schlammabfuhrStatement(quarter, today)).rowCount(), 0);
    TGetResultsSet_Schlammabfuhr due;
    due.UseSofort = due.UseLetzte = true;
    due.SofortIndex = 1;
    due.LetzteVor = today;
    EXPECT_EQ(run(schlammabfuhrStatement(due, today)).rowCount(), 0);
    EXPECT_EQ(run(schlammabfuhrStatement({}, today)).rowCount(), 2); // no date criterion: listed

    EXPECT_GT(run(schlammanteileStatement({})).rowCount(), 0);

    TGetResultsSet_Schlammentsorgung removals;
    // Two criteria rows that both need a readable date: the five-year rule, and status 0 in a
    // period of thirty years. Neither finds a row, yet the same removals all come back as soon as
    // no criterion is set.
    removals.UseStatusA = removals.UseStatusB = true;
    removals.StatusA = kStatusFuenfJahre;
    removals.StatusB = 0;
    removals.UsePeriodB = true;
    removals.BVon = QDate(2000, 1, 1);
    removals.BBis = QDate(2030, 1, 1);
    EXPECT_EQ(run(schlammentsorgungStatement(removals, today)).rowCount(), 0);
    EXPECT_EQ(run(schlammentsorgungStatement({}, today)).rowCount(), 5);
    EXPECT_GT(run(schlammentsorgungDetailsStatement(keh)).rowCount(), 0);

    // Needed just for the list of firms. It stays open to the end of the test, while run and exec
    // start transactions of their own beside it.
    Transaction transaction(*admin);
    const auto firms = run(wartungsfirmenStatement({searchFirms(transaction).first()}));
    EXPECT_EQ(firms.rowCount(), 6);
    EXPECT_EQ(rowValue(firms, keh, "Wartungstermin"), "21.09.2009");
    EXPECT_EQ(rowValue(firms, lro, "Wartungstermin"), "");

    // Written right again, a date counts again.
    exec("UPDATE \"tblwrt\" SET \"Wartungstermin\" = ' 3.5.2010 ' WHERE \"AnlID\" = ?", {lro});
    EXPECT_EQ(rowValue(run(anlagenStatement({})), lro, "Wartungstermin"), " 3.5.2010 ");
}

TEST_F(SearchStatementsTest, FirmsListAndPlantsServicedByAFirm) {
    Transaction transaction(*admin);
    const QStringList firms = searchFirms(transaction);
    // The firm appears once, although many maintenances name it.
    ASSERT_EQ(firms, QStringList{"Kläranlagenservice Niederbayern GmbH & Co. KG"});
    TGetResultsSet_Wartungsfirmen criteria{firms.first()};
    const auto rows = run(wartungsfirmenStatement(criteria));
    EXPECT_EQ(rows.rowCount(), 6);
    EXPECT_EQ(rowValue(rows, plantOf("WAK-2008-0042"), "Wartungstermin"), "29.06.2010");
    EXPECT_EQ(rowValue(rows, plantOf("WAK-2008-0042"), "Betreiber"), "Möller");
    // The firm is compared exactly, unlike the text criteria of the plant search, which ignore
    // case.
    criteria.FirmaText = "kläranlagenservice niederbayern GmbH & Co. KG"; // case counts
    EXPECT_EQ(run(wartungsfirmenStatement(criteria)).rowCount(), 0);
    const auto states = searchStates(transaction);
    // An empty range counts as sorted, so the list must be shown to have entries first.
    ASSERT_FALSE(states.empty());
    EXPECT_TRUE(std::is_sorted(states.begin(), states.end(),
                               [](const SearchChoice& a, const SearchChoice& b) { return a.id < b.id; }));
}

// The latest maintenance's dated row carries what the kinds show of it, and
// each kind reads that row by the key its index step found, not through a
// second index or a scan of every dated row.
TEST_F(SearchStatementsTest, EveryKindReadsTheLatestMaintenancesRowByItsKey) {
    TGetResultsSet_Anlagen withCriteria;
    withCriteria.UseCSB = withCriteria.UseBewertung = true;
    const SearchStatement statements[] = {
        anlagenStatement({}),
        anlagenStatement(withCriteria),
        protokolleStatement({QDate(2010, 6, 1)}),
        schlammabfuhrStatement({}, QDate(2026, 12, 17)),
        schlammanteileStatement({}),
        wartungsfirmenStatement({QStringLiteral("Firma")}),
    };
    for (const SearchStatement& statement : statements) {
        Transaction transaction(*admin);
        // The plan comes from the SQL text alone; no parameters are passed. The values in the list
        // above therefore need not match a row, they only decide which form of the statement is
        // built.
        const QString plan = k4::db::Query(transaction, statement.sql).plan();
        // Empty brackets after INDEX mean access by record key, without a named index; NATURAL
        // means reading the whole table. Both checks rely on the statements giving the dated table
        // the alias W, so renaming that alias breaks this test.
        EXPECT_TRUE(plan.contains("W INDEX ()")) << plan.toStdString();
        EXPECT_FALSE(plan.contains("W NATURAL")) << plan.toStdString();
    }
}

} // namespace
