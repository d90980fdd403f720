#include "DbLog.h"

namespace k4::db {

Q_LOGGING_CATEGORY(lcDatabase, "klarion4.db")

void logDbError(const DbError& error) {
    qCWarning(lcDatabase).noquote() << "database error" << error.sqlCode() << error.engineCode()
                                    << error.message()
                                    << (error.statement().isEmpty() ? QString() : "in: " + error.statement());
}

void logFailure(const QString& message, const QString& statement) {
    qCWarning(lcDatabase).noquote() << message << (statement.isEmpty() ? QString() : "in: " + statement);
}

} // namespace k4::db
