#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace k4::ui {

// The hourglass and the window disabled while an action runs; both come back
// whatever way the action ends, also when it fails.
class BusyWindow {
public:
    explicit BusyWindow(QWidget* window)
        : m_window(window) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        window->setEnabled(false);
    }
    ~BusyWindow() {
        if (m_window)
            m_window->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    QPointer<QWidget> m_window;
};

} // namespace k4::ui
