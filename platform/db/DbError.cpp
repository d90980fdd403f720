/*
 * Builds the errors of the database layer and sorts them by engine code. The predicates let a
 * caller tell a refused login, a failed network request and a lost attachment apart. The two
 * factories make errors for text parameters: each one composes the German message first, then
 * fills the fields that belong to its kind of fault.
 */
#include "DbError.h"

#include "platform/text/Codec.h"

#include <ibase.h>

namespace k4::db {

// The base class is initialised before the members, so what() gets its UTF-8 copy while message
// still holds the text; only then is it moved into m_message.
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

// Wider than isUnreachable(): isc_network_error satisfies both, while the read, write and shutdown
// codes count only here.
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

namespace {

// A parameter that parses as an integer is a position: 3 becomes Parameter 3, while Name is put in
// double quotes.
QString parameterForMessage(const QString& parameter) {
    bool positional = false;
    parameter.toInt(&positional);
    return positional ? QStringLiteral("Parameter ") + parameter
                      : QLatin1Char('"') + parameter + QLatin1Char('"');
}

} // namespace

TextParameterError::TextParameterError(Fault fault, QString message, long engineCode, QString parameter,
                                       QString statement)
    : DbError(std::move(message), 0, engineCode, std::move(statement))
    , m_fault(fault)
    , m_parameter(std::move(parameter)) {
}

TextParameterError TextParameterError::unrepresentable(QString parameter, QString character,
                                                       qsizetype position, QString statement) {
    // The message has to be composed before parameter and character are moved away below. The
    // position is 0-based in the error but counted from 1 in the text, so index 4 reads as Stelle
    // 5.
    const QString message =
        QStringLiteral("Der Text für %1 enthält an Stelle %2 das Zeichen %3, das die Datenbank nicht "
                       "speichern kann.")
            .arg(parameterForMessage(parameter))
            .arg(position + 1)
            .arg(text::characterForMessage(character));
    TextParameterError error(Fault::Unrepresentable, message, isc_transliteration_failed,
                             std::move(parameter), std::move(statement));
    error.m_character = std::move(character);
    error.m_position = position;
    return error;
}

TextParameterError TextParameterError::tooLong(QString parameter, qsizetype length, qsizetype limit,
                                               QString statement) {
    const QString message = QStringLiteral("Der Text für %1 ist %2 Zeichen lang; die Datenbank nimmt hier "
                                           "höchstens %3 Zeichen auf.")
                                .arg(parameterForMessage(parameter))
                                .arg(length)
                                .arg(limit);
    TextParameterError error(Fault::TooLong, message, isc_string_truncation, std::move(parameter),
                             std::move(statement));
    error.m_length = length;
    error.m_limit = limit;
    return error;
}

} // namespace k4::db
