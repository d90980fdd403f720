/*
 * Sets up and takes down what a program needs around its main loop; RunMainLoop must run while a
 * ProgramSession exists.
 */
#include "ProgramSession.h"

namespace k4::ui {

Q_LOGGING_CATEGORY(lcProgram, "klarion4.program", QtWarningMsg)

ProgramSession::ProgramSession(int& argc, char** argv, const QString& name,
                               std::unique_ptr<sys::SystemServices> services)
    : m_application(argc, argv) {
    QObject::connect(&m_termination, &TerminationSignals::received, &m_termination, [this](int signalNumber) {
        qCInfo(lcProgram) << "signal" << signalNumber << "received, the program ends";
        m_termination.endProgram();
    });
    QApplication::setApplicationName(name);
    m_previousServices = sys::installServices(std::move(services));
}

ProgramSession::~ProgramSession() {
    // The earlier services return first, then the client shuts down while the signal handlers and
    // the application object still exist; members are destroyed in reverse order of declaration
    // only after this body.
    sys::installServices(std::move(m_previousServices));
    m_client.shutDown();
}

int RunMainLoop() {
    qCInfo(lcProgram) << "main loop running";
    const int exitCode = QApplication::exec();
    qCInfo(lcProgram) << "main loop ended with" << exitCode;
    return exitCode;
}

} // namespace k4::ui
