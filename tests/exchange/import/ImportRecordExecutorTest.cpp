#include "exchange/import/ImportRecordExecutor.h"
#include "exchange/transfer/uDatabase.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "support/ScopedEnvironment.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace k4::exchange;
using k4::test::TestDatabase;

namespace {

QStringList g_log;

void collectDatabaseLog(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (context.category && QLatin1String(context.category) == QLatin1String("klarion4.db"))
        g_log << message;
}

// The database log written while it lives.
class CollectedLog {
public:
    CollectedLog() {
        g_log.clear();
        m_previous = qInstallMessageHandler(collectDatabaseLog);
    }
    ~CollectedLog() { qInstallMessageHandler(m_previous); }
    QString text() const { return g_log.join(QLatin1Char('\n')); }

private:
    QtMessageHandler m_previous = nullptr;
};

ImportStatement insertRow(int record, int row, const QString& text = QStringLiteral("x")) {
    return {QStringLiteral("INSERT INTO \"rows\" (\"Record\",\"Row\",\"Text\",\"Menge\") VALUES (?,?,?,?)"),
            {QString::number(record), QString::number(row), text, QStringLiteral("1.5")}};
}

} // namespace

class ImportRecordExecutorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_database = new TestDatabase;
        const auto admin = s_database->connectAdmin();
        ASSERT_TRUE(
            admin->execute("CREATE TABLE \"rows\" (\"Record\" INTEGER NOT NULL, \"Row\" INTEGER NOT NULL, "
                           "\"Text\" VARCHAR(20), \"Menge\" NUMERIC(9,2), \"Notiz\" BLOB SUB_TYPE TEXT, "
                           "\"Leer\" VARCHAR(10))"));
    }
    static void TearDownTestSuite() {
        delete s_database;
        s_database = nullptr;
    }

    void SetUp() override {
        s_database->activate();
        ASSERT_TRUE(database.Connect(4, s_database->connectString()));
        database.Transaction.start();
        database.Transaction.commit();
        ASSERT_TRUE(database.ExecSQL("DELETE FROM \"rows\""));
    }

    ImportRecordResult execute(int record, const std::vector<ImportStatement>& statements) {
        return executor.Execute(record, ImportOutcomeComplete, statements);
    }

    // The rows of a record in the import transaction, as "row:text".
    QStringList rowsOf(int record) {
        const k4::db::Dataset rows = k4::db::select(
            database.Transaction,
            "SELECT \"Row\", \"Text\" FROM \"rows\" WHERE \"Record\" = ? ORDER BY \"Row\"", {record});
        QStringList found;
        for (int row = 0; row < rows.rowCount(); ++row)
            found << rows.field(row, 0).asString() + ':' + rows.field(row, 1).asString();
        return found;
    }

    static TestDatabase* s_database;
    TDatabase database;
    ImportRecordExecutor executor{database};
};

TestDatabase* ImportRecordExecutorTest::s_database = nullptr;

// 300 statements take several blocks; one with a result cannot stand in a
// block and runs alone in its place; a later record of the same shape runs
// the same way, and nothing is run twice.
TEST_F(ImportRecordExecutorTest, ARecordRunsInFewStepsAcrossSeveralBlocksInItsOrder) {
    for (int record : {1, 2}) {
        std::vector<ImportStatement> statements;
        QStringList expected;
        for (int row = 0; row < 300; ++row) {
            statements.push_back(insertRow(record, row));
            expected << QString::number(row) + ":x";
        }
        statements[150] = {
            "INSERT INTO \"rows\" (\"Record\",\"Row\",\"Text\") VALUES (?,150,'alone') RETURNING "
            "\"Row\"",
            {QString::number(record)}};
        statements[151] = {"UPDATE \"rows\" SET \"Text\"=? WHERE \"Record\"=? AND \"Row\"=150",
                           {"danach", QString::number(record)}};
        expected[150] = "150:danach";
        expected.removeAt(151);
        EXPECT_EQ(execute(record, statements), ImportRecordResult::Imported);
        EXPECT_EQ(rowsOf(record).join(','), expected.join(','));
        EXPECT_GE(executor.LastRecordSteps(), 3);
        EXPECT_LE(executor.LastRecordSteps(), 8);
    }
}

