/*
 * Runs the life of a maintenance against a test database: creating, listing, copying, updating and
 * deleting it, plus the date arithmetic for the next one. Each fixture test starts with a newly
 * created plant, and its maintenances come from a helper that commits, so later transactions find
 * them. Results are mostly read back with plain SQL instead of through the stores under test.
 * Texts that the stores would refuse or not write are put in by direct UPDATE or DELETE. The
 * schedule test is the only one that needs no database.
 */
#include "StoreFixture.h"

#include "store/ChamberStore.h"
#include "store/ChecklistCatalogue.h"
#include "store/MaintenanceCopy.h"
#include "store/MaintenanceSchedule.h"
#include "store/MaintenanceStore.h"
#include "store/MaintenanceWriteStore.h"
#include "store/PlantCreation.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace k4;
using namespace k4::store;

namespace {

// The eight tables that a new maintenance writes and the rows it has in each.
const std::pair<const char*, int> kNewRows[] = {
    {"tblwrt", 1},        {"tblwrt_sonst", 1}, {"tblwrt_probe", 1},         {"tblwrt_bio", 4},
    {"tblwrt_weitgb", 3}, {"tblwrt_vk", 12},   {"tblwrt_anl_betreiber", 1}, {"tblwrt_firmen", 1}};

// Gives each test its own database and one plant. The helpers create a maintenance with known
// flags and read its rows back.
class MaintenanceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        db::Transaction transaction(*admin);
        anlId = PlantCreation::create(transaction);
        transaction.commit();
    }

    // Returns the key of the committed maintenance; plant 0 stands for the fixture's own plant. If
    // the store throws, the commit is not reached and the transaction ends without keeping
    // anything, which the tests for failing inserts rely on.
    int create(const QString& date, int plant = 0) {
        NewMaintenance maintenance;
        maintenance.anlId = plant ? plant : anlId;
        // numbered() filters on this same -1, so the two have to be changed together.
        maintenance.kundenId = -1;
        maintenance.date = date;
        // Mixed flags make a shifted or swapped position visible: the four stages have to come
        // back as 1, 0, 1, 0. Only three chambers get a flag although twelve chamber rows are
        // written; the other nine are expected to be inactive.
        maintenance.stagesPresent = {true, false, true, false};
        maintenance.treatmentsPresent = {false, true, false};
        maintenance.chambersActive = {true, false, true};
        maintenance.stateId = 13;
        db::Transaction transaction(*admin);
        const int wrtId = MaintenanceStore::create(transaction, maintenance);
        transaction.commit();
        return wrtId;
    }
    int rowsOf(const char* table, int wrtId) {
        return valueOf(*admin,
                       QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"WrtID\" = ?")
                           .arg(QLatin1String(table)),
                       {wrtId})
            .toInt();
    }
    // Counts whole tables and not one WrtID, because a create that fails returns no key to look
    // for. The counts follow the order of kNewRows; a single maintenance alone would give
    // "1,1,1,4,3,12,1,1".
    QString allRowCounts() {
        QStringList counts;
        for (const auto& [table, rows] : kNewRows) {
            Q_UNUSED(rows);
            counts << valueOf(*admin,
                              QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table)));
        }
        return counts.join(QLatin1Char(','));
    }
    // Lists the rows as "number:flag" pairs, such as "1:1,2:0,3:1,4:0". LIST has no order of its
    // own, so the inner select sorts first. Filtering on plant and customer as well means that a
    // row written with a wrong key is missing from the text.
    QString numbered(const char* table, const char* number, const char* flag, int wrtId) {
        return valueOf(
            *admin,
            QStringLiteral("SELECT LIST(\"%2\" || ':' || \"%3\", ',') FROM (SELECT * FROM \"%1\" WHERE "
                           "\"WrtID\" = ? AND \"AnlID\" = ? AND \"KundenID\" = -1 ORDER BY \"%2\")")
                .arg(QLatin1String(table), QLatin1String(number), QLatin1String(flag)),
            {wrtId, anlId});
    }

    // Must stay declared before the connection: members are initialised in this order and
    // destroyed in reverse, so the connection is made from an existing database and goes before it
    // does.
    test::TestDatabase database;
    std::unique_ptr<db::Connection> admin = database.connectAdmin();
    int anlId = 0;
};

