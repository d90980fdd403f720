/*
 * Checks the database helpers: how the connect string is built from the configuration file, what a
 * single-value query returns, and how failures are reported. The fixture activates a test
 * database, and its tests work either through helpers that connect by themselves or through the
 * shared connection dbMain(). Tests that connect dbMain() also disconnect it, because it outlives
 * the fixture's database.
 */
#include "core/uMisc.h"

#include "platform/db/DbError.h"
#include "platform/sys/IniFile.h"

#include "support/ScopedEnvironment.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace k4::core;

using k4::test::ScopedEnvironment;
using k4::test::TestDatabase;

namespace {

// Creates the folder first, as a new temporary program folder is empty. Loading before saving
// keeps the other entries when the file already exists, as it may for an activated test database.
void writeNetwork(const QString& programFolder, const QString& server, const QString& port) {
    QDir().mkpath(programFolder + "/daten");
    k4::sys::IniFile ini(programFolder + "/daten/Klarion4.ini");
    ini.load();
    ini.setValue("Network", "ServerIP", server);
    ini.setValue("Network", "ServerPort", port);
    ASSERT_TRUE(ini.save());
}

} // namespace

TEST(DatabaseConnectString, TakesServerAndPortFromTheConfigurationWithDefaults) {
    struct Case {
        QString server, port, expected;
    };
    const Case cases[] = {
        {"", "", "localhost/3050:klarion4"},
        {"  server1 ", "3051", "server1/3051:klarion4"},
        {"10.0.0.5", " ", "10.0.0.5/3050:klarion4"},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        ScopedEnvironment program("KLARION4_PROGRAM_DIR", folder.path().toLocal8Bit());
        writeNetwork(folder.path(), c.server, c.port);
        EXPECT_EQ(DatabaseConnectString(), c.expected);
    }
    EXPECT_EQ(DatabaseUser(), "APPLICATION");
    EXPECT_EQ(DatabaseCharset(), "WIN1252");
    EXPECT_TRUE(DatabaseClientLibrary().startsWith("libfbclient.so"));
}

class SharedHelpers : public ::testing::Test {
protected:
    void SetUp() override { database.activate(); }
    TestDatabase database;
};

TEST_F(SharedHelpers, QueryValueGivesABlankForNoRowAndTheTextOfTheFirstField) {
    // A single blank stands for a missing row and for an empty text alike, so callers cannot tell
    // the two apart. COUNT yields a row even when nothing matches, hence "0". A failing statement
    // throws and does not turn into a blank.
    EXPECT_EQ(
        QueryValue("SELECT \"SectionValue\" FROM \"tblsys_ini\" WHERE \"SectionKey\" = ?", {"NoSuchKey"}),
        " ");
    EXPECT_EQ(QueryValue("SELECT COUNT(*) FROM \"tblsys_ini\" WHERE \"SectionKey\" = ?", {"NoSuchKey"}), "0");
    EXPECT_EQ(QueryValue("SELECT \"SectionValue\" FROM \"tblsys_ini\" WHERE \"SectionKey\" = ?",
                         {"DatabaseVersion"}),
              "Klarion4 1.19");
    EXPECT_EQ(QueryValue("SELECT '' FROM RDB$DATABASE"), " ");
    EXPECT_THROW(QueryValue("SELECT * FROM \"missing\""), k4::db::DbError);
}

TEST_F(SharedHelpers, ServerVersionTextReportsTheServerOrWhyItFailed) {
    EXPECT_TRUE(ServerVersionText().contains("Firebird 3.0")) << ServerVersionText().toStdString();
    {
        ScopedEnvironment wrong("KLARION4_APPLICATION_PASSWORD", "wrong-password");
        EXPECT_EQ(ServerVersionText(), "Datenbankfehler: Anmeldung fehlgeschlagen!");
    }
    // Listening briefly makes the system pick a free port. Once closed, nothing answers there, so
    // the connection fails without relying on a fixed port number.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString closedPort = QString::number(probe.serverPort());
    probe.close();
    writeNetwork(database.programFolder(), "127.0.0.1", closedPort);
    EXPECT_EQ(ServerVersionText(), "Datenbankfehler: Keine Antwort des Servers!");
}

TEST_F(SharedHelpers, ImportExportRunningFollowsTheImportLockRow) {
    // ImportExportRunning reads through this shared connection, so the same one is connected here
    // and used to set the lock.
    k4::db::Connection& connection = dbMain();
    connection.connect(DatabaseConnectParams());
    EXPECT_FALSE(ImportExportRunning());
    ASSERT_TRUE(connection.execute(
        "UPDATE \"tblsys_status\" SET \"Wert_Integer\" = ? WHERE \"Beschreibung\" = ?", {1, "SynBlocking"}));
    EXPECT_TRUE(ImportExportRunning());
    connection.disconnect();
}

// The administrator ends the shared connection's attachment on the server, as
// a server restart or a network drop would: the next use connects again.
TEST_F(SharedHelpers, ALostSharedConnectionIsConnectedAgainAtTheNextUse) {
    const QString currentConnection = "SELECT CURRENT_CONNECTION FROM RDB$DATABASE";
    const auto admin = database.connectAdmin();
    // Ends the given connection's attachment from the administrator's side by deleting its row in
    // Firebird's monitoring table. It returns the old number, so the caller can show that a later
    // attachment is a different one.
    const auto kill = [&](k4::db::Connection& connection) {
        const QString id = k4::test::valueOf(connection, currentConnection);
        EXPECT_TRUE(
            admin->execute("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = ?", {id.toLongLong()}));
        return id;
    };
    dbMain().connect(DatabaseConnectParams());

    const QString killed = kill(dbMain());
    const QString after = k4::test::valueOf(dbMain(), currentConnection);
    EXPECT_FALSE(after.isEmpty());
    EXPECT_NE(after, killed);

    // Loses the connection a second time, so that reconnecting is tried with execute as well as
    // with a query.
    kill(dbMain());
    EXPECT_TRUE(dbMain().execute(
        "UPDATE \"tblsys_status\" SET \"Wert_Integer\" = 0 WHERE \"Beschreibung\" = ?", {"SynBlocking"}));
    EXPECT_FALSE(ImportExportRunning());
    dbMain().disconnect();

    // Other connections report the loss and stay lost.
    k4::db::Connection other;
    other.connect(DatabaseConnectParams());
    kill(other);
    EXPECT_THROW(k4::test::valueOf(other, currentConnection), k4::db::DbError);
}
