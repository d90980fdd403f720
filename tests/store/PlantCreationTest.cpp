/*
 * Runs PlantCreation against a real test database and checks what ends up in the tables. Creation
 * is measured against kPlantTables, which drives the row counts of a new plant, the proof that a
 * failed creation leaves nothing behind and the proof that a deletion empties every table. The
 * fixture's create() commits its own transaction, so the checks afterwards read stored rows.
 * Removals of chamber contents hang on the chamber's key instead of the plant's, so they stay
 * outside that list and are counted separately.
 */
#include "StoreFixture.h"

#include "store/PlantCreation.h"
#include "store/PlantStore.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace k4;
using namespace k4::store;

namespace {

// Every table that holds rows of a plant, with the rows a new plant has.
const std::pair<const char*, int> kPlantTables[] = {{"tblanl", 1},
                                                    {"tblanl_vk", 12},
                                                    {"tblanl_ps", 3},
                                                    {"tblanl_bio", 4},
                                                    {"tblanl_intern", 1},
                                                    {"tblanl_erlaubnis", 1},
                                                    {"tblanl_weitgb", 3},
                                                    {"tblanl_pufbehaelter", 1},
                                                    {"tblanl_prbschacht", 1},
                                                    {"tblanl_einleitung", 1},
                                                    {"tblanl_eigentuemer", 1},
                                                    {"tblanl_kfm", 0}};

// Gives each test its own database and one administrator connection, over which the tests create
// plants, plant obstacles and read results.
class PlantCreationTest : public ::testing::Test {
protected:
    // Commits before returning, so later queries see the plant in whatever transaction they run.
    // If PlantCreation::create throws, the commit is never reached and the exception passes to the
    // caller.
    int create() {
        db::Transaction transaction(*admin);
        const int anlId = PlantCreation::create(transaction);
        transaction.commit();
        return anlId;
    }
    // Binds the plant's key as the single parameter, so the statement must hold exactly one
    // question mark.
    QString value(const QString& sql, int anlId) { return valueOf(*admin, sql, {anlId}); }
    // A table name cannot be bound as a parameter, so it is put into the text; only the key is
    // bound.
    int rowsOf(const char* table, int anlId) {
        return value(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"AnlID\" = ?")
                         .arg(QLatin1String(table)),
                     anlId)
            .toInt();
    }
    // Counts whole tables rather than one plant's rows, because after a failed creation there is
    // no key to ask for. The thirteen counts are joined into one text, so a single comparison
    // covers them all.
    QString allRowCounts() {
        QStringList counts;
        for (const auto& [table, rows] : kPlantTables) {
            Q_UNUSED(rows);
            counts << valueOf(*admin,
                              QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table)));
        }
        counts << valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl_vk_faekal\"");
        return counts.join(QLatin1Char(','));
    }
    // Makes every insert into the table fail.
    void refuseInsertsInto(const char* table) {
        // The exception has to exist before the trigger that names it. Both names are fixed, so
        // only one table can be refused at a time and both objects must be dropped before the next
        // call.
        run(*admin, "CREATE EXCEPTION \"E_TEST_REFUSED\" 'refused by the test'");
        run(*admin, QStringLiteral("CREATE TRIGGER \"T_TEST_REFUSE\" FOR \"%1\" BEFORE INSERT AS BEGIN "
                                   "EXCEPTION \"E_TEST_REFUSED\"; END")
                        .arg(QLatin1String(table)));
    }

    // Declared before the connection: members are destroyed in reverse order, so the connection
    // goes first.
    test::TestDatabase database;
    std::unique_ptr<db::Connection> admin = database.connectAdmin();
};

