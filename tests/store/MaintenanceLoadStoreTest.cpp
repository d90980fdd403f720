// The maintenance window's load: the single rows read together in one
// statement per owner come out as each table read on its own gives them,
// also where a table holds no row.

#include "StoreFixture.h"

#include "store/MaintenanceLoadStore.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <gtest/gtest.h>

#include <set>

using namespace k4;
using namespace k4::store;

namespace {

// The one row of `table` whose `key` column holds `value` (those `columns`,
// none: every column), read on its own; an empty row when there is none.
RowValues rowOnItsOwn(db::Connection& admin, const char* table, const char* key, const QVariant& value,
                      const QStringList& columns = {}) {
    // Each lookup runs in a reading transaction of its own, so the expected row is fetched
    // independently of the load it is compared with.
    db::Transaction transaction(admin, db::TransactionOptions::forReading());
    QStringList selected;
    for (const QString& column : columns)
        selected << db::quoteIdentifier(column);
    // Names cannot be bound as parameters, so they go into the text quoted and only the key value
    // is bound. With columns AnlID and KundenID on tblanl, this selects those two where AnlID = ?.
    const db::Dataset rows =
        db::select(transaction,
                   QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                       .arg(selected.isEmpty() ? QStringLiteral("*") : selected.join(", "),
                            db::quoteIdentifier(QString::fromLatin1(table)),
                            db::quoteIdentifier(QString::fromLatin1(key))),
                   {value});
    return rows.isEmpty() ? RowValues() : rowValuesOf(rows, 0);
}

// Compares the combined load with separate reads of one maintenance, its plant and that plant's
// customer.
class MaintenanceLoadStoreTest : public PlantStoreTest {
protected:
    void SetUp() override {
        PlantStoreTest::SetUp();
        // The three keys are looked up as a chain, each query needing the one before. MIN over an
        // empty table has no value, which becomes 0 and is caught by the ASSERT_GT in the first
        // test.
        wrtId = valueOf(*admin, "SELECT MIN(\"WrtID\") FROM \"tblwrt\"").toInt();
        anlId = valueOf(*admin, "SELECT \"AnlID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", {wrtId}).toInt();
        kundenId =
            valueOf(*admin, "SELECT \"KundenID\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {anlId}).toInt();
    }
    MaintenanceLoadRecord load() {
        db::Transaction transaction(*admin, db::TransactionOptions::forReading());
        return MaintenanceLoadStore::load(transaction, anlId, wrtId);
    }
    // Every single row of the record against the same row read on its own.
    void expectSingleRowsAsReadAlone(const char* where) {
        // The record must stay alive for the whole comparison, because the table below holds
        // references into it.
        const MaintenanceLoadRecord record = load();
        // For the first four tables only the listed columns are compared; an empty list compares
        // the whole row.
        const struct {
            const char* table;
            const char* key;
            QVariant value;
            QStringList columns;
            const RowValues& loaded;
        } rows[] = {
            {"tblanl", "AnlID", anlId, {"AnlID", "KundenID"}, record.plant},
            {"tblkunden", "KundenID", kundenId, {"KundenID", "IPAdresse"}, record.customer},
            {"tblanl_pufbehaelter", "AnlID", anlId, {"AnlID", "PBVorhanden"}, record.bufferTank},
            {"tblanl_einleitung",
             "AnlID",
             anlId,
             {"AnlID", "EinlEinleitungIn", "K4Grundwasser"},
             record.discharge},
            {"tblwrt", "WrtID", wrtId, {}, record.maintenance},
            {"tblwrt_sonst", "WrtID", wrtId, {}, record.otherChecks},
            {"tblwrt_probe", "WrtID", wrtId, {}, record.sample},
            {"tblwrt_anl_betreiber", "WrtID", wrtId, {}, record.operatorSnapshot},
            {"tblwrt_firmen", "WrtID", wrtId, {}, record.firm},
        };
        // A missing row is an empty RowValues on both sides and counts as equal, so the tests
        // check separately which rows are empty.
        for (const auto& row : rows)
            EXPECT_EQ(row.loaded, rowOnItsOwn(*admin, row.table, row.key, row.value, row.columns))
                << where << ": " << row.table;
    }

    int wrtId = 0;
    int anlId = 0;
    int kundenId = 0;
};

} // namespace

TEST_F(MaintenanceLoadStoreTest, SingleRowsReadTogetherAreTheRowsOfEachTable) {
    ASSERT_GT(wrtId, 0);
    expectSingleRowsAsReadAlone("every row present");
    const MaintenanceLoadRecord record = load();
    // Without these two checks the comparison above could pass on rows that are empty on both
    // sides.
    EXPECT_FALSE(record.sample.isEmpty());
    EXPECT_FALSE(record.customer.isEmpty());

    // Removes rows on both sides of the join: two belonging to the maintenance, then one belonging
    // to the plant. The remaining rows must still load.
    for (const char* table : {"tblwrt_probe", "tblwrt_firmen"})
        run(*admin, QStringLiteral("DELETE FROM \"%1\" WHERE \"WrtID\" = ?").arg(QLatin1String(table)),
            {wrtId});
    run(*admin, "DELETE FROM \"tblanl_pufbehaelter\" WHERE \"AnlID\" = ?", {anlId});
    expectSingleRowsAsReadAlone("rows missing");
    EXPECT_TRUE(load().sample.isEmpty());
    EXPECT_TRUE(load().bufferTank.isEmpty());
    EXPECT_FALSE(load().otherChecks.isEmpty());

    // Checked directly and not through the helper, since kundenId still holds the old key and
    // would find the customer's row.
    run(*admin, "UPDATE \"tblanl\" SET \"KundenID\" = NULL WHERE \"AnlID\" = ?", {anlId});
    EXPECT_TRUE(load().customer.isEmpty()) << "the plant names no customer";
    EXPECT_TRUE(load().hasPlant());
}

TEST_F(MaintenanceLoadStoreTest, TheProcessTypesAreThoseThePlantsStagesName) {
    const MaintenanceLoadRecord record = load();
    // Stages without a type are skipped, and a set counts a type shared by several stages once.
    std::set<qint64> named;
    for (const RowValues& stage : record.plantStages)
        if (const QVariant type = stage.value("DefAnlTypenID"); !type.isNull())
            named.insert(type.toLongLong());
    ASSERT_FALSE(named.empty());
    std::set<qint64> loaded;
    for (const auto& [id, row] : record.processTypes) {
        loaded.insert(id);
        EXPECT_EQ(row, rowOnItsOwn(*admin, "tbldef_anl_typen", "DefAnlTypenID", id));
    }
    // Equality of the sets works both ways: no named type is missing and no unnamed one was
    // loaded.
    EXPECT_EQ(loaded, named);
}
