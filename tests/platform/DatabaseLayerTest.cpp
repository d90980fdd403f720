/*
 * Runs the database layer against a real Firebird test database: connections, transactions,
 * prepared queries, results, statement blocks and the debug log. A test usually creates a table as
 * administrator, writes to it as the application user through exec, Query or Connection::execute,
 * and reads it back through select and the resulting Dataset. Two ways of failing are covered:
 * calls on a transaction throw DbError, TextParameterError or UsageError, while
 * Connection::execute returns false. The database is shared by the whole suite and committed rows
 * stay in it, so the tests use different table names.
 */
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/db/Query.h"
#include "platform/db/StatementBlock.h"
#include "platform/db/Transaction.h"

#include "support/ScopedEnvironment.h"
#include "support/TestDatabase.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace k4::db;
using k4::test::TestDatabase;

// Googletest builds a new fixture object for every test, so the two connections are fresh each
// time, while the static database is created once for the suite. A new test needs a table name
// that no other test here uses, because tables are not dropped between tests.
class DatabaseLayer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_database = new TestDatabase; }
    static void TearDownTestSuite() {
        delete s_database;
        s_database = nullptr;
    }

    void SetUp() override {
        connection.connect(s_database->applicationParams());
        admin = s_database->connectAdmin();
    }

    // Scratch tables belong to the administrator; the application user gets its usual rights.
    void createTable(const QString& name, const QString& columns) {
        ASSERT_TRUE(admin->execute("CREATE TABLE \"" + name + "\" (" + columns + ")"));
        ASSERT_TRUE(admin->execute("GRANT ALL ON \"" + name + "\" TO USER APPLICATION"));
    }

    static TestDatabase* s_database;
    // Transactions and queries declared in a test body are destroyed before the fixture's members,
    // so they end while this connection still exists.
    Connection connection;
    std::unique_ptr<Connection> admin;
};

TestDatabase* DatabaseLayer::s_database = nullptr;

TEST_F(DatabaseLayer, GermanTextSurvivesAWin1252RoundTripAndIsStoredAsWin1252) {
    createTable("texts", "\"ID\" INTEGER, \"Kurz\" VARCHAR(40), \"Lang\" BLOB SUB_TYPE TEXT");
    const QString text = QStringLiteral("Größe: 5 m³ bei 20 °C für 3 € – Straße");
    {
        // Committed in a block of its own, so that the reading transaction below gets the text
        // from the database and not from its own pending work.
        Transaction transaction(connection);
        exec(transaction, "INSERT INTO \"texts\" VALUES (?, ?, ?)", {1, text, text});
        transaction.commit();
    }
    Transaction transaction(connection);
    // The cast to OCTETS hands out the stored bytes without conversion. Without it, a wrong
    // conversion on writing and its mirror image on reading would cancel out and go unnoticed.
    const Dataset rows =
        select(transaction,
               "SELECT \"Kurz\", \"Lang\", CAST(\"Kurz\" AS VARCHAR(40) CHARACTER SET OCTETS) AS \"Bytes\" "
               "FROM \"texts\" WHERE \"ID\" = :id",
               Params::named({{"id", 1}}));
    ASSERT_EQ(rows.rowCount(), 1);
    // The column is called "Kurz" and the next one "Lang": a field is found by name whatever the
    // case of its letters.
    EXPECT_EQ(rows.field(0, "kurz").asString(), text);
    EXPECT_EQ(rows.field(0, "LANG").asString(), text);
    EXPECT_EQ(rows.field(0, "Bytes").asBytes(), k4::text::encode(k4::text::Charset::Win1252, text));
}

