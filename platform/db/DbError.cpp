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

} // namespace k4::db
