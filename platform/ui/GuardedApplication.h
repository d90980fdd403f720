#pragma once

#include <QApplication>

namespace k4::ui {

// The last net of the silent error policy: any exception that escapes a
// handler (a database error or another fault) is logged and dropped here, so
// exceptions never cross Qt's event dispatch and the event loop goes on.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace k4::ui