TEST_F(DatabaseLayer, ReadsEveryColumnKindAndKeepsNullApartFromEmptyText) {
    createTable("kinds", "\"ID\" INTEGER, \"Menge\" NUMERIC(15,3), \"Wert\" DOUBLE PRECISION, \"Tag\" DATE, "
                         "\"Zeit\" TIMESTAMP, \"Name\" VARCHAR(20), \"Code\" CHAR(4)");
    Transaction transaction(connection);
    Query insert(transaction, "INSERT INTO \"kinds\" VALUES (:ID, :Menge, :Wert, :Tag, :Zeit, :Name, :Code)");
    insert.run(Params::named({{"ID", 1},
                              {"Menge", 12.5},
                              {"Wert", 0.25},
                              {"Tag", QDate(2010, 7, 14)},
                              {"Zeit", QDateTime(QDate(2010, 7, 14), QTime(8, 30))},
                              {"Name", QString("")},
                              {"Code", "AB"}}));
    // The same prepared statement runs a second time, now with NULL in every column but the id,
    // which is what the second half of the test reads.
    insert.run(Params::named({{"ID", 2},
                              {"Menge", Null},
                              {"Wert", Null},
                              {"Tag", Null},
                              {"Zeit", Null},
                              {"Name", Null},
                              {"Code", Null}}));
    // Counts the rows of the latest run, not the sum of both runs, which would be 2.
    EXPECT_EQ(insert.rowsAffected(), 1);

    Dataset rows = select(transaction, "SELECT * FROM \"kinds\" ORDER BY \"ID\"");
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.columns()[1].kind, ColumnKind::Decimal);
    EXPECT_EQ(rows.columns()[1].scale, 3);
    EXPECT_EQ(rows.columns()[3].kind, ColumnKind::Date);

    // first and next move the row that fieldByName and fields read from; field(row, column) used
    // elsewhere takes the row directly and does not depend on it.
    rows.first();
    // asString gives the German form for display, with a decimal comma and the day first. text()
    // on a number writes a decimal point instead, as the typed values test shows.
    EXPECT_EQ(rows.fieldByName("Menge").asString(), "12,5");
    EXPECT_DOUBLE_EQ(rows.fieldByName("Menge").asFloat(), 12.5);
    EXPECT_EQ(rows.fieldByName("Wert").asString(), "0,25");
    EXPECT_EQ(rows.fieldByName("Tag").asString(), "14.07.2010");
    EXPECT_EQ(rows.fieldByName("Zeit").asString(), "14.07.2010 08:30:00");
    // Has to be asked through isNull: a null QString and an empty one compare equal, so the text
    // comparison below would also pass for NULL.
    EXPECT_FALSE(rows.fieldByName("Name").isNull());
    EXPECT_EQ(rows.fieldByName("Name").text(), QString(""));
    // CHAR(4) pads "AB" to four characters; the blanks at the end are removed on reading.
    EXPECT_EQ(rows.fieldByName("Code").asString(), "AB");

    rows.next();
    // Starts at 1 because column 0 is the id, the one value of this row that is not NULL.
    for (int column = 1; column < rows.columnCount(); ++column) {
        EXPECT_TRUE(rows.fields(column).isNull()) << column;
        EXPECT_EQ(rows.fields(column).asString(), QString());
    }
    EXPECT_FALSE(rows.fieldByName("Menge").number().has_value());
    // The second step goes past the last of the two rows, and only then does eof report true.
    rows.next();
    EXPECT_TRUE(rows.eof());
    EXPECT_THROW(rows.field(0, "NoSuchColumn"), UsageError);
}

// A result keeps its rows' values packed and decodes a text when it is read:
// every kind comes back as sent, and the values of many rows (stored in
// pieces that fill while they arrive, a text longer than a piece in one of
// its own) each stay those of their own row, also in a copy that outlives
// the result it was taken from.
TEST_F(DatabaseLayer, EveryKindAndTheTextsOfManyRowsComeBackAsSent) {
    Transaction transaction(connection);
    // RDB$DATABASE is Firebird's system table with exactly one row, so each constant expression
    // comes back once.
    const Dataset kinds = select(
        transaction,
        "SELECT CAST(0.1 AS FLOAT) AS \"F\", CAST(-7 AS SMALLINT) AS \"S\", TRUE AS \"B\", "
        "TIME '08:30:15.250' AS \"T\", TIMESTAMP '2010-07-14 23:59:58.500' AS \"TS\", "
        "CAST('Grö' AS BLOB SUB_TYPE BINARY) AS \"Bin\", CAST('ß ' AS CHAR(3)) AS \"C\" FROM RDB$DATABASE");
    ASSERT_EQ(kinds.rowCount(), 1);
    // Widening the 32-bit value directly to double would give about 0.10000000149, so the layer
    // has to return the short decimal number 0.1.
    EXPECT_EQ(kinds.field(0, "F").typedValue(), QVariant(0.1));
    EXPECT_EQ(kinds.field(0, "S").typedValue(), QVariant(qint64(-7)));
    EXPECT_EQ(kinds.field(0, "B").typedValue(), QVariant(qint64(1)));
    // The text form leaves out the fraction of the second, .250 here, while asDateTime in the next
    // check keeps its 500 milliseconds.
    EXPECT_EQ(kinds.field(0, "T").asString(), "08:30:15");
    EXPECT_EQ(kinds.field(0, "TS").asDateTime(), QDateTime(QDate(2010, 7, 14), QTime(23, 59, 58, 500)));
    EXPECT_EQ(kinds.field(0, "Bin").asBytes(),
              k4::text::encode(k4::text::Charset::Win1252, QStringLiteral("Grö")));
    // The text typed with one blank is padded to three characters, and every blank at the end is
    // dropped, including the typed one.
    EXPECT_EQ(kinds.field(0, "C").asString(), QStringLiteral("ß"));

    // Every 1,000th row also carries a text of 100,000 characters.
    const auto longText = [](int i) {
        // Must build the same text as the LPAD in the query: row 1000 is filled with 'b' and row
        // 5000 with 'f', since ASCII_CHAR(97) is 'a'. A different letter per long text reveals a
        // value taken from the wrong row.
        return QString(100000, QLatin1Char(static_cast<char>('a' + i / 1000)));
    };
    // Declared outside the block, so that the original result is gone when the loop reads the
    // copy. A copy that merely pointed into the original would fail here.
    Dataset copy;
    {
        // n counts from 0 to 99. m combines 50 of its values with all 100 as a.i * 100 + b.i + 1,
        // which gives the numbers 1 to 5000 without a table and with a shallow recursion.
        const Dataset rows = select(
            transaction,
            "WITH RECURSIVE n (i) AS (SELECT 0 FROM RDB$DATABASE UNION ALL "
            "SELECT i + 1 FROM n WHERE i < 99), m (i) AS (SELECT a.i * 100 + b.i + 1 "
            "FROM n a CROSS JOIN n b WHERE a.i < 50) "
            "SELECT i, 'Straße ' || i || LPAD('', MOD(i, 40), 'x') AS \"Text\", "
            "IIF(MOD(i, 3) = 0, NULL, '') AS \"Leer\", CAST(i AS NUMERIC(18,4)) / 8 AS \"Zahl\", "
            "DATEADD(i DAY TO DATE '2000-01-01') AS \"Tag\", "
            "IIF(MOD(i, 1000) = 0, LPAD(CAST('' AS BLOB SUB_TYPE TEXT), 100000, ASCII_CHAR(97 + i / 1000)), "
            "NULL) AS \"Lang\" FROM m ORDER BY i");
        ASSERT_EQ(rows.rowCount(), 5000);
        copy = rows;
    }
    for (int row = 0; row < copy.rowCount(); ++row) {
        // Rows count from 0, the generated numbers from 1.
        const int i = row + 1;
        ASSERT_EQ(copy.field(row, 0).asInt(), i);
        // The filling of 0 to 39 letters makes neighbouring rows differ in length, so an offset
        // that is wrong by one value shows up at once. Row 41 ends in a single x, row 80 in none.
        ASSERT_EQ(copy.field(row, "Text").asString(),
                  QStringLiteral("Straße %1").arg(i) + QString(i % 40, QLatin1Char('x')));
        // Every third row holds NULL and the others an empty text. Both read as an empty string,
        // so only isNull tells them apart.
        ASSERT_EQ(copy.field(row, "Leer").isNull(), i % 3 == 0) << row;
        ASSERT_EQ(copy.field(row, "Leer").asString(), QString()) << row;
        // An eighth has at most three decimals, 1/8 being 0.125, so it fits the four decimals of
        // the NUMERIC and is exact as a double. The comparison therefore needs no tolerance.
        ASSERT_EQ(copy.field(row, "Zahl").typedValue(), QVariant(i / 8.0)) << row;
        ASSERT_EQ(copy.field(row, "Tag").asDate(), QDate(2000, 1, 1).addDays(i)) << row;
        ASSERT_EQ(copy.field(row, "Lang").asString(), i % 1000 == 0 ? longText(i) : QString()) << row;
    }
}

