/*
 * Dumps a filled plant's rows before and after a load and save through the store, so a column lost
 * or changed on the way shows up as a difference.
 */
#include "PlantFixture.h"

#include "store/PlantStore.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace k4;
using namespace k4::store;

namespace {

// The store keeps every column that the plant window edits.
TEST_F(PlantStoreTest, LoadSaveLoadKeepsEveryColumnOfAFullyFilledPlant) {
    const int anlId = firstPlant(*admin);
    fillEveryColumn(*admin, anlId);
    const QMap<QString, QString> before = dumpPlant(*admin, anlId);

    const PlantRecord record = load(anlId);
    EXPECT_EQ(record.row(PlantPart::Stages, 4).value("BioNummer").toInt(), 4);
    EXPECT_EQ(record.value(PlantPart::Plant, "Strasse").toString(), QString::fromUtf8("Strasse 1 ÄÖÜß"));
    {
        db::Transaction transaction(*admin);
        PlantStore::save(transaction, record);
        transaction.commit();
    }
    // The dumps bypass the store's own loading; comparing two loads alone would miss a column that
    // both leave out.
    EXPECT_SAME_ROWS(before, dumpPlant(*admin, anlId));
    EXPECT_EQ(load(anlId).parts, record.parts);
}

} // namespace
