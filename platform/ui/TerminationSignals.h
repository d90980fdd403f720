#pragma once

#include <QObject>

class QSocketNotifier;
class QTimer;

namespace k4::ui {

// Turns SIGTERM, SIGHUP and SIGINT into a signal on the event loop, so that the
// program can close its windows in order (saving positions, releasing record
// locks) when the session ends. Install it before the database client is first
// used: the client chains the handlers it finds in place.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Ends the program in order, also while a modal dialog or another nested
    // event loop runs: open dialogs are closed as if cancelled (and any that
    // opens later too), then every window is asked to close, so that its
    // closing work runs, and every event loop is left. Repeats until the
    // program's main loop has ended, which covers a dialog shown before the
    // main loop starts.
    void endProgram();

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readSignal();
    void endProgramStep();

    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_ending = nullptr;
};

} // namespace k4::ui