// The header's page buffers are written by the administrator and refused to
// the application user; the server reports them once it opens the database
// again.
TEST_F(DatabaseLayer, TheHeaderPageBuffersAreWrittenByTheAdministratorAndReportedAtTheNextOpen) {
    EXPECT_THROW(connection.setHeaderPageBuffers(7000), DbError);
    // Has to be read before both connections are closed below; the shared flag is compared with it
    // after each reopening.
    const PageCache before = connection.pageCache();
    EXPECT_GT(before.buffers, 0);
    // The new value is reported only after the database has been opened again, so neither of the
    // fixture's connections may keep it open.
    connection.disconnect();
    admin->disconnect();
    // 0 comes last, so the tests that follow do not run with a header fixed at 5000 pages. A zero
    // leaves the size to the server's configuration.
    for (const int pages : {5000, 0}) {
        // The connection is a temporary that is destroyed at the end of this statement, so the
        // next line opens the database anew and sees the value written here.
        s_database->connectAdmin()->setHeaderPageBuffers(pages);
        const PageCache reopened = s_database->connectAdmin()->pageCache();
        EXPECT_EQ(reopened.headerBuffers, pages);
        EXPECT_EQ(reopened.shared, before.shared);
    }
}

TEST_F(DatabaseLayer, HandsOutTypedValuesAndSendsANumberForATextColumnWithADecimalPoint) {
    createTable("typed", "\"ID\" INTEGER, \"Menge\" NUMERIC(18,4), \"Tag\" DATE, \"Name\" VARCHAR(20)");
    Transaction transaction(connection);
    // The last value is a double meant for a VARCHAR column. It is stored as "0.25" with a decimal
    // point, not in the German form that asString uses for display.
    k4::db::exec(transaction, "INSERT INTO \"typed\" VALUES (?, ?, ?, ?)",
                 {7, 12.5, QDate(2010, 7, 14), 0.25});
    k4::db::exec(transaction, "INSERT INTO \"typed\" VALUES (?, ?, ?, ?)", {8, Null, Null, Null});
    const Dataset rows = select(transaction, "SELECT * FROM \"typed\" ORDER BY \"ID\"");
    // Integers come out as qint64 and decimals as double, while a date is handed out as its German
    // text and not as a QDate.
    EXPECT_EQ(rows.field(0, "ID").typedValue(), QVariant(qint64(7)));
    EXPECT_EQ(rows.field(0, "Menge").typedValue(), QVariant(12.5));
    EXPECT_EQ(rows.field(0, "Tag").typedValue(), QVariant(QStringLiteral("14.07.2010")));
    EXPECT_EQ(rows.field(0, "Name").typedValue(), QVariant(QStringLiteral("0.25")));
    EXPECT_EQ(rows.field(0, "Menge").text(), QStringLiteral("12.5"));
    for (const char* column : {"Menge", "Tag", "Name"})
        EXPECT_TRUE(rows.field(1, column).typedValue().isNull()) << column;
}

