/*
 * Checks that exceptions thrown while Qt delivers events do not end the program. One test wraps a
 * slot in silently() and lets a failing query throw inside it; the other two let exceptions escape
 * from an event handler and from plain timer slots, so that the application object has to catch
 * them. Where a loop runs, a later timer both proves that it survived and ends it.
 */
#include "platform/db/EventGuard.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <stdexcept>

#include <gtest/gtest.h>

using namespace k4::db;

namespace {

class ThrowingObject : public QObject {
public:
    int handled = 0;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            ++handled;
            // Thrown after counting, so that handled shows the event arrived although its handler
            // did not finish.
            throw DbError("lock conflict", -913, 335544345);
        }
        return QObject::event(e);
    }
};

} // namespace

TEST(EventGuard, AServerErrorInAGuardedSlotEndsItSilentlyAndTheEventLoopGoesOn) {
    k4::test::TestDatabase database;
    Connection connection;
    connection.connect(database.applicationParams());

    bool reachedAfterFailure = false;
    bool laterEventRan = false;
    QEventLoop loop;
    // The failing select unwinds the lambda, which destroys the transaction before the guard
    // swallows the error; the connection can then start a new one below.
    QTimer::singleShot(0, &loop, silently([&] {
                           Transaction transaction(connection);
                           select(transaction, "SELECT * FROM \"no_such_table\"");
                           reachedAfterFailure = true;
                       }));
    QTimer::singleShot(10, &loop, [&] {
        laterEventRan = true;
        loop.quit();
    });
    loop.exec();

    EXPECT_FALSE(reachedAfterFailure);
    EXPECT_TRUE(laterEventRan);
    // The connection is still usable.
    Transaction transaction(connection);
    EXPECT_EQ(select(transaction, "SELECT 1 FROM RDB$DATABASE").rowCount(), 1);
}

TEST(EventGuard, TheApplicationDropsADatabaseErrorThatEscapesAnEventHandler) {
    ThrowingObject object;
    QEvent direct(QEvent::User);
    // The exception is dropped inside the delivery, and the event counts as not handled.
    EXPECT_FALSE(QCoreApplication::sendEvent(&object, &direct));
    // Posted events belong to Qt, which deletes them, hence the new; the one sent directly may
    // live on the stack.
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(object.handled, 2);
}

namespace {

// A Qt message handler is a plain function pointer and cannot capture, so the lines are collected
// in a global that the test clears first.
QStringList g_logged;

void collectLog(QtMsgType, const QMessageLogContext& context, const QString& message) {
    g_logged.append(QString::fromLatin1(context.category) + ": " + message);
}

} // namespace

// Not only database errors: any exception from a slot is logged and dropped,
// and the program goes on.
TEST(EventGuard, TheApplicationLogsAnyExceptionThatEscapesASlotAndGoesOn) {
    g_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectLog);
    bool laterEventRan = false;
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [] { throw std::runtime_error("Zahl erwartet"); });
    // An int carries no what() text, so the log can name it only as an unknown exception.
    QTimer::singleShot(0, &loop, [] { throw 42; });
    QTimer::singleShot(10, &loop, [&] {
        laterEventRan = true;
        loop.quit();
    });
    loop.exec();
    // Restored before the checks, since a failing ASSERT leaves the test at once.
    qInstallMessageHandler(previous);

    EXPECT_TRUE(laterEventRan);
    ASSERT_EQ(g_logged.size(), 2) << g_logged.join("\n").toStdString();
    EXPECT_TRUE(g_logged[0].startsWith("klarion4.events: ")) << g_logged[0].toStdString();
    EXPECT_TRUE(g_logged[0].contains("Zahl erwartet"));
    EXPECT_TRUE(g_logged[1].contains("unknown exception"));
}
