#pragma once

#include "GuardedApplication.h"
#include "TerminationSignals.h"

#include "platform/db/ClientLibrary.h"
#include "platform/sys/SystemServices.h"

#include <QLoggingCategory>

#include <memory>

namespace k4::ui {

// The program's own lines in the debug log: the main loop's start and end and
// the termination signals. Off unless switched on
// (QT_LOGGING_RULES="klarion4.program.info=true").
Q_DECLARE_LOGGING_CATEGORY(lcProgram)

// What each program of the suite sets up in main() before anything else and
// takes down as its very last step. Set up in this order:
// - the application object;
// - the termination signals: SIGTERM, SIGHUP and SIGINT end the program in
//   order through TerminationSignals::endProgram, as if the user closed its
//   windows; in place before the database client is first used;
// - the database client, whose own shutdown on those signals is declined, so
//   that the windows' closing work (saving, releasing record locks, clearing
//   the import lock) runs on live connections;
// - the system services the windows ask (dialogs, files, the workstation).
// Taken down in reverse once the program's windows are gone: the services,
// then every connection still attached and the database client, then the
// signal handlers and the application object.
class ProgramSession {
public:
    ProgramSession(int& argc, char** argv, const QString& name,
                   std::unique_ptr<sys::SystemServices> services);
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

private:
    GuardedApplication m_application;
    TerminationSignals m_termination;
    db::ClientLibrary m_client;
    std::unique_ptr<sys::SystemServices> m_previousServices;
};

// The program's main loop, with its start and end in the debug log; the
// program's exit code.
int RunMainLoop();

} // namespace k4::ui
