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

// A text parameter that the database cannot hold as it stands, found before
// anything of the statement is sent: a character outside the connection's
// character set (it would arrive as '?'), or a text longer than the parameter
// takes (the column's length, or the largest text the client sends in one
// message). Nothing is stored changed; the statement does not run. message()
// is German and names the parameter and the offending character or the
// lengths, never the text itself. The codes are those the server gives for the
// same fault.
class TextParameterError : public DbError {
public:
    enum class Fault { Unrepresentable, TooLong };

    // parameter: the name of a ':Name' parameter, else the 1-based position.
    static TextParameterError unrepresentable(QString parameter, QString character, qsizetype position,
                                              QString statement);
    static TextParameterError tooLong(QString parameter, qsizetype length, qsizetype limit,
                                      QString statement);

    Fault fault() const { return m_fault; }
    const QString& parameter() const { return m_parameter; }
    // Unrepresentable: the first such character and its 0-based index in the text.
    const QString& character() const { return m_character; }
    qsizetype position() const { return m_position; }
    // TooLong: the text's length and the most the parameter takes, in characters.
    qsizetype length() const { return m_length; }
    qsizetype limit() const { return m_limit; }

private:
    TextParameterError(Fault fault, QString message, long engineCode, QString parameter, QString statement);

    Fault m_fault;
    QString m_parameter;
    QString m_character;
    qsizetype m_position = 0;
    qsizetype m_length = 0;
    qsizetype m_limit = 0;
};

// A usage fault in our own code (a parameter that a statement does not have, a
// field name that a result does not carry). Not a server error: it is not
// swallowed by the silent error policy.
class UsageError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

} // namespace k4::db
