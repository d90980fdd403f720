#include "GuardedApplication.h"

#include "platform/db/DbLog.h"

namespace k4::ui {

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv) {
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::DbError& error) {
        db::logDbError(error);
    }
    return false;
}

} // namespace k4::ui
