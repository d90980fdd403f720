/*
 * Loads plants of the test database into a PlantRecord, changes or deletes rows around it, saves
 * the record and compares the tables. A record is a copy taken at load time, so the tests also
 * cover what happens when the database has changed in between: part rows that were absent are
 * created by the save, while a plant that is gone makes it fail. Each save runs in a transaction
 * that the caller commits or rolls back.
 */
#include "StoreFixture.h"

#include "store/PlantCreation.h"
#include "store/PlantStore.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace k4;
using namespace k4::store;

namespace {

TEST_F(PlantStoreTest, SaveWritesOnlyItsOwnPlantAndCopiesStagePresenceIntoEveryMaintenance) {
    const int anlId = firstPlant(*admin);
    const int other =
        valueOf(*admin, "SELECT FIRST 1 \"AnlID\" FROM \"tblanl\" WHERE \"AnlID\" <> ?", {anlId}).toInt();
    // Taken before the save, so that the comparison at the end shows any write that strays to a
    // second plant.
    const QMap<QString, QString> otherBefore = dumpPlant(*admin, other);

    PlantRecord record = load(anlId);
    // The last argument is the stored number of the part, counted from 1: here it addresses the
    // row whose BioNummer is 2.
    record.set(PlantPart::Stages, "Vorhanden", qint64(1), 2);
    record.set(PlantPart::Shafts, "SchachtDN", QVariant(), 3);
    record.set(PlantPart::Shafts, "SchachtDN", QStringLiteral("800"), 2);
    // Set with a decimal point, the value is expected to read back with a comma, as 12,5.
    record.set(PlantPart::Permit, "ErlNGes", QStringLiteral("12.5"));
    {
        db::Transaction transaction(*admin);
        PlantStore::save(transaction, record);
        transaction.commit();
    }
    EXPECT_EQ(valueOf(*admin,
                      "SELECT COUNT(*) FROM \"tblwrt_bio\" WHERE \"AnlID\" = ? AND \"BioNummer\" = 2 AND "
                      "\"Vorhanden\" <> 1",
                      {anlId}),
              "0");
    // The count of deviating rows above would also be 0 for a plant without maintenance stages, so
    // this makes sure there are some.
    EXPECT_NE(valueOf(*admin, "SELECT COUNT(*) FROM \"tblwrt_bio\" WHERE \"AnlID\" = ?", {anlId}), "0");
    EXPECT_EQ(valueOf(*admin,
                      "SELECT \"SchachtDN\" FROM \"tblanl_ps\" WHERE \"AnlID\" = ? AND \"PSNummer\" = 3",
                      {anlId}),
              "");
    EXPECT_EQ(valueOf(*admin,
                      "SELECT \"SchachtDN\" FROM \"tblanl_ps\" WHERE \"AnlID\" = ? AND \"PSNummer\" = 2",
                      {anlId}),
              "800");
    EXPECT_EQ(valueOf(*admin, "SELECT \"ErlNGes\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", {anlId}),
              "12,5");
    EXPECT_SAME_ROWS(otherBefore, dumpPlant(*admin, other));
}

TEST_F(PlantStoreTest, APlantWithoutSomeOfItsPartRowsLoadsThemEmptyAndTheSaveCreatesThem) {
    const int anlId = firstPlant(*admin);
    run(*admin, "DELETE FROM \"tblanl_ps\" WHERE \"AnlID\" = ? AND \"PSNummer\" = 2", {anlId});
    run(*admin, "DELETE FROM \"tblanl_eigentuemer\" WHERE \"AnlID\" = ?", {anlId});
    run(*admin, "DELETE FROM \"tblanl_intern\" WHERE \"AnlID\" = ?", {anlId});
    EXPECT_THROW(load(999999), PlantLoadError);

    PlantRecord record = load(anlId);
    EXPECT_TRUE(record.row(PlantPart::Owner).isEmpty());
    // Shaft 1 keeps its own row key although shaft 2 has no row, so the loaded rows go by their
    // number and do not move up.
    EXPECT_TRUE(record.value(PlantPart::Shafts, "AnlPSID", 1).isValid());
    record.set(PlantPart::Owner, "Nachname", QStringLiteral("Brettschneider"));
    record.set(PlantPart::Shafts, "SchachtDN", QStringLiteral("600"), 2);
    for (int save = 0; save < 2; ++save) { // the loaded record saved twice creates each row once
        db::Transaction transaction(*admin);
        // The record is not loaded again between the rounds, so the second save meets rows that
        // were absent when it was loaded.
        PlantStore::save(transaction, record);
        transaction.commit();
    }
    // LIST would show a doubled owner row as the name twice, separated by a comma.
    EXPECT_EQ(
        valueOf(*admin, "SELECT LIST(\"Nachname\") FROM \"tblanl_eigentuemer\" WHERE \"AnlID\" = ?", {anlId}),
        "Brettschneider");
    EXPECT_EQ(valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl_intern\" WHERE \"AnlID\" = ?", {anlId}), "1");
    // The created shaft row must also carry the customer of the plant, not just the value that was
    // set.
    EXPECT_EQ(valueOf(*admin,
                      "SELECT LIST(\"SchachtDN\" || '/' || \"KundenID\") FROM \"tblanl_ps\" "
                      "WHERE \"AnlID\" = ? AND \"PSNummer\" = 2",
                      {anlId}),
              QStringLiteral("600/%1").arg(record.kundenId));
    EXPECT_EQ(load(anlId).value(PlantPart::Owner, "Nachname"), "Brettschneider");
}

// The record is loaded before the plant is removed, so it still looks complete when it is saved.
TEST_F(PlantStoreTest, APlantDeletedMeanwhileIsNotReportedAsSaved) {
    const int anlId = firstPlant(*admin);
    PlantRecord record = load(anlId);
    record.set(PlantPart::Owner, "Nachname", QStringLiteral("Brettschneider"));
    {
        db::Transaction transaction(*admin);
        PlantCreation::remove(transaction, anlId);
        transaction.commit();
    }
    db::Transaction transaction(*admin);
    try {
        PlantStore::save(transaction, record);
        ADD_FAILURE() << "saved a deleted plant";
    } catch (const PlantGoneError& error) {
        EXPECT_TRUE(error.message().startsWith("Die Anlage ist nicht mehr vorhanden")) << error.what();
    }
    // Ends the failed attempt before the count, which reads the table in a state without it.
    transaction.rollback();
    EXPECT_EQ(valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl_eigentuemer\" WHERE \"AnlID\" = ?", {anlId}),
              "0");
}

} // namespace