// A statement that fails in a later block discards the whole record, the
// earlier blocks' rows too, and the log names that statement with the
// server's message; the records before and after it stay.
TEST_F(ImportRecordExecutorTest, AFailingStatementDiscardsItsWholeRecordAndIsLogged) {
    const auto record = [](int number, bool faulty) {
        std::vector<ImportStatement> statements;
        for (int row = 0; row < 300; ++row)
            statements.push_back(insertRow(number, row));
        if (faulty)
            statements[250] = {"INSERT INTO \"rows\" (\"Record\",\"Row\") VALUES (?,NULL)",
                               {QString::number(number)}};
        return statements;
    };
    EXPECT_EQ(execute(1, record(1, false)), ImportRecordResult::Imported);
    EXPECT_EQ(execute(4, record(4, false)), ImportRecordResult::Imported);
    CollectedLog log;
    EXPECT_EQ(execute(2, record(2, true)), ImportRecordResult::Discarded);
    EXPECT_EQ(execute(3, record(3, false)), ImportRecordResult::Imported);
    EXPECT_EQ(rowsOf(1).size(), 300);
    EXPECT_TRUE(rowsOf(2).isEmpty());
    EXPECT_EQ(rowsOf(3).size(), 300);
    // The records before the failing one stay, the one just before it too.
    EXPECT_EQ(rowsOf(4).size(), 300);
    EXPECT_TRUE(log.text().contains("VALUES (?,NULL)")) << log.text().toStdString();
    EXPECT_TRUE(log.text().contains("\"Row\""))
        << log.text().toStdString(); // validation error for column "Row"
    EXPECT_EQ(log.text().count("database error"), 1) << log.text().toStdString();
}

// Values stay parameters: quotes, comment marks and characters beyond ASCII
// arrive as given, empty text stays empty text, an absent column NULL; a value
// the database cannot take discards its record as it would alone.
TEST_F(ImportRecordExecutorTest, ValuesArriveAsGivenAndAFaultyValueDiscardsItsRecord) {
    const QString quoted = QStringLiteral("O'Neil -- ; \u20AC\u00FC\u201A");
    const QString note = QStringLiteral("Zeile 1\r\nZeile 2 '\u2013'");
    const std::vector<ImportStatement> statements = {
        insertRow(1, 0, quoted),
        {"INSERT INTO \"rows\" (\"Record\",\"Row\",\"Text\",\"Notiz\") VALUES (?,?,?,?)",
         {"1", "1", "", note}},
    };
    const k4::test::ScopedEnvironment trace("KLARION4_DB_TRACE", "1");
    CollectedLog log;
    EXPECT_EQ(execute(1, statements), ImportRecordResult::Imported);
    EXPECT_EQ(rowsOf(1), QStringList({"0:" + quoted, "1:"}));
    const k4::db::Dataset row = k4::db::select(
        database.Transaction, "SELECT \"Text\", \"Notiz\", \"Leer\" FROM \"rows\" WHERE \"Row\" = 1");
    EXPECT_FALSE(row.field(0, 0).isNull());
    EXPECT_EQ(row.field(0, 1).asText(), note);
    EXPECT_TRUE(row.field(0, 2).isNull());
    // The trace shows each statement with its values.
    EXPECT_EQ(log.text().count("INSERT INTO \"rows\""), 2) << log.text().toStdString();
    EXPECT_TRUE(log.text().contains(quoted)) << log.text().toStdString();

    // A character outside WIN1252, a text longer than its column, no number.
    const std::pair<int, QString> faultyValues[] = {
        {2, QStringLiteral("\u0416")}, {2, QString(21, 'x')}, {3, "eins"}};
    for (const auto& [position, faulty] : faultyValues) {
        std::vector<ImportStatement> record = {insertRow(2, 0), insertRow(2, 1), insertRow(2, 2)};
        record[1].Values[position] = faulty;
        EXPECT_EQ(execute(2, record), ImportRecordResult::Discarded) << faulty.toStdString();
        EXPECT_TRUE(rowsOf(2).isEmpty()) << faulty.toStdString();
    }
}