TEST_F(PlantCreationTest, ANewPlantHasExactlyItsDefaultRowsAndLoadsLikeAnyPlant) {
    const int anlId = create();
    for (const auto& [table, rows] : kPlantTables)
        EXPECT_EQ(rowsOf(table, anlId), rows) << table;

    // Joining the columns with || also rules out nulls, since one null makes the whole text null.
    EXPECT_EQ(
        value("SELECT \"KundenID\" || '|' || \"AnlagenNr\" || '|' || \"VerfahrenBRAnzBehaelter\" || '|' || "
              "CAST(\"AnlageAusgelegtEW\" AS INTEGER) FROM \"tblanl\" WHERE \"AnlID\" = ?",
              anlId),
        "-1|- manuell angelegte Anlage -|1|0");
    // The permit number is built from the plant's own key: plant 57 is expected to start with
    // NEU57|9|-1.
    EXPECT_EQ(
        value("SELECT \"ErlaubnisNr\" || '|' || \"DefBundeslaenderID\" || '|' || \"DefUWBID\" || '|' || "
              "\"AZ_UWB\" || '|' || \"Wartungshaeufigkeit\" || '|' || \"ErlGefordReinigungsklasse\" || '|' "
              "|| \"ErlZusReinigungsklasse\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?",
              anlId),
        QStringLiteral("NEU%1|9|-1||1|0|0").arg(anlId));
    // Chamber 1 active, numbered 1 to 12, all with the defaults of a hand-made chamber.
    EXPECT_EQ(value("SELECT LIST(\"VKNummer\" || ':' || \"IstAktiv\", ',') FROM (SELECT * FROM \"tblanl_vk\" "
                    "WHERE \"AnlID\" = ? ORDER BY \"VKNummer\")",
                    anlId),
              "1:1,2:0,3:0,4:0,5:0,6:0,7:0,8:0,9:0,10:0,11:0,12:0");
    // All defaults stand in the WHERE clause, so a chamber with one deviating or null value drops
    // out and the count falls below 12.
    EXPECT_EQ(value("SELECT COUNT(*) FROM \"tblanl_vk\" WHERE \"AnlID\" = ? AND \"KundenID\" = -1 AND "
                    "\"HaeuslichTyp\" = 0 AND \"GewerblichTyp\" = 0 AND \"DefGemeindenID\" = 0 AND "
                    "\"DefVerbaendeID\" = 254 AND \"Art\" = 0 AND \"DefAnlVKAusfuehrungenID\" = 0 AND "
                    "\"DefAnlVKUeberlaeufeID\" = 0 AND \"Abscheider\" = 0 AND \"KundenIDVK\" = -1 AND "
                    "\"WrtAnlVkBetreiberWrtVKID\" = -1",
                    anlId),
              "12");
    // The inner query filters and sorts, and LIST joins what is left. A stage with a wrong default
    // is missing from the text, and of the four only stage 1 is present.
    EXPECT_EQ(
        value("SELECT LIST(\"BioNummer\" || ':' || \"Vorhanden\", ',') FROM (SELECT * FROM \"tblanl_bio\" "
              "WHERE \"AnlID\" = ? AND \"KundenID\" = -1 AND \"DefAnlTypenID\" = 1 AND \"BauaufsZul\" = 0 "
              "AND \"BioReinigungsklassen\" = 0 AND \"BioZusReinigungsklasse\" = 0 ORDER BY \"BioNummer\")",
              anlId),
        "1:1,2:0,3:0,4:0");
    EXPECT_EQ(
        value("SELECT LIST(\"PSNummer\", ',') FROM (SELECT * FROM \"tblanl_ps\" WHERE \"AnlID\" = ? AND "
              "\"KundenID\" = -1 AND \"Vorhanden\" = 0 ORDER BY \"PSNummer\")",
              anlId),
        "1,2,3");
    EXPECT_EQ(
        value("SELECT LIST(\"WeitgbNummer\", ',') FROM (SELECT * FROM \"tblanl_weitgb\" WHERE \"AnlID\" = ? "
              "AND \"Verfahren\" = 1 AND \"Reinigungsklassen\" = 0 AND \"Vorhanden\" = 0 ORDER BY "
              "\"WeitgbNummer\")",
              anlId),
        "1,2,3");
    EXPECT_EQ(value("SELECT \"ProbeMaterial\" FROM \"tblanl_prbschacht\" WHERE \"AnlID\" = ?", anlId), "0");
    EXPECT_EQ(
        value("SELECT \"EinlEinleitungIn\" || '|' || \"K4Grundwasser\" FROM \"tblanl_einleitung\" WHERE "
              "\"AnlID\" = ?",
              anlId),
        "0|0");

    db::Transaction transaction(*admin);
    EXPECT_EQ(PlantStore::load(transaction, anlId).anlId, anlId);
}