TEST_F(MaintenanceStoreTest, ANewMaintenanceHasExactlyItsRowsUnderTheKeyItsInsertReturned) {
    // A row with a higher key than the generator's next one: the new key is not "highest + 1".
    run(*admin, "INSERT INTO \"tblwrt\" (\"WrtID\", \"AnlID\") VALUES (900000, ?)", {anlId});
    const int wrtId = create("15.11.2009");
    // 900001 is what a key computed as the highest plus one would be after the row inserted above.
    EXPECT_NE(wrtId, 900001);
    for (const auto& [table, rows] : kNewRows)
        EXPECT_EQ(rowsOf(table, wrtId), rows) << table;
    // Concatenation with a NULL gives NULL in SQL, so this one comparison also proves that none of
    // the five columns is without a value. The date is stored as the text that was passed in.
    EXPECT_EQ(
        valueOf(*admin,
                "SELECT \"AnlID\" || '|' || \"KundenID\" || '|' || \"Wartungstermin\" || '|' || "
                "\"Wartungsbeauftragter\" || '|' || \"ManuellAngelegt\" FROM \"tblwrt\" WHERE \"WrtID\" = ?",
                {wrtId}),
        QStringLiteral("%1|-1|15.11.2009|- keine Angabe -|1").arg(anlId));
    // A new maintenance has no rating at all. That differs from 0, which the list shows as "ohne
    // Mängel".
    EXPECT_EQ(valueOf(*admin,
                      "SELECT COALESCE(\"Bewertung\", 'leer') FROM \"tblwrt_sonst\" WHERE \"WrtID\" = ?",
                      {wrtId}),
              "leer");
    EXPECT_EQ(numbered("tblwrt_bio", "BioNummer", "Vorhanden", wrtId), "1:1,2:0,3:1,4:0");
    EXPECT_EQ(numbered("tblwrt_weitgb", "WeitgbNummer", "Vorhanden", wrtId), "1:0,2:1,3:0");
    EXPECT_EQ(numbered("tblwrt_vk", "VKNummer", "IstAktiv", wrtId),
              "1:1,2:0,3:1,4:0,5:0,6:0,7:0,8:0,9:0,10:0,11:0,12:0");
    // The stateId passed by create() ends up in the firm row.
    EXPECT_EQ(
        valueOf(*admin, "SELECT \"DefBundeslaenderID\" FROM \"tblwrt_firmen\" WHERE \"WrtID\" = ?", {wrtId}),
        "13");
}

TEST_F(MaintenanceStoreTest, ADateThatIsNoDateOrAFailingInsertLeavesNothingWritten) {
    const QString before = allRowCounts();
    // In turn: a day the month does not have, an empty text, a date in year-first order and a
    // month 13.
    for (const char* date : {"31.02.2009", "", "2009-11-15", "15.13.2009"})
        EXPECT_THROW(create(QString::fromLatin1(date)), MaintenanceDateError) << date;
    EXPECT_EQ(allRowCounts(), before);

    // The refusal comes once at the maintenance's own row and once at another of the eight tables;
    // in both cases the counts must be the same as before.
    for (const char* table : {"tblwrt", "tblwrt_firmen"}) {
        SCOPED_TRACE(table);
        // The exception has to exist before the trigger can name it, and the trigger has to be
        // dropped before the exception it depends on. Both go at the end of each pass, because the
        // next one creates them again under the same names.
        run(*admin, "CREATE EXCEPTION \"E_TEST_REFUSED\" 'refused by the test'");
        run(*admin, QStringLiteral("CREATE TRIGGER \"T_TEST_REFUSE\" FOR \"%1\" BEFORE INSERT AS BEGIN "
                                   "EXCEPTION \"E_TEST_REFUSED\"; END")
                        .arg(QLatin1String(table)));
        EXPECT_THROW(create("15.11.2009"), db::DbError);
        EXPECT_EQ(allRowCounts(), before);
        run(*admin, "DROP TRIGGER \"T_TEST_REFUSE\"");
        run(*admin, "DROP EXCEPTION \"E_TEST_REFUSED\"");
    }
}

TEST_F(MaintenanceStoreTest, DeletingRemovesEveryRowOfTheMaintenanceAndNoOther) {
    const int kept = create("10.03.2009");
    const int wrtId = create("20.09.2009");
    // Creating a maintenance writes nothing to this ninth table, so each of the two gets one row
    // here, copied from its own chamber: chamber 1 for the one to be removed, chamber 2 for the
    // one that is kept. Without them the check for remaining rows would fail for this table.
    for (int n = 1; n <= 2; ++n)
        run(*admin,
            "INSERT INTO \"tblwrt_anl_vk_betreiber\" (\"WrtVKID\", \"WrtID\", \"VKNummer\") SELECT "
            "\"WrtVKID\", "
            "\"WrtID\", \"VKNummer\" FROM \"tblwrt_vk\" WHERE \"WrtID\" = ? AND \"VKNummer\" = ?",
            {n == 1 ? wrtId : kept, n});
    {
        db::Transaction transaction(*admin);
        MaintenanceStore::remove(transaction, wrtId);
        transaction.commit();
    }
    // The eight tables of kNewRows plus the one filled above. A table added to the store's list
    // fails here until this test gives it rows too.
    ASSERT_EQ(MaintenanceStore::tables().size(), 9u);
    for (const QString& table : MaintenanceStore::tables()) {
        // Both halves are needed: the first finds rows left behind, the second a delete that
        // reached beyond its own WrtID.
        EXPECT_EQ(rowsOf(table.toLatin1().constData(), wrtId), 0) << table.toStdString();
        EXPECT_GT(rowsOf(table.toLatin1().constData(), kept), 0) << table.toStdString();
    }
}

