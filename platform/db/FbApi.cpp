/*
 * Gives access to the Firebird client's master interface and turns its exceptions into DbError,
 * with formatted text, SQL code and engine code.
 */
#include "FbApi.h"

#include <ibase.h>

namespace k4::db::fb {

Firebird::IMaster* master() {
    static Firebird::IMaster* const instance = Firebird::fb_get_master_interface();
    return instance;
}

Firebird::IUtil* util() {
    return master()->getUtilInterface();
}

Status::Status()
    : m_status(master()->getStatus())
    , m_wrapper(m_status) {
}

Status::~Status() {
    m_status->dispose();
}

DbError toDbError(const Firebird::FbException& error, const QString& statement) {
    Firebird::IStatus* status = error.getStatus();
    char text[2048];
    util()->formatStatus(text, sizeof text, status);
    const intptr_t* vector = status->getErrors();
    // The second element is an engine code only when the first is the isc_arg_gds tag; otherwise
    // the code is 0.
    const long engineCode = (vector[0] == isc_arg_gds) ? static_cast<long>(vector[1]) : 0;
    const long sqlCode = isc_sqlcode(reinterpret_cast<const ISC_STATUS*>(vector));
    return DbError(QString::fromLocal8Bit(text).trimmed(), sqlCode, engineCode, statement);
}

} // namespace k4::db::fb
