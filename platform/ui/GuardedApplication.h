#pragma once

#include <QApplication>

namespace k4::ui {

// The last net of the silent database error policy: a database error that
// escapes a handler is logged and dropped here, so exceptions never cross Qt's
// event dispatch.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace k4::ui
