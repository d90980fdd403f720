#pragma once

namespace k4::db {

// The Firebird client library's share in a program's life. Create it in
// main(), after the handlers of the termination signals are in place and
// before the first connection; it lives until the program's last step.
//
// On SIGINT and SIGTERM the client library would shut every attachment of the
// process down on a thread of its own, while the program's own handler is
// still closing the windows: their closing work (saving, releasing record
// locks, clearing the import lock) would find every connection gone. This
// object declines that shutdown, so the program ends the way a user's close
// does, and shuts the client down itself when everything else is done.
class ClientLibrary {
public:
    ClientLibrary();
    ~ClientLibrary();
    ClientLibrary(const ClientLibrary&) = delete;
    ClientLibrary& operator=(const ClientLibrary&) = delete;

    // Detaches every connection still attached (a failure goes to the debug
    // log), then shuts the client library down. Runs once; the destructor
    // calls it. Only when no other thread uses a connection any more.
    void shutDown() noexcept;

private:
    bool m_shutDown = false;
};

} // namespace k4::db
