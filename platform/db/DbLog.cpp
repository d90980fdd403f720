#include "DbLog.h"

#include <QRegularExpression>

namespace k4::db {

Q_LOGGING_CATEGORY(lcDatabase, "klarion4.db")

namespace {

// The server quotes the offending value in its conversion and validation
// messages ("conversion error from string "…"", "value "…"") and the key values
// of a key violation ("Problematic key value is ("Name" = 'Müller')"); any
// other single-quoted text of a message is a value, too (names are
// double-quoted).
struct ValuePatterns {
    QString hidden = QStringLiteral("***");
    QRegularExpression quotedValue{QStringLiteral(R"(((?:from string|value) ")[^\n]*("))")};
    QRegularExpression keyValue{QStringLiteral(R"((=\s*)(?:'(?:[^']|'')*'|[^,)\n]+))")};
    QRegularExpression keyList{QStringLiteral(R"(Problematic key value is \([^\n]*\))")};
    QRegularExpression literal{QStringLiteral(R"('(?:[^'\n]|'')*')")};
};

// Never destroyed: the log is written until the process ends, also by the
// destructors of static objects that run after those of this file.
const ValuePatterns& valuePatterns() {
    static const ValuePatterns* const patterns = new ValuePatterns;
    return *patterns;
}

QString hideValues(QString message) {
    const auto& [hidden, quotedValue, keyValue, keyList, literal] = valuePatterns();
    message.replace(quotedValue, QStringLiteral("\\1") + hidden + QStringLiteral("\\2"));
    QRegularExpressionMatchIterator keys = keyList.globalMatch(message);
    QString result;
    qsizetype done = 0;
    while (keys.hasNext()) {
        const QRegularExpressionMatch match = keys.next();
        QString list = match.captured(0);
        list.replace(keyValue, QStringLiteral("\\1") + hidden);
        result += message.mid(done, match.capturedStart() - done) + list;
        done = match.capturedEnd();
    }
    result += message.mid(done);
    result.replace(literal, QLatin1Char('\'') + hidden + QLatin1Char('\''));
    return result;
}

} // namespace

bool traceOn() {
    return qEnvironmentVariable("KLARION4_DB_TRACE") == QLatin1String("1");
}

QString loggedMessage(const QString& message) {
    return traceOn() ? message : hideValues(message);
}

void logDbError(const DbError& error) {
    qCWarning(lcDatabase).noquote() << "database error" << error.sqlCode() << error.engineCode()
                                    << loggedMessage(error.message())
                                    << (error.statement().isEmpty() ? QString() : "in: " + error.statement());
}

void logFailure(const QString& message, const QString& statement) {
    qCWarning(lcDatabase).noquote() << loggedMessage(message)
                                    << (statement.isEmpty() ? QString() : "in: " + statement);
}

} // namespace k4::db
