/*
 * Runs the TDatabase wrapper against a real Firebird database. A test connects with a numbered
 * kind, runs statements and reads the results from DataSet; user, character set and protocol are
 * asked of the engine itself. The last test covers how failures come back and what they leave of
 * the transaction.
 */
#include "exchange/transfer/uDatabase.h"

#include "support/TestDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace k4::exchange;
using k4::test::TestDatabase;

namespace {

// The monitoring table has one row per attachment, and CURRENT_CONNECTION picks the one that runs
// the query. The protocol is NULL when no network is involved.
const QString kOwnAttachment =
    QStringLiteral("SELECT TRIM(MON$USER), MON$CHARACTER_SET_ID, MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS "
                   "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");

} // namespace

class TDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { database.activate(); }
    TestDatabase database;
};

TEST_F(TDatabaseTest, AdministratorKindsConnectAsSysdbaWithWin1252) {
    for (ConnectionKind kind : {1, 2, 4}) {
        TDatabase wrapper;
        ASSERT_TRUE(wrapper.Connect(kind, database.connectString())) << int(kind);
        EXPECT_TRUE(wrapper.Connected);
        // A password is sent, but the diagnostics never hand it out.
        ASSERT_TRUE(wrapper.connectParams().password.has_value());
        EXPECT_TRUE(wrapper.connectParams().password->isEmpty());
        wrapper.OpenQuery(kOwnAttachment);
        EXPECT_EQ(wrapper.DataSet.fields(0).asString(), "SYSDBA");
        EXPECT_EQ(wrapper.DataSet.fields(1).asInteger(), 53); // WIN1252
        EXPECT_FALSE(wrapper.DataSet.fields(2).isNull());     // over the network
        EXPECT_TRUE(wrapper.Disconnect());
        EXPECT_FALSE(wrapper.Connected);
    }
}

TEST_F(TDatabaseTest, LegacyKindOpensAFileWithoutUserNameOrPasswordInWin1251) {
    QTemporaryDir dir;
    const QString legacyFile = dir.filePath("ravek2.gdb");
    ASSERT_TRUE(QFile::copy(database.file(), legacyFile));

    TDatabase wrapper;
    // This kind gets a plain file path, where the others get a connect string.
    ASSERT_TRUE(wrapper.Connect(3, legacyFile));
    EXPECT_FALSE(wrapper.connectParams().user.has_value());
    EXPECT_FALSE(wrapper.connectParams().password.has_value());
    wrapper.OpenQuery(kOwnAttachment);
    EXPECT_EQ(wrapper.DataSet.fields(1).asInteger(), 52); // WIN1251
    EXPECT_TRUE(wrapper.DataSet.fields(2).isNull());      // the embedded engine, no network
}

TEST_F(TDatabaseTest, FailuresAreReportedByResultOnly) {
    TDatabase wrapper;
    // A failed Connect returns false without throwing, and the same wrapper can connect
    // afterwards, as the next step shows.
    EXPECT_FALSE(wrapper.Connect(3, "/nonexistent/folder/ravek2.gdb"));
    EXPECT_FALSE(wrapper.Connected);

    ASSERT_TRUE(wrapper.Connect(4, database.connectString()));
    wrapper.OpenQuery("SELECT \"SectionValue\" FROM \"tblsys_ini\" WHERE \"SectionKey\" = ?", {"NoSuchKey"});
    // Finding no row is not a failure: the data set is open but already at its end.
    EXPECT_TRUE(wrapper.DataSet.eof());
    EXPECT_TRUE(wrapper.Transaction.isActive());

    EXPECT_FALSE(wrapper.ExecSQL("UPDATE \"no_such_table\" SET x = 1"));
    EXPECT_TRUE(wrapper.Transaction.isActive()); // untouched by the failed statement
    EXPECT_TRUE(wrapper.ExecSQL(
        "UPDATE \"tblsys_status\" SET \"Wert_Integer\" = 1 WHERE \"Beschreibung\" = ?", {"SynBlocking"}));
    // Reads the new value back through the same wrapper, with no explicit commit in between.
    wrapper.OpenQuery(
        "SELECT \"Wert_Integer\" FROM \"tblsys_status\" WHERE \"Beschreibung\" = 'SynBlocking'");
    EXPECT_EQ(wrapper.DataSet.fields(0).asInteger(), 1);
}
