/*
 * Checks the COD percentiles per plant type at three levels: the position arithmetic alone, the
 * figures read from the database, and the texts of the prepared report. The database tests insert
 * their own plants and maintenances over an admin connection and commit them, so that the
 * program's shared connection can see them. Positions count from zero and only measured values are
 * ranked, so the measured count decides which value a percentile prints, not the maintenance
 * count.
 */
#include "core/PlantTypeEvaluation.h"
#include "core/uMisc.h"
#include "core/uReports.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "support/ReportItems.h"
#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <optional>

using namespace k4::core;

TEST(PlantTypeEvaluation, PercentilePositionsForSmallAndLargeSamples) {
    // The median column shows the rule: n × 0.5 is rounded, with halves going to the even
    // neighbour, and then reduced by one. So n = 5 gives 2.5, 2 and position 1, while n = 15 gives
    // 7.5, 8 and position 7. The result stays at 0 where it would fall below, as for n = 0 and n =
    // 1.
    const std::pair<int, std::array<int, 5>> cases[] = {
        {0, {0, 0, 0, 0, 0}},      {1, {0, 0, 0, 0, 0}},        {2, {0, 0, 1, 1, 1}},
        {3, {0, 1, 1, 1, 2}},      {4, {0, 1, 2, 2, 3}},        {5, {0, 1, 3, 3, 4}},
        {6, {1, 2, 3, 4, 4}},      {10, {1, 4, 7, 7, 8}},       {15, {3, 7, 10, 11, 13}},
        {25, {5, 11, 18, 19, 22}}, {100, {24, 49, 74, 79, 89}},
    };
    for (const auto& [n, positions] : cases) {
        for (std::size_t p = 0; p < kPercentiles.size(); ++p)
            EXPECT_EQ(PercentilePosition(n, kPercentiles[p].factor), positions[p])
                << "n " << n << " " << kPercentiles[p].field;
    }
}

namespace {

// Plants of two process types with maintenances, some samples without a COD
// value, and a plant whose first stage has no known type.
class PlantTypeFiguresTest : public ::testing::Test {
protected:
    void SetUp() override {
        database.activate();
        dbMain().connect(DatabaseConnectParams());
    }
    void TearDown() override { dbMain().disconnect(); }

    // Runs the INSERT as a query, because its RETURNING clause hands back the new key as a result
    // row.
    int insertReturning(const QString& sql, const k4::db::Params& params) {
        k4::db::Transaction transaction(*admin);
        const int id = k4::db::select(transaction, sql, params).field(0, 0).asInt();
        // Until this commit the program's own connection cannot see the row.
        transaction.commit();
        return id;
    }
    // The type belongs to the stage row with BioNummer 1 and not to the plant row, so both inserts
    // are needed. The caller gets the plant's key; the stage's key is dropped.
    int plantOfType(int typeId) {
        const int anlId =
            insertReturning("INSERT INTO \"tblanl\" (\"KundenID\", \"Ort\") VALUES (-1, 'Testort') "
                            "RETURNING \"AnlID\"",
                            {});
        insertReturning(
            "INSERT INTO \"tblanl_bio\" (\"AnlID\", \"BioNummer\", \"DefAnlTypenID\") VALUES (?, 1, ?) "
            "RETURNING \"AnlBioID\"",
            {anlId, typeId});
        return anlId;
    }
    // A maintenance with a sample (COD value or none), or without a sample row.
    void maintenance(int anlId, std::optional<double> cod, bool sample = true) {
        const int wrtId = insertReturning(
            "INSERT INTO \"tblwrt\" (\"AnlID\", \"KundenID\") VALUES (?, -1) RETURNING \"WrtID\"", {anlId});
        if (sample) {
            // Without a COD value an invalid QVariant is passed, so the sample row exists but has
            // no value. That is a different case from a measured 0.
            ASSERT_TRUE(admin->execute("INSERT INTO \"tblwrt_probe\" (\"WrtID\", \"P_CSB\") VALUES (?, ?)",
                                       {wrtId, cod ? QVariant(*cod) : QVariant()}));
        }
    }

    static QStringList itemTexts(TReports& runner, const QString& name) {
        return k4::test::itemTexts(*runner.Report, name);
    }

