/*
 * Wraps Qt's delivery of each event in a try block and logs what escapes, database errors through
 * their own log and others under the category below.
 */
#include "GuardedApplication.h"

#include "platform/db/DbLog.h"

#include <QLoggingCategory>

#include <exception>

namespace k4::ui {

Q_LOGGING_CATEGORY(lcEvents, "klarion4.events")

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv) {
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::DbError& error) {
        db::logDbError(error);
    } catch (const std::exception& error) {
        qCCritical(lcEvents).noquote() << "exception in an event handler, event" << event->type()
                                       << "dropped:" << QString::fromLocal8Bit(error.what());
    } catch (...) {
        qCCritical(lcEvents).noquote()
            << "unknown exception in an event handler, event" << event->type() << "dropped";
    }
    // Reached only after an exception: the event is reported as not handled, whatever the handler
    // had done before it threw.
    return false;
}

} // namespace k4::ui