TEST_F(DatabaseLayer, ReturningGivesTheRowOfTheStatement) {
    createTable("ids", "\"ID\" INTEGER GENERATED BY DEFAULT AS IDENTITY, \"Name\" VARCHAR(10)");
    Transaction transaction(connection);
    // RETURNING makes the INSERT produce a row, so it goes through select and not through exec.
    const Dataset first =
        select(transaction, "INSERT INTO \"ids\" (\"Name\") VALUES (?) RETURNING \"ID\"", {"a"});
    const Dataset second =
        select(transaction, "INSERT INTO \"ids\" (\"Name\") VALUES (?) RETURNING \"ID\"", {"b"});
    ASSERT_EQ(first.rowCount(), 1);
    // Compares the two ids with each other, because the value at which the identity column starts
    // is of no interest here.
    EXPECT_EQ(second.field(0, 0).asInteger(), first.field(0, 0).asInteger() + 1);
}

// Connection::execute needs no transaction from the caller: it commits on success, which is why
// the transaction at the end sees the three rows, and returns false on failure instead of
// throwing.
TEST_F(DatabaseLayer, ExecuteReportsFailureAndLeavesTheDatabaseUnchanged) {
    createTable("numbers", "\"ID\" INTEGER, \"Wert\" INTEGER");
    for (int id = 1; id <= 3; ++id)
        ASSERT_TRUE(connection.execute("INSERT INTO \"numbers\" VALUES (?, ?)", {id, id}));

    // The second row divides by zero: the rows updated before it are undone too.
    EXPECT_FALSE(connection.execute("UPDATE \"numbers\" SET \"Wert\" = 10 / (\"ID\" - 2)"));
    EXPECT_FALSE(connection.execute("INSERT INTO \"no_such_table\" VALUES (1)"));
    EXPECT_FALSE(connection.execute("DROP TABLE \"numbers\"")); // the application user owns no schema

    Transaction transaction(connection);
    const Dataset rows = select(transaction, "SELECT SUM(\"Wert\"), COUNT(*) FROM \"numbers\"");
    // 1 + 2 + 3 = 6. If the update of the first row had remained, its value would be 10 / (1 - 2)
    // = -10 and the sum -5.
    EXPECT_EQ(rows.field(0, 0).asInteger(), 6);
    EXPECT_EQ(rows.field(0, 1).asInteger(), 3);
}

TEST_F(DatabaseLayer, SavepointRollbackUndoesOnlyItsOwnStatements) {
    createTable("records", "\"ID\" INTEGER");
    Transaction transaction(connection);
    // Prepared once, before the first savepoint, and used across the rollback: undoing to a
    // savepoint leaves the statement usable.
    Query insert(transaction, "INSERT INTO \"records\" VALUES (?)");
    insert.run({1});
    transaction.savepoint("Record2");
    insert.run({2});
    // Takes back row 2, which was inserted after the savepoint, and keeps row 1 from before it.
    transaction.rollbackToSavepoint("Record2");
    transaction.savepoint("Record3");
    insert.run({3});
    // Releasing gives up the way back but keeps the work: row 3 becomes an ordinary part of the
    // transaction and is committed with it.
    transaction.releaseSavepoint("Record3");
    transaction.commit();

    Transaction check(connection);
    const Dataset rows =
        select(check, "SELECT LIST(\"ID\", ',') FROM (SELECT \"ID\" FROM \"records\" ORDER BY 1)");
    EXPECT_EQ(rows.field(0, 0).asString(), "1,3");
    // A savepoint name is an identifier and cannot be sent as a parameter, so a text that is not a
    // plain name is refused with a UsageError.
    EXPECT_THROW(check.savepoint("x; DELETE FROM records"), UsageError);
}

TEST_F(DatabaseLayer, UncommittedWorkIsRolledBackAndLockConflictsFailAtOnce) {
    createTable("rows", "\"ID\" INTEGER NOT NULL PRIMARY KEY, \"Wert\" INTEGER");
    ASSERT_TRUE(connection.execute("INSERT INTO \"rows\" VALUES (1, 0)"));
    {
        Transaction transaction(connection);
        // Keeps the row locked until the block ends. Without a commit, the transaction's
        // destructor rolls the change back.
        exec(transaction, "UPDATE \"rows\" SET \"Wert\" = 5");

        Connection other;
        other.connect(s_database->applicationParams());
        Transaction competing(other);
        // Both transactions belong to this one thread. If the second waited for the lock, the
        // first could never end and the test would hang, so the conflict has to be reported
        // immediately.
        EXPECT_THROW(exec(competing, "UPDATE \"rows\" SET \"Wert\" = 7"), DbError);
    } // not committed
    Transaction check(connection);
    // The 0 from the first insert shows that neither the uncommitted 5 nor the refused 7 was kept.
    EXPECT_EQ(select(check, "SELECT \"Wert\" FROM \"rows\"").field(0, 0).asInteger(), 0);
}

