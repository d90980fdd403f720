#include "TerminationSignals.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace k4::ui {

namespace {

// The write end is used from the signal handler, which may only call
// async-signal-safe functions such as write().
int g_sockets[2] = {-1, -1};

const int kHandledSignals[] = {SIGTERM, SIGHUP, SIGINT};

// How often the ending is pushed on while dialogs and windows close.
constexpr int kEndingStepMs = 50;

extern "C" void forwardSignal(int signalNumber) {
    const auto byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_sockets[0], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_sockets) != 0)
        return;
    m_notifier = new QSocketNotifier(g_sockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    struct sigaction action {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kHandledSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    if (g_sockets[0] < 0)
        return;
    for (const int signalNumber : kHandledSignals)
        std::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    ::close(g_sockets[0]);
    ::close(g_sockets[1]);
    g_sockets[0] = g_sockets[1] = -1;
}

void TerminationSignals::readSignal() {
    unsigned char byte = 0;
    if (::read(g_sockets[1], &byte, 1) == 1)
        Q_EMIT received(byte);
}

void TerminationSignals::endProgram() {
    if (!m_ending) {
        m_ending = new QTimer(this);
        m_ending->setInterval(kEndingStepMs);
        connect(m_ending, &QTimer::timeout, this, &TerminationSignals::endProgramStep);
        m_ending->start();
    }
    endProgramStep();
}

void TerminationSignals::endProgramStep() {
    // Modal dialogs first, as if cancelled: each returns from its own event
    // loop, and the code that opened it goes on before the windows close.
    bool dialogOpen = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || !widget->isModal())
            continue;
        dialogOpen = true;
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else
            widget->close();
    }
    if (dialogOpen)
        return;
    QApplication::closeAllWindows();
    // Leaves every running event loop, the main loop last; a window that
    // refused to close does not keep the program alive.
    QCoreApplication::exit(0);
}

} // namespace k4::ui
