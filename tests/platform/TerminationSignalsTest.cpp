#include "platform/ui/TerminationSignals.h"
#include "platform/db/ClientLibrary.h"
#include "platform/db/Connection.h"

#include "support/TestDatabase.h"

#include <QEventLoop>
#include <QTimer>

#include <csignal>

#include <gtest/gtest.h>

// The database client installs handlers of its own for SIGTERM and SIGINT when
// it is first used; ours, installed before, must still be reached.
TEST(TerminationSignals, SigtermReachesTheEventLoopAfterTheDatabaseClientWasUsed) {
    k4::ui::TerminationSignals signals;
    k4::test::TestDatabase database;
    // As main() has it: without it the client library would shut the
    // connections down on its own thread, racing the program's end.
    k4::db::ClientLibrary client;
    k4::db::Connection connection;
    connection.connect(database.applicationParams());

    int received = 0;
    QEventLoop loop;
    QObject::connect(&signals, &k4::ui::TerminationSignals::received, &loop, [&](int number) {
        received = number;
        loop.quit();
    });
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(received, SIGTERM);
    // The windows' closing work still reaches the database.
    EXPECT_TRUE(connection.execute("UPDATE \"tblsys_status\" SET \"Wert_Integer\" = 0 WHERE 1 = 0"));
}