TEST_F(MaintenanceStoreTest, TheListShowsDateTechnicianAndRatingNewestFirst) {
    struct Row {
        const char* date;
        const char* technician;
        QVariant rating;
        const char* shown;
    };
    // The dates are deliberately not in creation order, so a list sorted by key would fail.
    // Ratings 0, 1 and 2 have a text; the unknown code 7 and a missing rating both show an empty
    // one.
    const Row rows[] = {{"10.03.2009", "Anna Ölmann", 0, "ohne Mängel"},
                        {"15.11.2008", "Bernd", 2, "schwere Mängel"},
                        {"20.09.2009", "Carla", 1, "leichte Mängel"},
                        {"01.02.2010", "Dieter", 7, ""},
                        {"05.05.2005", "Emil", QVariant(), ""}};
    // Keeps the keys in the order of the rows above, so ids[3] in the expected list is the
    // maintenance of 01.02.2010.
    std::vector<int> ids;
    for (const Row& row : rows) {
        const int wrtId = create(QString::fromLatin1(row.date));
        run(*admin, "UPDATE \"tblwrt\" SET \"Wartungsbeauftragter\" = ? WHERE \"WrtID\" = ?",
            {QString::fromUtf8(row.technician), wrtId});
        run(*admin, "UPDATE \"tblwrt_sonst\" SET \"Bewertung\" = ? WHERE \"WrtID\" = ?", {row.rating, wrtId});
        ids.push_back(wrtId);
    }
    // Without its tblwrt_sonst row a maintenance is not listed.
    const int unlisted = create("01.01.2011");
    run(*admin, "DELETE FROM \"tblwrt_sonst\" WHERE \"WrtID\" = ?", {unlisted});

    db::Transaction transaction(*admin);
    const std::vector<MaintenanceListEntry> list = MaintenanceStore::list(transaction, anlId);
    QStringList shown;
    for (const MaintenanceListEntry& entry : list)
        shown
            << QStringLiteral("%1/%2/%3/%4").arg(entry.date, entry.technician, entry.rating).arg(entry.wrtId);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("01.02.2010/Dieter//%1").arg(ids[3]),
                                  QStringLiteral("20.09.2009/Carla/leichte Mängel/%1").arg(ids[2]),
                                  QStringLiteral("10.03.2009/Anna Ölmann/ohne Mängel/%1").arg(ids[0]),
                                  QStringLiteral("15.11.2008/Bernd/schwere Mängel/%1").arg(ids[1]),
                                  QStringLiteral("05.05.2005/Emil//%1").arg(ids[4])}));
    // The five listed ones and the unlisted one: counting does not depend on the tblwrt_sonst row,
    // listing does.
    EXPECT_EQ(MaintenanceStore::count(transaction, anlId), 6);
    EXPECT_EQ(MaintenanceStore::rating(transaction, ids[1]), 2);
    // A rating column without a value and a missing tblwrt_sonst row give the same answer,
    // nullopt.
    EXPECT_EQ(MaintenanceStore::rating(transaction, ids[4]), std::nullopt);
    EXPECT_EQ(MaintenanceStore::rating(transaction, unlisted), std::nullopt);
}

