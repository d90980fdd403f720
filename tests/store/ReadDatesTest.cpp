/*
 * Checks that "tblwrt_datum", a table repeating selected values of each maintenance, stays equal
 * to the rows it is drawn from. One query, kStrayRows, counts every deviation, so each test
 * changes something and expects that count to be 0 again. The first test relies on the database's
 * triggers through a chain of updates, deletions and insertions. The second spoils the table on
 * purpose and restores it with the statements of ReadDateFillStatements.
 */
#include "store/ReadDates.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace k4;
using k4::test::TestDatabase;

namespace {

// Rows of "tblwrt_datum" whose carried values differ from those of their
// maintenance's rows, and readable maintenances without a dated row.
const char* const kStrayRows =
    "SELECT COUNT(*) FROM \"tblwrt\" w LEFT JOIN \"tblwrt_datum\" d ON d.\"WrtID\" = w.\"WrtID\" "
    "LEFT JOIN \"tblwrt_probe\" p ON p.\"WrtID\" = w.\"WrtID\" LEFT JOIN \"tblwrt_sonst\" s ON s.\"WrtID\" = "
    "w.\"WrtID\" LEFT JOIN \"tblwrt_anl_betreiber\" o ON o.\"WrtID\" = w.\"WrtID\" "
    "WHERE (d.\"WrtID\" IS NULL AND \"DatumAusText\"(w.\"Wartungstermin\") IS NOT NULL) OR "
    "(d.\"WrtID\" IS NOT NULL AND (d.\"Wartungstermin\" IS DISTINCT FROM w.\"Wartungstermin\" OR "
    "d.\"AnlID\" IS DISTINCT FROM w.\"AnlID\" OR d.\"P_CSB\" IS DISTINCT FROM p.\"P_CSB\" OR "
    "d.\"P_BSB5\" IS DISTINCT FROM p.\"P_BSB5\" OR d.\"Bewertung\" IS DISTINCT FROM s.\"Bewertung\" OR "
    "d.\"Betreiber\" IS DISTINCT FROM o.\"Nachname\" OR "
    "d.\"MitBetreiber\" IS DISTINCT FROM IIF(o.\"WrtID\" IS NULL, NULL, 1)))";

// Works on the demo data, because the comparison needs maintenances with samples, ratings and
// operators to start from.
class ReadDatesTest : public ::testing::Test {
protected:
    TestDatabase database{TestDatabase::Content::Demo};
    std::unique_ptr<db::Connection> admin = database.connectAdmin();

    // Commits each statement by itself, so the following check sees what its triggers have
    // written.
    void exec(const QString& sql, const db::Params& params = {}) {
        db::Transaction transaction(*admin);
        db::exec(transaction, sql, params);
        transaction.commit();
    }
    QString stray() { return test::valueOf(*admin, kStrayRows); }
};

} // namespace