    k4::test::TestDatabase database;
    // Declared after the database it connects to, so it is also destroyed before it.
    std::unique_ptr<k4::db::Connection> admin = database.connectAdmin();
    k4::test::ScopedScriptedServices services;
};

} // namespace

TEST_F(PlantTypeFiguresTest, RanksOnlyMeasuredSamplesAndCountsEveryMaintenance) {
    // Filterkörperanlage (type 4, sort 4): measured 10, 20, 30, 50 and one without a value.
    const int first = plantOfType(4);
    maintenance(first, 30);
    maintenance(first, 10);
    maintenance(first, std::nullopt);
    const int second = plantOfType(4);
    maintenance(second, 50);
    // The fraction makes the decimal comma visible in the report (20,5), while whole values print
    // without decimals.
    maintenance(second, 20.5);
    // Untergrundverrieselung (type 2, sort 2): one maintenance, no sample at all.
    maintenance(plantOfType(2), std::nullopt, false);
    // A first stage without a known type counts nowhere.
    maintenance(plantOfType(0), 99);

    const std::vector<PlantTypeFigures> figures = ReadPlantTypeFigures(dbMain());
    // Type 2 comes first although its plant was inserted after those of type 4, and the plant of
    // type 0 adds no entry.
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_EQ(figures[0].typeId, 2);
    EXPECT_EQ(figures[0].maintenanceCount, "1");
    EXPECT_EQ(figures[0].measuredCount, 0);
    EXPECT_EQ(figures[1].typeId, 4);
    EXPECT_EQ(figures[1].plantCount, "2");
    EXPECT_EQ(figures[1].maintenanceCount, "5");
    EXPECT_EQ(figures[1].measuredCount, 4);
    EXPECT_EQ(CodValueAt(4, 0), "10");
    EXPECT_EQ(CodValueAt(4, 3), "50");
    // Four measured values fill positions 0 to 3, so position 4 lies just past the end and gives a
    // single space.
    EXPECT_EQ(CodValueAt(4, 4), " ");

    TReports runner;
    ASSERT_EQ(PreparePlantTypeEvaluation(runner), 1) << runner.Report->errors().join('\n').toStdString();
    EXPECT_EQ(itemTexts(runner, "memBezeichnung"),
              QStringList({"Untergrundverrieselung", QString::fromUtf8("Filterkörperanlage")}));
    // n = 4: positions 0, 1, 2, 2, 3 of 10, 20,5, 30, 50.
    const QStringList expected[] = {{" ", "10"}, {" ", "20,5"}, {" ", "30"}, {" ", "30"}, {" ", "50"}};
    // Each expected pair holds one percentile for both types in print order. The first text is
    // blank because type 2 has no measured sample.
    for (std::size_t p = 0; p < kPercentiles.size(); ++p)
        EXPECT_EQ(itemTexts(runner, QString("mem") + kPercentiles[p].field), expected[p])
            << kPercentiles[p].field;
    EXPECT_EQ(itemTexts(runner, "memAnlCount"), QStringList({"1", "2"}));
    EXPECT_EQ(itemTexts(runner, "memWrtCount"), QStringList({"1", "5"}));
    EXPECT_EQ(itemTexts(runner, "memHinweis").size(), 1);
    EXPECT_TRUE(itemTexts(runner, "memFooter").value(0).startsWith("Erstellt mit Ravek Version "));
}

TEST_F(PlantTypeFiguresTest, NoMaintenancePrintsNoTypeRows) {
    TReports runner;
    // Having no data is not an error: preparation still returns 1 and the title is printed.
    ASSERT_EQ(PreparePlantTypeEvaluation(runner), 1);
    EXPECT_TRUE(itemTexts(runner, "memBezeichnung").isEmpty());
    EXPECT_EQ(itemTexts(runner, "memTitle"), QStringList({"Verfahrensspezifische Auswertung"}));
}

TEST_F(PlantTypeFiguresTest, ASingleMaintenanceGivesItsValueForEveryPercentile) {
    // With n = 1 every percentile falls on position 0, so the one value appears in all of them.
    maintenance(plantOfType(9), 42);
    TReports runner;
    ASSERT_EQ(PreparePlantTypeEvaluation(runner), 1);
    for (const Percentile& percentile : kPercentiles)
        EXPECT_EQ(itemTexts(runner, QString("mem") + percentile.field), QStringList({"42"}));
}
