#include "StoreFixture.h"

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
    const QMap<QString, QString> otherBefore = dumpPlant(*admin, other);

    PlantRecord record = load(anlId);
    record.set(PlantPart::Stages, "Vorhanden", qint64(1), 2);
    record.set(PlantPart::Shafts, "SchachtDN", QVariant(), 3);
    record.set(PlantPart::Shafts, "SchachtDN", QStringLiteral("800"), 2);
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

TEST_F(PlantStoreTest, APlantWithoutOneOfItsPartRowsDoesNotLoad) {
    const int anlId = firstPlant(*admin);
    run(*admin, "DELETE FROM \"tblanl_ps\" WHERE \"AnlID\" = ? AND \"PSNummer\" = 2", {anlId});
    EXPECT_THROW(load(anlId), PlantLoadError);
    EXPECT_THROW(load(999999), PlantLoadError);
}

} // namespace