// Whatever is written in whichever order, a maintenance's dated row carries
// its date text, its sample's COD and BOD5, its rating and its operator's
// name as they are stored, and whether it has an operator row.
TEST_F(ReadDatesTest, TheDatedRowCarriesTheValuesOfItsMaintenanceThroughEveryWrite) {
    // The demo data must be consistent at the start; otherwise a later deviation could not be put
    // down to the write just made.
    ASSERT_EQ(stray(), "0");
    const int maintenance = test::valueOf(*admin, "SELECT MIN(\"WrtID\") FROM \"tblwrt\"").toInt();
    const int plant =
        test::valueOf(*admin, "SELECT \"AnlID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", {maintenance}).toInt();
    struct Write {
        const char* what;
        const char* sql;
    };
    // The order matters, as each step starts from what the one before left: the sample has to be
    // deleted before it can be inserted again, and likewise the rating and the operator. Each
    // statement takes the maintenance's key as its only parameter.
    const Write writes[] = {
        {"new values",
         "UPDATE \"tblwrt_probe\" SET \"P_CSB\" = 187.5, \"P_BSB5\" = NULL WHERE \"WrtID\" = ?"},
        {"unchanged values saved again",
         "UPDATE \"tblwrt_probe\" SET \"P_CSB\" = \"P_CSB\", \"P_Nges\" = 3 WHERE \"WrtID\" = ?"},
        {"rating", "UPDATE \"tblwrt_sonst\" SET \"Bewertung\" = 2 WHERE \"WrtID\" = ?"},
        {"sample deleted", "DELETE FROM \"tblwrt_probe\" WHERE \"WrtID\" = ?"},
        {"rating deleted", "DELETE FROM \"tblwrt_sonst\" WHERE \"WrtID\" = ?"},
        {"sample written again",
         "INSERT INTO \"tblwrt_probe\" (\"WrtID\", \"P_CSB\", \"P_BSB5\") VALUES (?, 99, 12)"},
        {"date no date", "UPDATE \"tblwrt\" SET \"Wartungstermin\" = '31.02.2023' WHERE \"WrtID\" = ?"},
        {"date readable again", "UPDATE \"tblwrt\" SET \"Wartungstermin\" = '1.7.2011' WHERE \"WrtID\" = ?"},
        {"rating written again", "INSERT INTO \"tblwrt_sonst\" (\"WrtID\", \"Bewertung\") VALUES (?, 1)"},
        {"operator renamed", "UPDATE \"tblwrt_anl_betreiber\" SET \"Nachname\" = 'Grün' WHERE \"WrtID\" = ?"},
        {"operator without name",
         "UPDATE \"tblwrt_anl_betreiber\" SET \"Nachname\" = NULL WHERE \"WrtID\" = ?"},
        {"operator deleted", "DELETE FROM \"tblwrt_anl_betreiber\" WHERE \"WrtID\" = ?"},
        {"operator written again",
         "INSERT INTO \"tblwrt_anl_betreiber\" (\"WrtID\", \"Nachname\") VALUES (?, 'Berger')"},
    };
    for (const Write& write : writes) {
        // Read as UTF-8 because one of the names contains an umlaut.
        exec(QString::fromUtf8(write.sql), {maintenance});
        // For the unreadable date 31.02.2023 the query accepts two outcomes: no dated row at all,
        // or one that carries the same text.
        EXPECT_EQ(stray(), "0") << write.what;
    }
    // The query only compares the two sides, so one value is also checked absolutely: 99 comes
    // from the sample that was inserted again, after 187.5 was deleted.
    EXPECT_EQ(
        test::valueOf(*admin, "SELECT \"P_CSB\" FROM \"tblwrt_datum\" WHERE \"WrtID\" = ?", {maintenance})
            .toDouble(),
        99.0);

    // A new maintenance: its own row first, then its sample and rating.
    const int added = maintenance + 100000;
    exec("INSERT INTO \"tblwrt\" (\"WrtID\", \"AnlID\", \"Wartungstermin\") VALUES (?, ?, '02.03.2024')",
         {added, plant});
    exec("INSERT INTO \"tblwrt_sonst\" (\"WrtID\", \"Bewertung\") VALUES (?, 0)", {added});
    exec("INSERT INTO \"tblwrt_probe\" (\"WrtID\", \"P_CSB\") VALUES (?, 42)", {added});
    // An operator without a name: Betreiber stays null, yet MitBetreiber must be 1, which is how
    // the two cases are told apart.
    exec("INSERT INTO \"tblwrt_anl_betreiber\" (\"WrtID\") VALUES (?)", {added});
    EXPECT_EQ(stray(), "0");
    exec("DELETE FROM \"tblwrt\" WHERE \"WrtID\" = ?", {added});
    // Asked directly, because kStrayRows starts from "tblwrt" and would not notice a dated row
    // whose maintenance is gone.
    EXPECT_EQ(test::valueOf(*admin, "SELECT COUNT(*) FROM \"tblwrt_datum\" WHERE \"WrtID\" = ?", {added}),
              "0");
    EXPECT_EQ(stray(), "0");
}

// The update tool and the search refill the rows from what is stored; the
// result is what the triggers keep.
TEST_F(ReadDatesTest, RefillingGivesTheRowsTheTriggersKeep) {
    // Spoils every row without touching the source tables, so the triggers on those have no
    // occasion to repair it.
    exec("UPDATE \"tblwrt_datum\" SET \"P_CSB\" = -1, \"Bewertung\" = NULL, \"Wartungstermin\" = NULL, "
         "\"MitBetreiber\" = NULL");
    ASSERT_NE(stray(), "0");
    {
        db::Transaction transaction(*admin);
        // The statements run in the order of the list and within one transaction, so others see
        // either the old rows or the refilled ones.
        for (const QString& fill : store::ReadDateFillStatements())
            db::exec(transaction, fill);
        transaction.commit();
    }
    EXPECT_EQ(stray(), "0");
    // With no maintenances at all the count of deviations would be 0 too, so the table must hold
    // rows.
    EXPECT_NE(test::valueOf(*admin, "SELECT COUNT(*) FROM \"tblwrt_datum\""), "0");
}
