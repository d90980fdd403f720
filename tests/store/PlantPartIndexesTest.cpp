#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace k4;
using k4::test::TestDatabase;

namespace {

// One chamber of a plant by its number, as the import updates it and as its
// removal request joins the chamber maintenance to it.
const char* const kChamberLookups[] = {
    "UPDATE \"tblanl_vk\" SET \"Groesse_VK\" = ? WHERE \"AnlID\" = ? AND \"VKNummer\" = ?",
    "SELECT FIRST 1 a.\"AnlVKID\" FROM \"tblwrt_vk\" w JOIN \"tblanl_vk\" a ON a.\"AnlID\" = w.\"AnlID\" AND "
    "a.\"VKNummer\" = w.\"VKNummer\" WHERE w.\"WrtVKID\" = ? ORDER BY a.\"AnlVKID\"",
};

QString planOf(db::Connection& connection, const QString& sql) {
    db::Transaction transaction(connection);
    return db::Query(transaction, sql).plan();
}

} // namespace

// The statistics of a new database are those of its empty tables, and the
// server keeps them until asked; either way the chamber comes from the index
// over plant and number, never from the one over the number alone, which
// holds an entry for every plant of the database.
TEST(PlantPartIndexes, AChamberIsLookedUpByPlantAndNumberWithoutTheIndexOfTheNumberAlone) {
    TestDatabase database(TestDatabase::Content::Demo);
    const QString statistics = "SELECT CAST(MAX(RDB$STATISTICS) AS VARCHAR(30)) FROM RDB$INDICES WHERE "
                               "RDB$RELATION_NAME = 'tblanl_vk'";
    {
        const auto admin = database.connectAdmin();
        ASSERT_NE(test::valueOf(*admin, "SELECT COUNT(*) FROM \"tblanl_vk\""), "0");
        ASSERT_EQ(test::valueOf(*admin, statistics).toDouble(), 0.0);
    }
    for (const bool computed : {false, true}) {
        SCOPED_TRACE(computed ? "computed statistics" : "statistics of the empty tables");
        if (computed) {
            const auto admin = database.connectAdmin();
            test::recomputeIndexStatistics(*admin, "tblanl_vk");
            ASSERT_GT(test::valueOf(*admin, statistics).toDouble(), 0.0);
        }
        const auto admin = database.connectAdmin();
        for (const char* sql : kChamberLookups) {
            const QString plan = planOf(*admin, sql);
            EXPECT_TRUE(plan.contains("tblanl_vk_AnlID_VKNummer")) << plan.toStdString();
            EXPECT_FALSE(plan.contains("tblanl_vk_I2A")) << plan.toStdString();
        }
    }
}