TEST_F(DatabaseLayer, ServerErrorsCarryTheirCodesAndStatement) {
    Transaction transaction(connection);
    // Catches the error by hand, since EXPECT_THROW would check its type but give no access to its
    // codes and texts.
    try {
        select(transaction, "SELECT * FROM \"missing\"");
        FAIL() << "no error";
    } catch (const DbError& error) {
        EXPECT_EQ(error.sqlCode(), -204);
        EXPECT_NE(error.engineCode(), 0);
        EXPECT_EQ(error.statement(), "SELECT * FROM \"missing\"");
        EXPECT_TRUE(error.message().contains("missing"));
    }
    EXPECT_FALSE(connection.serverVersion().isEmpty());
}

namespace {

// Qt's message handler is a plain function pointer that cannot carry any state, so the collected
// lines have to be reachable without an object.
QStringList g_logLines;

// Keeps the messages of the database category and drops the others for as long as it is installed.
// The category may be null and is compared by its characters, not by its address.
void collectDatabaseLog(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (context.category && QLatin1String(context.category) == QLatin1String("klarion4.db"))
        g_logLines << message;
}

} // namespace

// The server's conversion and key messages quote the field values; the debug
// log leaves them out unless the trace is switched on.
TEST_F(DatabaseLayer, TheDebugLogCarriesNoFieldValuesUnlessTraced) {
    // The primary key on the name is what makes the repeated insert fail with a message that
    // quotes the key value.
    createTable("people", "\"Name\" VARCHAR(40) NOT NULL PRIMARY KEY, \"Alter\" INTEGER");
    ASSERT_TRUE(
        connection.execute("INSERT INTO \"people\" VALUES (?, ?)", {QStringLiteral("Mueller-geheim"), 1}));
    // Provokes one key violation and one conversion error and returns what was logged for these
    // two alone, as the list is emptied first. The checks inside are EXPECTs: an ASSERT would
    // return early and leave the collecting handler installed, and it does not compile in a lambda
    // that returns a value.
    const auto failingWrites = [this] {
        g_logLines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectDatabaseLog);
        EXPECT_FALSE(connection.execute("INSERT INTO \"people\" VALUES (?, ?)",
                                        {QStringLiteral("Mueller-geheim"), 2}));
        // The inner cast makes the parameter a VARCHAR, so the text reaches the server unchanged
        // and the conversion to INTEGER fails there, with the value in the server's message.
        EXPECT_FALSE(
            connection.execute("INSERT INTO \"people\" VALUES ('x', CAST(CAST(? AS VARCHAR(40)) AS INTEGER))",
                               {QStringLiteral("bald-geheim")}));
        qInstallMessageHandler(previous);
        return g_logLines.join('\n');
    };

    const QString log = failingWrites();
    // The message itself stays in the log up to the point where the value would follow, so the
    // kind of error can still be recognised.
    EXPECT_TRUE(log.contains("Problematic key value is (\"Name\" = ")) << log.toStdString();
    EXPECT_TRUE(log.contains("conversion error from string")) << log.toStdString();
    // Both test values contain "geheim", so this single check covers the key message and the
    // conversion message.
    EXPECT_FALSE(log.contains("geheim")) << log.toStdString();

    // Stays set until the test ends. The same process has already logged without it, so the switch
    // must take effect while the program runs.
    const k4::test::ScopedEnvironment trace("KLARION4_DB_TRACE", "1");
    const QString traced = failingWrites();
    EXPECT_TRUE(traced.contains("Mueller-geheim")) << traced.toStdString();
    EXPECT_TRUE(traced.contains("bald-geheim")) << traced.toStdString();
}

// A character the connection's character set cannot hold would arrive as '?':
// the statement is refused before anything is sent, naming the parameter and
// the character.
TEST_F(DatabaseLayer, TextWithACharacterTheConnectionCannotHoldIsRefusedNotStoredAsQuestionMarks) {
    createTable("names", "\"ID\" INTEGER, \"Name\" VARCHAR(40), \"Bemerkung\" BLOB SUB_TYPE TEXT");
    // parameter is the name for a statement with named parameters and otherwise the position as
    // text, counted from 1. position is an index into the value from 0: "Anruf von " has ten
    // characters, so the Ł is at 10.
    struct Case {
        QString sql;
        Params params;
        QString parameter;
        QString character;
        qsizetype position;
    };
    const Case cases[] = {
        {"INSERT INTO \"names\" VALUES (?, ?, ?)", {1, QStringLiteral("Yıldız"), "gut"}, "2", "ı", 1},
        {"INSERT INTO \"names\" VALUES (:ID, :Name, :Bemerkung)",
         Params::named({{"ID", 2}, {"Name", "Müller"}, {"Bemerkung", QStringLiteral("Anruf von Łukasz")}}),
         "Bemerkung", "Ł", 10},
        {"INSERT INTO \"names\" VALUES (?, ?, NULL)", {3, QStringLiteral("Gruß 😀")}, "2", "😀", 5},
    };
    // All refused statements share one transaction, which shows that a refusal neither ends it nor
    // makes it unusable for the valid insert that follows.
    Transaction transaction(connection);
    for (const Case& c : cases) {
        try {
            exec(transaction, c.sql, c.params);
            // Records the failure and goes on with the next case, whereas FAIL would leave the
            // test.
            ADD_FAILURE() << "stored: " << c.sql.toStdString();
        } catch (const TextParameterError& error) {
            EXPECT_EQ(error.fault(), TextParameterError::Fault::Unrepresentable);
            EXPECT_EQ(error.parameter(), c.parameter);
            EXPECT_EQ(error.character(), c.character);
            EXPECT_EQ(error.position(), c.position);
            EXPECT_TRUE(error.message().contains(c.character)) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(c.parameter)) << error.message().toStdString();
            // The error returns the statement as the caller wrote it, with :Name and not a
            // question mark in its place.
            EXPECT_EQ(error.statement(), c.sql);
        }
    }
    // The transaction goes on; nothing of the refused rows was written.
    exec(transaction, "INSERT INTO \"names\" VALUES (?, ?, ?)", {4, QStringLiteral("Größe €"), "ok"});
    transaction.commit();
    Transaction check(connection);
    const Dataset rows = select(check, "SELECT \"ID\", \"Name\" FROM \"names\"");
    // One row means that only the valid insert was stored and none of the three refused ones, not
    // even in part.
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.field(0, "Name").asString(), QStringLiteral("Größe €"));
    // The silent policy's guard catches it as a database error.
    EXPECT_FALSE(connection.execute("INSERT INTO \"names\" VALUES (5, ?, NULL)", {QStringLiteral("Yıldız")}));
}

