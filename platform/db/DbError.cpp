#include "DbError.h"

#include <ibase.h>

namespace k4::db {

DbError::DbError(QString message, long sqlCode, long engineCode, QString statement)
    : std::runtime_error(message.toStdString())
    , m_message(std::move(message))
    , m_sqlCode(sqlCode)
    , m_engineCode(engineCode)
    , m_statement(std::move(statement)) {
}

bool DbError::isLoginRefused() const {
    return m_engineCode == isc_login || m_message.contains(QLatin1String("password are not defined"));
}

bool DbError::isUnreachable() const {
    return m_engineCode == isc_network_error;
}

bool DbError::isConnectionLost() const {
    switch (m_engineCode) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_lost_db_connection:
    case isc_conn_lost:
    case isc_att_shutdown:
    case isc_shutdown:
        return true;
    default:
        return false;
    }
}

} // namespace k4::db
