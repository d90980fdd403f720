#include "ClientLibrary.h"

#include "Connection.h"
#include "DbLog.h"

#include <ibase.h>

#include <mutex>
#include <utility>

namespace k4::db {

namespace {

// How long the client library may take to end its own threads and attachments.
constexpr unsigned kShutdownTimeoutMs = 5000;

// Asked by the client library before it shuts down; non-zero declines. Only the
// shutdown it starts on a termination signal is declined: the program ends
// then through its own handler.
extern "C" int confirmShutdown(const int reason, const int /*mask*/, void* /*argument*/) {
    return reason == fb_shutrsn_signal ? 1 : 0;
}

void declineSignalShutdown() {
    ISC_STATUS_ARRAY status = {};
    if (fb_shutdown_callback(status, confirmShutdown, fb_shut_confirmation, nullptr) != 0)
        logFailure(QStringLiteral("the client library's shutdown on signals could not be declined"));
}

} // namespace

ClientLibrary::ClientLibrary() {
    // The callback stays registered for the life of the process: once is enough.
    static std::once_flag declined;
    std::call_once(declined, declineSignalShutdown);
}

ClientLibrary::~ClientLibrary() {
    shutDown();
}

void ClientLibrary::shutDown() noexcept {
    if (std::exchange(m_shutDown, true))
        return;
    disconnectAll();
    if (fb_shutdown(kShutdownTimeoutMs, fb_shutrsn_app_stopped) != 0)
        logFailure(QStringLiteral("the client library did not shut down cleanly"));
}

} // namespace k4::db