// Remarks go to BLOB columns and take any length; a text longer than a text
// column or the client's message takes is refused, never cut (the client's
// length field has 16 bits: 65,600 characters arrived as 64 or as nothing).
TEST_F(DatabaseLayer, LongTextRoundTripsThroughABlobAndIsRefusedWhereItWouldBeCut) {
    createTable(
        "remarks",
        "\"ID\" INTEGER, \"Kurz\" VARCHAR(100), \"Drei\" VARCHAR(3), \"Bemerkung\" BLOB SUB_TYPE TEXT");
    // Exceeds the 65,535 that a 16-bit length can express. Every line contains the length reached
    // so far, so a piece that is lost, repeated or swapped changes the text.
    QString remark;
    while (remark.size() < 70000)
        remark +=
            QStringLiteral("Zeile %1: Schlamm abgefahren, Größe 5 m³ – Prüfung OK.\r\n").arg(remark.size());
    remark.truncate(70000);
    {
        Transaction transaction(connection);
        exec(transaction, "INSERT INTO \"remarks\" (\"ID\", \"Bemerkung\") VALUES (?, ?)", {1, remark});
        transaction.commit();
    }
    {
        Transaction transaction(connection);
        EXPECT_EQ(select(transaction, "SELECT \"Bemerkung\" FROM \"remarks\" WHERE \"ID\" = 1")
                      .field(0, 0)
                      .asString(),
                  remark);
    }

    // limit is the length the statement allows its parameter, not a general maximum: 100 from the
    // column "Kurz", 8000 from the CAST.
    struct Case {
        QString sql;
        QString text;
        qsizetype limit;
    };
    // The lengths 65,600 and 65,537 are chosen to look harmless when cut to 16 bits: they become
    // 64 and 1, which would fit 100 and 8000. The check must therefore use the full length.
    const Case refused[] = {
        {"INSERT INTO \"remarks\" (\"ID\", \"Kurz\") VALUES (2, ?)", QString(101, 'x'), 100},
        {"INSERT INTO \"remarks\" (\"ID\", \"Kurz\") VALUES (2, ?)", QString(65600, 'x'), 100},
        {"INSERT INTO \"remarks\" (\"ID\", \"Bemerkung\") VALUES (2, COALESCE(?, ''))", remark, 0},
        {"INSERT INTO \"remarks\" (\"ID\") VALUES (CAST(? AS VARCHAR(8000)))", QString(65537, '1'), 8000},
    };
    Transaction transaction(connection);
    for (const Case& c : refused) {
        try {
            exec(transaction, c.sql, {c.text});
            ADD_FAILURE() << "not refused: " << c.sql.toStdString() << " " << c.text.size();
        } catch (const TextParameterError& error) {
            EXPECT_EQ(error.fault(), TextParameterError::Fault::TooLong);
            EXPECT_EQ(error.parameter(), "1");
            // The error reports the whole length of the text, such as 65600, and not a shortened
            // one.
            EXPECT_EQ(error.length(), c.text.size());
            EXPECT_EQ(error.limit(), c.limit);
            EXPECT_TRUE(error.message().contains(QString::number(c.limit))) << error.message().toStdString();
        }
    }
    // Blanks at the end beyond the length are dropped as SQL assigns text; the text itself is whole.
    exec(transaction, "INSERT INTO \"remarks\" (\"ID\", \"Drei\") VALUES (3, ?)", {QStringLiteral("abc   ")});
    EXPECT_EQ(
        select(transaction, "SELECT COUNT(*) FROM \"remarks\" WHERE \"ID\" = 2").field(0, 0).asInteger(), 0);
    EXPECT_EQ(select(transaction, "SELECT \"Drei\" FROM \"remarks\" WHERE \"ID\" = 3").field(0, 0).asString(),
              "abc");
}