TEST_F(PlantCreationTest, APermitNumberLeftByAnEarlierPlantGetsAnUnderscore) {
    // A step of 0 reads the generator without moving it, so the value plus one is the key the next
    // plant gets. With the generator at 41, NEU42 is taken beforehand and plant 42 must become
    // NEU42_.
    const int next = valueOf(*admin, "SELECT GEN_ID(\"Gen_tblanl\", 0) + 1 FROM RDB$DATABASE").toInt();
    run(*admin, "INSERT INTO \"tblanl_erlaubnis\" (\"AnlID\", \"ErlaubnisNr\") VALUES (0, ?)",
        {QStringLiteral("NEU%1").arg(next)});
    const int anlId = create();
    // If the key were another one, the number taken above would not collide and the check below
    // would prove nothing.
    ASSERT_EQ(anlId, next);
    EXPECT_EQ(value("SELECT \"ErlaubnisNr\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", anlId),
              QStringLiteral("NEU%1_").arg(anlId));
}

// Refuses the plant's own row in one round and a part row in the other; in both the counts must be
// the same as before the attempt.
TEST_F(PlantCreationTest, AFailingInsertLeavesNoRowOfTheNewPlant) {
    for (const char* table : {"tblanl", "tblanl_eigentuemer"}) {
        SCOPED_TRACE(table);
        const QString before = allRowCounts();
        refuseInsertsInto(table);
        EXPECT_THROW(create(), db::DbError);
        EXPECT_EQ(allRowCounts(), before);
        // The trigger goes first because it depends on the exception. Without this cleanup the
        // next round could not create the two under the same names.
        run(*admin, "DROP TRIGGER \"T_TEST_REFUSE\"");
        run(*admin, "DROP EXCEPTION \"E_TEST_REFUSED\"");
    }
}

TEST_F(PlantCreationTest, DeletingRemovesEveryRowOfThePlantAndItsRemovalsOnly) {
    loadDemoData(database);
    const int other = firstPlant(*admin);
    const QMap<QString, QString> otherBefore = dumpPlant(*admin, other);
    const int anlId = create();
    // A new plant has no row in this table, so one is added; otherwise the zero expected after the
    // deletion would be true from the start.
    run(*admin, "INSERT INTO \"tblanl_kfm\" (\"AnlID\", \"Bezeichnung\") VALUES (?, 'Gebühr')", {anlId});
    // Gives each of the twelve chambers one removal, which the deletion can find only through the
    // chamber rows.
    run(*admin,
        "INSERT INTO \"tblanl_vk_faekal\" (\"AnlVKID\") SELECT \"AnlVKID\" FROM \"tblanl_vk\" WHERE "
        "\"AnlID\" = ?",
        {anlId});
    ASSERT_EQ(value("SELECT COUNT(*) FROM \"tblanl_vk_faekal\" f JOIN \"tblanl_vk\" v ON v.\"AnlVKID\" = "
                    "f.\"AnlVKID\" WHERE v.\"AnlID\" = ?",
                    anlId),
              "12");
    const QString removalsBefore = valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl_vk_faekal\"");
    {
        db::Transaction transaction(*admin);
        PlantCreation::remove(transaction, anlId);
        transaction.commit();
    }
    for (const auto& [table, rows] : kPlantTables) {
        Q_UNUSED(rows);
        EXPECT_EQ(rowsOf(table, anlId), 0) << table;
    }
    // Exactly twelve fewer: with 15 removals before, 3 must be left, so those of other plants
    // survive.
    EXPECT_EQ(valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl_vk_faekal\"").toInt(),
              removalsBefore.toInt() - 12);
    EXPECT_SAME_ROWS(otherBefore, dumpPlant(*admin, other));
}

} // namespace
