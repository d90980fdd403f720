#include "core/uFormDialog.h"

#include "platform/ui/TerminationSignals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <csignal>

#include <gtest/gtest.h>

using namespace k4::core;

namespace {

// A main window whose closing work is seen from outside.
class ClosingWindow : public QWidget {
public:
    bool closingWorkDone = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        closingWorkDone = true;
        event->accept();
    }
};

// The program as main() sets it up: the signals end it, a main window is open.
class ProgramEnding : public ::testing::TestWithParam<int> {
protected:
    ProgramEnding() {
        QObject::connect(&termination, &k4::ui::TerminationSignals::received, &termination,
                         &k4::ui::TerminationSignals::endProgram);
        window.show();
    }

    // The program's main loop; 1 when it had not ended after five seconds.
    static int runMainLoop() {
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(5000);
        return QApplication::exec();
    }

    k4::ui::TerminationSignals termination;
    ClosingWindow window;
    const int signalNumber = GetParam();
};

} // namespace

// A session's end (SIGTERM, or SIGHUP when the terminal goes) arrives while
// the start-up message dialog waits for an answer, before the main loop runs:
// the dialog ends as if cancelled, the main loop that follows ends at once and
// the window's closing work runs.
TEST_P(ProgramEnding, TheSignalEndsTheProgramInOrderWhileTheStartUpDialogIsOpen) {
    QTimer::singleShot(100, [this] { std::raise(signalNumber); });
    QElapsedTimer clock;
    clock.start();
    k4::sys::DialogRequest request{
        QStringLiteral("Klarion4"), QStringLiteral("Der Datenbankserver ist veraltet."), {}};
    request.buttons[0] = {true, QStringLiteral("&OK"), {}};
    EXPECT_EQ(RunDialog(request), k4::sys::kDialogThird);

    EXPECT_EQ(runMainLoop(), 0);
    EXPECT_TRUE(window.closingWorkDone);
    EXPECT_LT(clock.elapsed(), 5000);
}

// The signal arrives while the main loop runs a nested event loop (a window
// waiting for something): that loop and the main loop end, the window closes.
TEST_P(ProgramEnding, TheSignalEndsANestedEventLoopAndTheMainLoop) {
    bool nestedLoopEnded = false;
    QTimer::singleShot(0, [this, &nestedLoopEnded] {
        QEventLoop waiting;
        QTimer::singleShot(100, [this] { std::raise(signalNumber); });
        waiting.exec();
        nestedLoopEnded = true;
    });
    EXPECT_EQ(runMainLoop(), 0);
    EXPECT_TRUE(nestedLoopEnded);
    EXPECT_TRUE(window.closingWorkDone);
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramEnding, ::testing::Values(SIGTERM, SIGHUP));