// A block declares each parameter as the server described it in its own
// statement: every text value arrives converted as it would alone, and a text
// too long for its column is refused before anything is sent, as alone.
TEST_F(DatabaseLayer, AStatementBlockConvertsEveryValueAsTheStatementAlone) {
    createTable("kinds2",
                "\"ID\" INTEGER, \"Menge\" NUMERIC(15,3), \"Klein\" NUMERIC(4,1), "
                "\"Wert\" DOUBLE PRECISION, \"Tag\" DATE, \"Zeit\" TIMESTAMP, \"Name\" VARCHAR(10), "
                "\"Code\" CHAR(4), \"Notiz\" BLOB SUB_TYPE TEXT, \"Ja\" BOOLEAN, \"Gross\" BIGINT");
    const QString insert = "INSERT INTO \"kinds2\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // Hands over every value as text, so the type the server described for each parameter decides
    // the conversion. 12.3456 has more decimals than its column and must be rounded alike both
    // ways. 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through floating
    // point would show.
    const auto valuesWith = [](const QString& id, const QString& name) {
        Params params;
        for (const QString& value :
             {id, QStringLiteral("12.3456"), QStringLiteral("-1.25"), QStringLiteral("0.1"),
              QStringLiteral("14.07.2010"), QStringLiteral("14.07.2010 08:30:01.5"), name,
              QStringLiteral("AB"), QStringLiteral("Zeile 1\r\nZeile 2 \u201Ax\u2018"),
              QStringLiteral("true"), QStringLiteral("9007199254740993")})
            params.add(value);
        return params;
    };
    Transaction transaction(connection);
    Query alone(transaction, insert);
    // The apostrophe would end an SQL literal and the euro sign needs the connection's character
    // set, so the name checks both on the way through the block.
    alone.run(valuesWith("1", "O'Neil \u20AC"));
    StatementBlock block;
    // The block takes the parameter types from the description of the statement prepared alone, so
    // that one has to be prepared first.
    ASSERT_TRUE(block.add(insert, alone.describe()));
    Query blocked(transaction, block.text());
    blocked.run(valuesWith("2", "O'Neil \u20AC"));

    const Dataset rows = select(transaction, "SELECT * FROM \"kinds2\" ORDER BY \"ID\"");
    ASSERT_EQ(rows.rowCount(), 2);
    // Leaves out column 0, since the two rows differ in their id on purpose.
    for (int column = 1; column < rows.columnCount(); ++column)
        EXPECT_EQ(rows.field(0, column).typedValue(), rows.field(1, column).typedValue()) << column;
    EXPECT_EQ(rows.field(1, 6).asText(), QStringLiteral("O'Neil \u20AC"));

    // "elf Zeichen" has eleven characters, one more than the column "Name" takes.
    EXPECT_THROW(alone.run(valuesWith("3", "elf Zeichen")), TextParameterError);
    EXPECT_THROW(blocked.run(valuesWith("3", "elf Zeichen")), TextParameterError);

    // The same texts handed over as texts, not in QVariants, arrive the same.
    const Params third = valuesWith("3", "O'Neil \u20AC");
    // The views below do not own their characters, so these strings must exist until runTexts has
    // returned.
    std::vector<QString> texts;
    for (const QVariant& value : third.positional())
        texts.push_back(value.toString());
    const std::vector<QStringView> views(texts.begin(), texts.end());
    blocked.runTexts(views);
    const Dataset three = select(transaction, "SELECT * FROM \"kinds2\" WHERE \"ID\" = 3");
    ASSERT_EQ(three.rowCount(), 1);
    for (int column = 1; column < three.columnCount(); ++column)
        EXPECT_EQ(rows.field(0, column).typedValue(), three.field(0, column).typedValue()) << column;

    // Only plain INSERT, UPDATE and DELETE without a result go into a block.
    for (const char* sql : {"SELECT \"ID\" FROM \"kinds2\" WHERE \"ID\" = ?",
                            "INSERT INTO \"kinds2\" (\"ID\") VALUES (?) RETURNING \"ID\""})
        EXPECT_FALSE(block.add(sql, Query(transaction, sql).describe())) << sql;
}

