#include "platform/db/StatementCache.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace k4::db;
using k4::test::TestDatabase;

class StatementCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_database = new TestDatabase;
        const auto admin = s_database->connectAdmin();
        ASSERT_TRUE(admin->execute("CREATE TABLE \"kept\" (\"ID\" INTEGER, \"Name\" VARCHAR(20))"));
        ASSERT_TRUE(admin->execute("GRANT ALL ON \"kept\" TO USER APPLICATION"));
        ASSERT_TRUE(admin->execute("INSERT INTO \"kept\" VALUES (1, 'eins')"));
    }
    static void TearDownTestSuite() {
        delete s_database;
        s_database = nullptr;
    }

    void SetUp() override { connection.connect(s_database->applicationParams()); }

    // The names of the rows with an id up to `upTo`, through the connection's cache.
    QStringList namesUpTo(Transaction& transaction, int upTo) {
        const Dataset rows = selectPrepared(transaction, kNames, {upTo});
        QStringList names;
        for (int row = 0; row < rows.rowCount(); ++row)
            names << rows.field(row, "Name").asString();
        return names;
    }

    static inline const QString kNames =
        QStringLiteral("SELECT \"Name\" FROM \"kept\" WHERE \"ID\" <= ? ORDER BY \"ID\"");
    static TestDatabase* s_database;
    Connection connection;
};

TestDatabase* StatementCacheTest::s_database = nullptr;

// A kept statement runs in later transactions and reads what they see.
TEST_F(StatementCacheTest, AKeptStatementRunsInLaterTransactionsOfTheAttachment) {
    Query* first = nullptr;
    {
        Transaction transaction(connection, TransactionOptions::forReading());
        first = &connection.statements().prepared(transaction, kNames);
        EXPECT_EQ(namesUpTo(transaction, 5), QStringList{"eins"});
        transaction.commit();
    }
    ASSERT_TRUE(s_database->connectAdmin()->execute("INSERT INTO \"kept\" VALUES (2, 'zwei')"));
    Transaction transaction(connection, TransactionOptions::forReading());
    EXPECT_EQ(&connection.statements().prepared(transaction, kNames), first);
    EXPECT_EQ(namesUpTo(transaction, 5), (QStringList{"eins", "zwei"}));
    EXPECT_EQ(namesUpTo(transaction, 1), QStringList{"eins"});
    ASSERT_TRUE(s_database->connectAdmin()->execute("DELETE FROM \"kept\" WHERE \"ID\" = 2"));
}

// The administrator ends the attachment: the reconnected connection prepares
// the statement anew instead of running one of the lost attachment.
TEST_F(StatementCacheTest, AfterAReconnectTheStatementIsPreparedAnew) {
    connection.setReconnecting(true);
    const auto kill = [&] {
        Transaction transaction(connection, TransactionOptions::forReading());
        EXPECT_EQ(namesUpTo(transaction, 5), QStringList{"eins"});
        const QVariant id =
            select(transaction, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE").field(0, 0).typedValue();
        transaction.commit();
        ASSERT_TRUE(s_database->connectAdmin()->execute(
            "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {id}));
    };
    kill();
    Transaction transaction(connection, TransactionOptions::forReading());
    EXPECT_EQ(namesUpTo(transaction, 5), QStringList{"eins"});
}

// A statement found through its place is found again without its text looked
// up, and prepared anew where the cache gave it up: after a reconnect and
// once the cache started afresh.
TEST_F(StatementCacheTest, APlaceLeadsToTheKeptStatementOnly) {
    connection.setReconnecting(true);
    StatementCache statements(connection, 2);
    StatementCache::Place place;
    const auto names = [&](Transaction& transaction) {
        const Dataset rows = statements.prepared(transaction, kNames, place).run({5});
        return rows.rowCount() == 1 ? rows.field(0, 0).asString() : QString();
    };
    QVariant attachment;
    {
        Transaction transaction(connection, TransactionOptions::forReading());
        EXPECT_EQ(names(transaction), "eins");
        Query* found = place.query;
        EXPECT_EQ(names(transaction), "eins");
        EXPECT_EQ(place.query, found);
        EXPECT_EQ(&statements.prepared(transaction, kNames), found);
        attachment =
            select(transaction, "SELECT CURRENT_CONNECTION FROM RDB$DATABASE").field(0, 0).typedValue();
        transaction.commit();
    }
    ASSERT_TRUE(s_database->connectAdmin()->execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?",
                                                    {attachment}));
    {
        Transaction transaction(connection, TransactionOptions::forReading());
        EXPECT_EQ(names(transaction), "eins");
        // Two other texts start the cache afresh.
        statements.prepared(transaction, "SELECT 1 FROM RDB$DATABASE");
        statements.prepared(transaction, "SELECT 2 FROM RDB$DATABASE");
        EXPECT_EQ(names(transaction), "eins");
        EXPECT_EQ(&statements.prepared(transaction, kNames), place.query);
    }
}

TEST_F(StatementCacheTest, FailuresLeaveTheCacheUsable) {
    Transaction transaction(connection, TransactionOptions::forReading());
    StatementCache& statements = connection.statements();
    // A statement that fails to prepare is not kept: it fails again.
    const QString wrong = "SELECT \"Nichts\" FROM \"kept\"";
    EXPECT_THROW(statements.prepared(transaction, wrong), DbError);
    EXPECT_THROW(statements.prepared(transaction, wrong), DbError);
    // A statement that fails to run runs again with other values.
    const QString quotient = "SELECT 10 / CAST(? AS INTEGER) FROM \"kept\"";
    EXPECT_THROW(selectPrepared(transaction, quotient, {0}), DbError);
    EXPECT_EQ(selectPrepared(transaction, quotient, {2}).field(0, 0).asInteger(), 5);
    EXPECT_EQ(namesUpTo(transaction, 5), QStringList{"eins"});
    // A transaction of another connection is refused.
    Connection other;
    other.connect(s_database->applicationParams());
    Transaction foreign(other, TransactionOptions::forReading());
    EXPECT_THROW(statements.prepared(foreign, kNames), UsageError);
}
