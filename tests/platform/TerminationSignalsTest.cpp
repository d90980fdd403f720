#include "platform/ui/TerminationSignals.h"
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
}
