#pragma once

#include <QString>

#include <stdexcept>

namespace k4::db {

// A failure reported by the database server or the client library. Carries what
// is needed to diagnose it: the client's own message text, the SQL code, the
// engine's error code and the statement that failed. Never carries credentials.
class DbError : public std::runtime_error {
public:
    DbError(QString message, long sqlCode, long engineCode, QString statement = {});

    const QString& message() const { return m_message; }
    long sqlCode() const { return m_sqlCode; }
    long engineCode() const { return m_engineCode; }
    const QString& statement() const { return m_statement; }

    bool isLoginRefused() const;
    bool isUnreachable() const;
    // The attachment is gone: a network error, the server or the database
    // shut down, or the attachment ended by the administrator.
    bool isConnectionLost() const;

private:
    QString m_message;
    long m_sqlCode;
    long m_engineCode;
    QString m_statement;
};

// A usage fault in our own code (a parameter that a statement does not have, a
// field name that a result does not carry). Not a server error: it is not
// swallowed by the silent error policy.
class UsageError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

} // namespace k4::db