// A statement keeps its input message from run to run: whatever kinds and
// sizes of values the runs bring in turn (longer and shorter texts, NULL and
// empty text, numbers as numbers or as text, blobs), each row is stored as a
// statement prepared afresh for it stores it.
TEST_F(DatabaseLayer, AStatementRunAgainStoresEveryRowAsAFreshStatementWould) {
    createTable("again", "\"ID\" INTEGER, \"Name\" VARCHAR(20), \"Menge\" NUMERIC(15,3), \"Tag\" DATE, "
                         "\"Notiz\" BLOB SUB_TYPE TEXT, \"Ja\" BOOLEAN, \"Code\" CHAR(4)");
    const QString insert = "INSERT INTO \"again\" VALUES (?, ?, ?, ?, ?, ?, ?)";
    const QString longText(40000, QLatin1Char('x'));
    // The order matters for the reused statement: NULLs are followed by values, a text of 40,000
    // characters by an empty one, and numbers given as numbers by numbers given as text. A length,
    // null mark or rest of a value left over from the previous run would end up in the next row.
    const std::vector<std::vector<QVariant>> rows = {
        {1, Null, Null, Null, Null, Null, Null},
        {2, "a", 1.5, QDate(2010, 7, 14), "x", true, "AB"},
        {3, "ein längerer Name", "2.25", "14.07.2010", longText, Null, "ABCD"},
        {4, "", 7, QDate(), "", false, ""},
        {5, "b", "3", "01.01.2000", "y", "true", "Z"},
        {6, QStringLiteral("abc") + QString(25, QLatin1Char(' ')), qint64(9), "2.1.2003", Null, Null, "  "},
        {7, "c", "-0.5", QDate(1999, 12, 31), "z", "false", "E"},
    };
    // The offset keeps the ids of the two series apart: 1 to 7 for the kept statement, 101 to 107
    // for the fresh ones.
    const auto paramsOf = [](const std::vector<QVariant>& row, int offset) {
        Params params;
        params.add(row[0].toInt() + offset);
        for (std::size_t i = 1; i < row.size(); ++i)
            params.add(row[i]);
        return params;
    };
    Transaction transaction(connection);
    Query kept(transaction, insert);
    for (const auto& row : rows) {
        kept.run(paramsOf(row, 0));
        // A temporary query, prepared for this one row and then discarded, provides the result to
        // compare with.
        Query(transaction, insert).run(paramsOf(row, 100));
    }
    const Dataset stored = select(transaction, "SELECT * FROM \"again\" ORDER BY \"ID\"");
    ASSERT_EQ(stored.rowCount(), 2 * static_cast<int>(rows.size()));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row)
        for (int column = 1; column < stored.columnCount(); ++column) {
            const Field keptField = stored.field(row, column);
            // Sorted by id, the seven kept rows come first, so the fresh counterpart of a row
            // stands seven places further down: id 3 is at index 2 and id 103 at index 9.
            const Field freshField = stored.field(row + static_cast<int>(rows.size()), column);
            EXPECT_EQ(keptField.isNull(), freshField.isNull()) << row << " " << column;
            EXPECT_EQ(keptField.typedValue(), freshField.typedValue()) << row << " " << column;
        }
    EXPECT_TRUE(stored.field(0, "Name").isNull());
    // Index 3 is the row with id 4, whose name was sent as an empty text and must not have turned
    // into NULL.
    EXPECT_FALSE(stored.field(3, "Name").isNull());
    EXPECT_EQ(stored.field(3, "Name").asText(), QString());
    EXPECT_EQ(stored.field(2, "Notiz").asText(), longText);

    // A refused value sends nothing and leaves the kept message usable.
    EXPECT_THROW(kept.run(paramsOf({8, QString(21, QLatin1Char('n')), 1, Null, Null, Null, Null}, 0)),
                 TextParameterError);
    // Through runTexts an empty text stays an empty text, as the checks on "Name" and "Notiz"
    // below require.
    const std::vector<QString> texts = {"9", "", "4.5", "03.03.2003", "", "true", "Q"};
    kept.runTexts(std::vector<QStringView>(texts.begin(), texts.end()));
    // The range takes in the refused id 8 and the accepted id 9 but not the fresh rows from 101
    // on. A single row therefore proves that 8 was not stored.
    const Dataset nine = select(transaction, "SELECT * FROM \"again\" WHERE \"ID\" BETWEEN 8 AND 99");
    ASSERT_EQ(nine.rowCount(), 1);
    EXPECT_FALSE(nine.field(0, "Name").isNull());
    EXPECT_FALSE(nine.field(0, "Notiz").isNull());
    EXPECT_DOUBLE_EQ(nine.field(0, "Menge").asFloat(), 4.5);
}

// The few rows a condition on another index finds are sorted, or their
// smallest id taken, without walking the id's index from its first entry.
TEST_F(DatabaseLayer, AnUnindexedIdIsSortedNotWalkedThroughItsIndex) {
    Transaction transaction(connection);
    const QString condition = QStringLiteral(" FROM \"tblwrt\" WHERE \"AnlID\" = ?");
    // Gives the id in a form for which the server does not use the index. The cases put it beside
    // the plain column, so that the two plans can be compared.
    const QString id = unindexed(QStringLiteral("\"WrtID\""));
    const struct {
        QString sql;
        // Whether the plan is expected to read the rows in the order of the primary key's index.
        bool walks;
    } cases[] = {
        {"SELECT \"WrtID\"" + condition + " ORDER BY \"WrtID\"", true},
        {"SELECT \"WrtID\"" + condition + " ORDER BY " + id, false},
        {"SELECT MIN(\"WrtID\")" + condition, true},
        {"SELECT MIN(" + id + ")" + condition, false},
    };
    for (const auto& c : cases) {
        // The plan is there once the statement is prepared. It is never run, so the parameter
        // needs no value.
        const QString plan = Query(transaction, c.sql).plan();
        EXPECT_EQ(plan.contains(QLatin1String("ORDER PK_tblwrt")), c.walks) << plan.toStdString();
        // In all four cases the index on "AnlID" must still find the rows; only the way the id is
        // ordered may differ.
        EXPECT_TRUE(plan.contains(QLatin1String("tblwrt_AnlID"))) << plan.toStdString();
    }
}
