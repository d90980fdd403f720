#pragma once

#include <QObject>

class QSocketNotifier;

namespace k4::ui {

// Turns SIGTERM and SIGINT into a signal on the event loop, so that the
// program can close its windows in order (saving positions, releasing record
// locks) when the session ends. Install it before the database client is first
// used: the client chains the handlers it finds in place.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace k4::ui