// Plain calculation on dates, so it runs without the fixture and its database.
TEST(MaintenanceSchedule, NextMonthForEachFrequencyCode) {
    struct Case {
        const char* latest;
        int code;
        std::optional<MaintenanceMonth> next;
    };
    // The months added per code are 12 for 1, 6 for 2, 4 for 3, 3 for 4, 2 for 6 and 24 for 50.
    // Code 5 is expected to give 12 like code 1, while 0 and -1 give no month. Several cases land
    // exactly on December, where June plus 6 must stay 12/2009 and not become month 0 or the next
    // year. The month-end dates check that a day missing from the target month does not push the
    // result on: 31.12.2009 plus 3 is March 2010.
    const Case cases[] = {{"15.11.2009", 1, MaintenanceMonth{11, 2010}},
                          {"15.11.2009", 2, MaintenanceMonth{5, 2010}},
                          {"15.11.2009", 3, MaintenanceMonth{3, 2010}},
                          {"15.11.2009", 4, MaintenanceMonth{2, 2010}},
                          {"15.11.2009", 6, MaintenanceMonth{1, 2010}},
                          {"15.11.2009", 50, MaintenanceMonth{11, 2011}},
                          {"10.06.2009", 2, MaintenanceMonth{12, 2009}},
                          {"31.08.2009", 3, MaintenanceMonth{12, 2009}},
                          {"30.09.2009", 4, MaintenanceMonth{12, 2009}},
                          {"31.10.2009", 6, MaintenanceMonth{12, 2009}},
                          {"31.12.2009", 4, MaintenanceMonth{3, 2010}},
                          {"31.01.2009", 6, MaintenanceMonth{3, 2009}},
                          {"29.02.2008", 1, MaintenanceMonth{2, 2009}},
                          {"31.07.2009", 2, MaintenanceMonth{1, 2010}},
                          {"15.11.2009", 5, MaintenanceMonth{11, 2010}},
                          {"15.11.2009", 0, std::nullopt},
                          {"15.11.2009", -1, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(NextMaintenanceMonth(maintenanceDate(QString::fromLatin1(c.latest)), c.code), c.next)
            << c.latest << " code " << c.code;

    // The latest date stands in the middle, so neither the first nor the last entry would do. An
    // empty list has no latest date, but one unreadable text makes the whole call throw instead of
    // being skipped.
    EXPECT_EQ(LatestMaintenanceDate({"10.03.2009", "20.09.2009", "15.11.2008"}), QDate(2009, 9, 20));
    EXPECT_EQ(LatestMaintenanceDate({}), std::nullopt);
    EXPECT_THROW(LatestMaintenanceDate({"10.03.2009", "kein Datum"}), MaintenanceDateError);
}

TEST_F(MaintenanceStoreTest, TheSourceIsTheLatestDatedOtherMaintenance) {
    // Opens a transaction per call, so each lookup sees what the lines before it have committed.
    auto source = [&](int newWrtId) {
        db::Transaction transaction(*admin);
        return MaintenanceCopy::latestOther(transaction, anlId, newWrtId);
    };
    const int march = create("10.03.2009");
    const int september = create("20.09.2009");
    const int earlier = create("05.05.2005");
    const int today = create("17.12.2026");
    // The new maintenance is left out of its own search: at 17.12.2026 it is later than September
    // and would win otherwise.
    EXPECT_EQ(source(today), september);
    // A stored date later than today's wins as well; the same date goes to the first read.
    const int future = create("01.01.2030");
    const int sameDay = create("01.01.2030");
    EXPECT_EQ(source(today), future);
    // With the maintenance asked for left out, its twin of the same date is next. Both checks
    // expect the rows to be read in the order they were created.
    EXPECT_EQ(source(future), sameDay);
    Q_UNUSED(march);
    Q_UNUSED(earlier);

    // The first other maintenance read is taken whatever its date; read after the new one, a
    // maintenance must be dated after 01.01.1960.
    const int first = create("01.01.1950");
    // Leaves a single row in tblwrt, so that the next create makes exactly one pair whose reading
    // order is known.
    run(*admin, "DELETE FROM \"tblwrt\" WHERE \"WrtID\" <> ?", {first});
    const int later = create("01.01.1955");
    // The same pair seen from both ends. For the first, the other one is read after it and 1955 is
    // not after 1960, so there is no source. For the later one, the other is read first and is
    // taken although it is dated 1950.
    EXPECT_EQ(source(first), std::nullopt);
    EXPECT_EQ(source(later), first);

    run(*admin, "UPDATE \"tblwrt\" SET \"Wartungstermin\" = 'kaputt' WHERE \"WrtID\" = ?", {first});
    EXPECT_THROW(source(later), MaintenanceDateError);
    // Calls again to look at the message. The error also has to be catchable as
    // MaintenanceCopyError, otherwise it would leave the test body and fail the test.
    try {
        source(later);
    } catch (const MaintenanceCopyError& error) {
        EXPECT_TRUE(
            error.message().contains("\"kaputt\" einer Wartung dieser Anlage ist kein gültiges Datum"))
            << error.what();
    }
}

TEST_F(MaintenanceStoreTest, DatesAreOrderedInTheProgramWithTextsThatAreNoDateLast) {
    const int older = create("15.11.2009");
    const int imported = create("01.01.2011");
    const int unreadable = create("01.01.2000");
    const int newest = create("05.03.2012");
    // These texts go in by UPDATE, past the date check in create(): one without leading zeros, one
    // that is no date at all.
    run(*admin, "UPDATE \"tblwrt\" SET \"Wartungstermin\" = '1.7.2011' WHERE \"WrtID\" = ?", {imported});
    run(*admin, "UPDATE \"tblwrt\" SET \"Wartungstermin\" = 'bald' WHERE \"WrtID\" = ?", {unreadable});
    db::Transaction transaction(*admin);
    std::vector<int> listed;
    QStringList dates;
    for (const MaintenanceListEntry& entry : MaintenanceStore::list(transaction, anlId)) {
        listed.push_back(entry.wrtId);
        dates << entry.date;
    }
    // Sorting the stored texts would give another order: descending, "bald" comes first and
    // "05.03.2012" last. Only parsed dates put 2012 first.
    EXPECT_EQ(listed, std::vector<int>({newest, imported, older, unreadable}));
    // Parsing serves the order alone; the text is returned as stored, so "1.7.2011" does not gain
    // zeros.
    EXPECT_EQ(dates, QStringList({"05.03.2012", "1.7.2011", "15.11.2009", "bald"}));

    const PlantRecord plant = PlantStore::load(transaction, anlId);
    ASSERT_TRUE(plant.latestOperator.has_value());
    // The plant's latest operator has to follow the same order as the list, with the unreadable
    // date not taken for the newest.
    EXPECT_EQ(plant.latestOperator->value("WrtID").toInt(), newest);

    const std::vector<RowValues> chambers = ChamberStore::loadChambers(transaction, anlId);
    ASSERT_FALSE(chambers.empty());
    const int anlVkId = chambers.front().value("AnlVKID").toInt();
    // Inserted out of order, with an unreadable text first and an empty one in between. The
    // amounts play no part in what is checked.
    for (const char* planned : {"bald", "01.02.2010", "1.7.2011", "", "15.3.2010"})
        ChamberStore::insertRemoval(transaction, anlVkId, QString::fromLatin1(planned), {1, 2, 3, 4}, 10);
    QStringList removals;
    // Read in the transaction that inserted them, which sees its own rows without a commit.
    for (const RowValues& removal : ChamberStore::loadRemovals(transaction, anlVkId))
        removals << removal.value("SollTermin").toString();
    EXPECT_EQ(removals, QStringList({"1.7.2011", "15.3.2010", "01.02.2010", "bald", ""}));
}

namespace {

// Unquoted names would be folded to upper case by the server and miss these lower-case tables.
QString quoted(const QString& name) {
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Tables with a single row per maintenance have no number column and are addressed by WrtID alone;
// the others need the row number as well. The placeholders here must match rowParams() in count
// and order.
QString rowCondition(const CopiedTable& table) {
    return QStringLiteral(" WHERE \"WrtID\" = ?") +
           (table.numberColumn.isEmpty() ? QString()
                                         : QStringLiteral(" AND %1 = ?").arg(quoted(table.numberColumn)));
}

// The values for rowCondition(), in its order. Row 2 of maintenance 7 gives 7 and 2 in a numbered
// table, but just 7 in a table with one row.
db::Params rowParams(const CopiedTable& table, int wrtId, int number) {
    db::Params params{wrtId};
    if (!table.numberColumn.isEmpty())
        params.add(number);
    return params;
}

// The copied columns of one row as "column=value" texts, "<NULL>" for no value.
QStringList copiedValues(db::Connection& admin, const CopiedTable& table, int wrtId, int number) {
    QStringList selected;
    for (const QString& column : table.columns)
        selected << quoted(column);
    db::Transaction transaction(admin);
    const db::Dataset row = db::select(
        transaction,
        QStringLiteral("SELECT %1 FROM %2").arg(selected.join(QLatin1Char(',')), quoted(table.name)) +
            rowCondition(table),
        rowParams(table, wrtId, number));
    QStringList values;
    // The select list was built from table.columns, so an index means the same column in both. The
    // row has to exist, since row 0 is read without a check. The column name in each text lets a
    // failed comparison show which column differs.
    for (int column = 0; column < row.columnCount(); ++column)
        values << table.columns[column] + QLatin1Char('=') +
                      (row.field(0, column).isNull() ? QStringLiteral("<NULL>")
                                                     : row.field(0, column).asString());
    return values;
}

// Gives every copied column of one row a value of its own that fits its type.
void fillCopiedColumns(db::Connection& admin, const CopiedTable& table, int wrtId, int number) {
    QStringList selected;
    QStringList assignments;
    for (const QString& column : table.columns) {
        selected << quoted(column);
        assignments << quoted(column) + QStringLiteral(" = ?");
    }
    db::Transaction transaction(admin);
    // The row is read only to learn the kind of each column, which decides what value it can take.
    const db::Dataset row = db::select(
        transaction,
        QStringLiteral("SELECT %1 FROM %2").arg(selected.join(QLatin1Char(',')), quoted(table.name)) +
            rowCondition(table),
        rowParams(table, wrtId, number));
    db::Params params;
    for (int column = 0; column < row.columnCount(); ++column) {
        switch (row.columns()[static_cast<std::size_t>(column)].kind) {
        case db::ColumnKind::Decimal:
            // Column 3 of row 2 gets 5.5; the half shows whether decimals are carried over.
            params.add(column + number + 0.5);
            break;
        case db::ColumnKind::Integer:
            // Stays within 1 to 5 and so differs from a flag of 0. Column 3 of row 2 gives 1 + 23
            // % 5 = 4. Neighbouring columns and neighbouring rows get different numbers, so a
            // shift by one is noticed.
            params.add(1 + (column * 7 + number) % 5);
            break;
        default:
            params.add(QStringLiteral("Wert %1/%2 Ä").arg(column).arg(number));
        }
    }
    // The key values go last because the WHERE clause follows the SET list in the statement.
    const db::Params keys = rowParams(table, wrtId, number);
    for (const QVariant& key : keys.positional())
        params.add(key);
    db::exec(transaction,
             QStringLiteral("UPDATE %1 SET %2").arg(quoted(table.name), assignments.join(QLatin1Char(','))) +
                 rowCondition(table),
             params);
    transaction.commit();
}

} // namespace

TEST_F(MaintenanceStoreTest, ACopyCarriesEveryChecklistColumnAndTheFurtherColumnsOnly) {
    const std::vector<CopiedTable> tables = MaintenanceCopy::tables();
    int catalogueColumns = 0;
    for (const QString& name : ChecklistCatalogue::tableNames()) {
        // The assertion after the search must stop the test, as the loop below dereferences the
        // iterator.
        const auto table = std::find_if(tables.begin(), tables.end(),
                                        [&](const CopiedTable& copied) { return copied.name == name; });
        ASSERT_NE(table, tables.end()) << name.toStdString();
        for (const QString& column : ChecklistCatalogue::columnNames(name)) {
            EXPECT_TRUE(table->columns.contains(column)) << column.toStdString();
            ++catalogueColumns;
        }
    }
    // Pins the total, so that columns dropping out of the catalogue cannot quietly make the check
    // above smaller.
    EXPECT_EQ(catalogueColumns, 510);

    const int source = create("20.09.2009");
    const int target = create("17.12.2026");
    // Only the source is filled. The target keeps the values create() gave it, so equality
    // afterwards has to come from the copy.
    for (const CopiedTable& table : tables) {
        for (int number = 1; number <= table.rows; ++number)
            fillCopiedColumns(*admin, table, source, number);
    }
    // An empty numeric value arrives as no value.
    run(*admin, "UPDATE \"tblwrt_probe\" SET \"P_CSB\" = NULL WHERE \"WrtID\" = ?", {source});
    // The target needs a value here first; otherwise a copy that skips NULLs would look the same
    // as one that carries them over.
    run(*admin, "UPDATE \"tblwrt_probe\" SET \"P_CSB\" = 9 WHERE \"WrtID\" = ?", {target});
    // What stays with the new maintenance.
    run(*admin, "UPDATE \"tblwrt_sonst\" SET \"Bewertung\" = 2 WHERE \"WrtID\" = ?", {source});
    run(*admin, "UPDATE \"tblwrt_vk\" SET \"SchlammWasser\" = 3.5 WHERE \"WrtID\" = ?", {source});
    run(*admin,
        "UPDATE \"tblwrt_firmen\" SET \"DefBundeslaenderID\" = 5, \"Firma1\" = 'Quelle' WHERE \"WrtID\" = ?",
        {source});
    run(*admin, "UPDATE \"tblwrt_anl_betreiber\" SET \"Firma\" = 'Quelle' WHERE \"WrtID\" = ?", {source});
    {
        db::Transaction transaction(*admin);
        MaintenanceCopy::copy(transaction, source, target);
        transaction.commit();
    }
    for (const CopiedTable& table : tables) {
        for (int number = 1; number <= table.rows; ++number)
            EXPECT_EQ(copiedValues(*admin, table, target, number),
                      copiedValues(*admin, table, source, number))
                << table.name.toStdString() << " " << number;
    }
    EXPECT_EQ(valueOf(*admin, "SELECT \"P_CSB\" FROM \"tblwrt_probe\" WHERE \"WrtID\" = ?", {target}), "");
    // The target keeps its date and its state 13, not the source's 5, and has neither a rating nor
    // the firm names. COALESCE is needed because a single NULL would blank the whole text.
    EXPECT_EQ(
        valueOf(*admin,
                "SELECT \"Wartungstermin\" || '|' || \"ManuellAngelegt\" || '|' || COALESCE(s.\"Bewertung\", "
                "'leer') || '|' || f.\"DefBundeslaenderID\" || '|' || COALESCE(f.\"Firma1\", 'leer') || '|' "
                "|| COALESCE(b.\"Firma\", 'leer') FROM \"tblwrt\" w JOIN \"tblwrt_sonst\" s ON s.\"WrtID\" = "
                "w.\"WrtID\" JOIN \"tblwrt_firmen\" f ON f.\"WrtID\" = w.\"WrtID\" JOIN "
                "\"tblwrt_anl_betreiber\" b ON b.\"WrtID\" = w.\"WrtID\" WHERE w.\"WrtID\" = ?",
                {target}),
        "17.12.2026|1|leer|13|leer|leer");
    // COUNT of a column skips NULLs, so 0 means that none of the target's twelve chamber rows
    // received the source's 3.5.
    EXPECT_EQ(
        valueOf(*admin, "SELECT COUNT(\"SchlammWasser\") FROM \"tblwrt_vk\" WHERE \"WrtID\" = ?", {target}),
        "0");
}

TEST_F(MaintenanceStoreTest, ASourceWithoutItsSingleRowsLeavesTheirColumnsWithoutValues) {
    const int source = create("20.09.2009");
    const int target = create("17.12.2026");
    // Two kinds of missing source rows with different results: the single row empties the target's
    // copied columns, the chamber rows leave the target's alone.
    run(*admin, "DELETE FROM \"tblwrt_sonst\" WHERE \"WrtID\" = ?", {source});
    run(*admin, "DELETE FROM \"tblwrt_vk\" WHERE \"WrtID\" = ?", {source});
    // One copied column stands for the table. It is set to 1 in the target so that its being
    // emptied can be seen.
    const QString column = quoted(ChecklistCatalogue::columnNames(u"tblwrt_sonst").first());
    run(*admin, QStringLiteral("UPDATE \"tblwrt_sonst\" SET %1 = 1 WHERE \"WrtID\" = ?").arg(column),
        {target});
    {
        db::Transaction transaction(*admin);
        MaintenanceCopy::copy(transaction, source, target);
        transaction.commit();
    }
    // The -1 can only come from COALESCE, so the column has lost its 1 and holds NULL.
    EXPECT_EQ(
        valueOf(
            *admin,
            QStringLiteral("SELECT COALESCE(%1, -1) FROM \"tblwrt_sonst\" WHERE \"WrtID\" = ?").arg(column),
            {target}),
        "-1");
    // Without chamber rows in the source the target's chambers stay as they were created.
    EXPECT_EQ(numbered("tblwrt_vk", "VKNummer", "IstAktiv", target),
              "1:1,2:0,3:1,4:0,5:0,6:0,7:0,8:0,9:0,10:0,11:0,12:0");
}

} // namespace

// The writer's rows: addressed by their key, only the columns given, every
// value a parameter; a maintenance that is gone is an error, not a silent save.
TEST_F(MaintenanceStoreTest, TheWriterUpdatesOnlyTheGivenColumnsOfTheRowByItsKey) {
    const int wrtId = create("15.11.2009");
    // A second maintenance that no update names; it shows whether a statement reaches beyond its
    // key.
    const int other = create("16.11.2009");
    db::Transaction transaction(*admin);
    MaintenanceWriteStore writer(transaction);
    // The quotes and the comment marker would break a statement that had the text pasted in. The
    // second value is not in the column list passed below, so it is not meant to be written.
    const RowValues header = {{QStringLiteral("Wartungsbeauftragter"), QStringLiteral("O'Neill \"; --")},
                              {QStringLiteral("BehobeneMaengel"), QVariant()}};
    writer.updateMaintenance(wrtId, columnNames({"Wartungsbeauftragter"}), header);
    // The header update reports an unknown key from the call itself, not at send(), and does not
    // appear in the queue count below.
    EXPECT_THROW(writer.updateMaintenance(987654, columnNames({"Wartungsbeauftragter"}), header),
                 MaintenanceGoneError);

    const ChecklistFamilyRecord& bio = ChecklistCatalogue::family(ChecklistFamily::Bio);
    RowValues stage;
    for (const QString& column : MaintenanceWriteStore::checklistColumns(bio))
        stage.insert(column, qint64(1));
    // A call without values is refused at once and queues nothing, so it is not part of the three
    // counted below.
    EXPECT_THROW(writer.updateChecklist(bio, 1, RowValues{}), db::UsageError);
    // Stage rows are addressed by their own key WrtBioID, not by stage number, so the number is
    // translated here first.
    const auto stageKey = [&](int number) {
        return valueOf(*admin,
                       "SELECT \"WrtBioID\" FROM \"tblwrt_bio\" WHERE \"WrtID\" = ? AND \"BioNummer\" = ?",
                       {wrtId, number})
            .toLongLong();
    };
    // Replaces the 1 from the loop, if there is one, by a number given as text; the column stores
    // it with four decimals as 1234.6000.
    stage.insert(QStringLiteral("B_Beschickung_ZS"), QStringLiteral("1234.6"));
    writer.updateChecklist(bio, stageKey(2), stage);
    // The statement of the second stage runs again for the fourth.
    writer.updateChecklist(bio, stageKey(4), stage);
    // An unknown key outside tblwrt is no error: the update is queued, matches no row, and send()
    // goes through.
    writer.updateRow(QStringLiteral("tblwrt_vk"), 987654, columnNames({"Selbstentsorger"}),
                     {{QStringLiteral("Selbstentsorger"), qint64(1)}});
    // Two stages and the chamber row.
    EXPECT_EQ(writer.queuedCount(), 3);
    writer.send();
    EXPECT_EQ(writer.queuedCount(), 0);
    transaction.commit();

    EXPECT_EQ(valueOf(*admin, "SELECT \"Wartungsbeauftragter\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", {wrtId}),
              "O'Neill \"; --");
    EXPECT_EQ(valueOf(*admin, "SELECT \"Wartungsbeauftragter\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", {other}),
              "- keine Angabe -");
    // Four groups per maintenance, sorted by key and then by stage. Only stages 2 and 4 of the
    // first one show 1 and 1234.6000; the remaining six must still be as created.
    EXPECT_EQ(
        valueOf(*admin,
                "SELECT LIST(\"BioNummer\" || ':' || \"B_Lueftung_nE\" || ':' || "
                "COALESCE(\"B_Beschickung_ZS\", 0) || ':' || \"B_SchlammRueckfRL_nE\", ',') FROM "
                "(SELECT * FROM \"tblwrt_bio\" WHERE \"WrtID\" IN (?, ?) ORDER BY \"WrtID\", \"BioNummer\")",
                {wrtId, other}),
        "1:0:0.0000:0,2:1:1234.6000:0,3:0:0.0000:0,4:1:1234.6000:0,1:0:0.0000:0,2:0:0.0000:0,3:0:0.0000:0,"
        "4:0:0.0000:0");
}

namespace {

// Values of every kind the window hands the writer, for columns of every kind
// the eight tables have: NULL, empty text, quotes, a decimal rounded by its
// column, a number for a text column, a whole number for a decimal column.
struct QueuedRow {
    // The pairs form an ordered list because the test builds placeholders and parameters from them
    // in step.
    const char* table;
    std::vector<std::pair<const char*, QVariant>> values;
};
const std::vector<QueuedRow>& queuedRows() {
    // Built once, on the first call. Both the updates and the later comparison walk this same
    // list.
    static const std::vector<QueuedRow> rows = {
        {"tblwrt_firmen",
         {{"Firma1", QStringLiteral("O'Neill \"; --")},
          {"Firma2", QString(QLatin1String(""))},
          {"Strasse", QVariant()},
          {"PLZ", 12345.5},
          {"Ort", QString::fromUtf8("Müllheim")},
          {"DefBundeslaenderID", qint64(7)},
          {"ZertFachunt", qint64(1)}}},
        {"tblwrt_probe",
         {{"P_CSB", QStringLiteral("12.345678")},
          {"P_BSB5", 3.14159},
          {"B_pHWert", QVariant()},
          {"P_NH4N", qint64(2)},
          {"P_Analyse", qint64(1)}}},
        {"tblwrt_sonst", {{"Bewertung", qint64(2)}}},
    };
    return rows;
}

// One row as a single text with column names, for comparing two maintenances. WrtID is left out
// because it differs between them by nature. The row must exist, as row 0 is read without a check.
QString tableDump(db::Connection& admin, const char* table, int wrtId) {
    db::Transaction transaction(admin, db::TransactionOptions::forReading());
    const db::Dataset rows = db::select(
        transaction, QStringLiteral("SELECT * FROM \"%1\" WHERE \"WrtID\" = ?").arg(QLatin1String(table)),
        {wrtId});
    transaction.commit();
    QStringList fields;
    for (int column = 0; column < rows.columnCount(); ++column)
        if (rows.columns()[column].name != QLatin1String("WrtID"))
            fields << rows.columns()[column].name + "=" +
                          (rows.field(0, column).isNull() ? QStringLiteral("<NULL>")
                                                          : rows.field(0, column).asString());
    return fields.join(QLatin1Char('|'));
}

} // namespace

// The queued updates go to the server in blocks and store exactly what each
// statement alone stores.
TEST_F(MaintenanceStoreTest, QueuedUpdatesStoreWhatTheStatementsAloneStore) {
    // Two maintenances created alike, so that after the updates only the way of writing could make
    // them differ.
    const int queued = create("15.11.2009");
    const int alone = create("15.11.2009");
    db::Transaction transaction(*admin);
    MaintenanceWriteStore writer(transaction);
    for (const QueuedRow& row : queuedRows()) {
        QStringList columns;
        RowValues values;
        QStringList assignments;
        db::Params params;
        for (const auto& [column, value] : row.values) {
            // Each value is prepared twice: by column name for the writer, and by position for the
            // statement that runs alone.
            columns << QString::fromLatin1(column);
            values.insert(QString::fromLatin1(column), value);
            assignments << QStringLiteral("\"%1\" = ?").arg(QLatin1String(column));
            params.add(value);
        }
        writer.updateRow(QString::fromLatin1(row.table), queued, columns, values);
        // The key belongs to the last placeholder, so it is added after the column values.
        params.add(alone);
        db::exec(transaction,
                 QStringLiteral("UPDATE \"%1\" SET %2 WHERE \"WrtID\" = ?")
                     .arg(QLatin1String(row.table), assignments.join(QStringLiteral(", "))),
                 params);
    }
    // The queue has to be sent before the commit, as its updates belong to this transaction.
    writer.send();
    transaction.commit();
    for (const QueuedRow& row : queuedRows())
        EXPECT_EQ(tableDump(*admin, row.table, queued), tableDump(*admin, row.table, alone)) << row.table;
    // Equal dumps could also be equally wrong, so this checks concrete values. The two slashes in
    // a row enclose Firma2, which must stay an empty text: as NULL it would blank the whole
    // result. The number 12345.5 arrives unrounded in its text column.
    EXPECT_EQ(valueOf(*admin,
                      "SELECT \"Firma1\" || '/' || \"Firma2\" || '/' || \"PLZ\" || '/' || "
                      "COALESCE(\"Strasse\", '<NULL>') FROM \"tblwrt_firmen\" WHERE \"WrtID\" = ?",
                      {queued}),
              QString::fromUtf8("O'Neill \"; --//12345.5/<NULL>"));
}

// A statement that fails among queued ones fails the send with its own error,
// as when it runs alone, and the caller's rollback leaves every row as it was.
TEST_F(MaintenanceStoreTest, AFailingQueuedUpdateThrowsItsOwnErrorAndNothingStays) {
    const int wrtId = create("15.11.2009");
    const QString before =
        tableDump(*admin, "tblwrt_firmen", wrtId) + tableDump(*admin, "tblwrt_sonst", wrtId);
    const QStringList rating = columnNames({"Bewertung"});
    const QStringList firm = columnNames({"Firma1"});
    // 0 means that no error was caught; the assertion below then stops the test before a
    // meaningless comparison.
    long aloneCode = 0;
    {
        db::Transaction transaction(*admin);
        try {
            // 2 to the power of 40 is 1099511627776, far above the 2147483647 a 32-bit integer can
            // hold. The failed statement's transaction ends with this block, before the queued run
            // starts.
            db::exec(transaction, "UPDATE \"tblwrt_sonst\" SET \"Bewertung\" = ? WHERE \"WrtID\" = ?",
                     {qint64(1) << 40, wrtId});
        } catch (const db::DbError& error) {
            aloneCode = error.engineCode();
        }
    }
    ASSERT_NE(aloneCode, 0);

    db::Transaction transaction(*admin);
    MaintenanceWriteStore writer(transaction);
    // The failing update is placed between two valid ones, so the error has to be matched to the
    // right statement in the middle of the queue.
    writer.updateRow(QStringLiteral("tblwrt_firmen"), wrtId, firm, {{QStringLiteral("Firma1"), "Vorher"}});
    writer.updateRow(QStringLiteral("tblwrt_sonst"), wrtId, rating,
                     {{QStringLiteral("Bewertung"), qint64(1) << 40}});
    writer.updateRow(QStringLiteral("tblwrt_firmen"), wrtId, firm, {{QStringLiteral("Firma1"), "Nachher"}});
    try {
        writer.send();
        FAIL() << "the send did not fail";
    } catch (const db::DbError& error) {
        EXPECT_EQ(error.engineCode(), aloneCode);
        // The code alone would not show which of the three statements failed; the error has to
        // carry the text of that one.
        EXPECT_TRUE(error.statement().startsWith("UPDATE \"tblwrt_sonst\""))
            << error.statement().toStdString();
    }
    // The first update may already have been carried out when the second fails, so only the
    // rollback restores the firm row. The dump below then reads in a transaction of its own.
    transaction.rollback();
    EXPECT_EQ(tableDump(*admin, "tblwrt_firmen", wrtId) + tableDump(*admin, "tblwrt_sonst", wrtId), before);
}
