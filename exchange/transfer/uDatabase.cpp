/*
 * Owns one attachment with its transaction, open result and cache of prepared statements, and
 * keeps them in step. A caller connects, then reads through OpenQuery, which starts the
 * transaction on demand and takes its statement from Prepared. Results and statements depend on
 * the transaction and the attachment, so teardown runs from the result to the statements, the
 * rollback and, in Disconnect, the attachment. Nothing here commits Transaction.
 */
#include "uDatabase.h"

#include "platform/db/DbLog.h"
#include "platform/db/Query.h"
#include "platform/sys/InstallationSettings.h"

#include <QElapsedTimer>
#include <QScopeGuard>

namespace k4::exchange {

using namespace k4;

TDatabase::TDatabase()
    : TDatabase(db::TransactionOptions{}) {
}

// Start::Later because Database has no attachment yet at this point; OpenQuery starts the
// transaction.
TDatabase::TDatabase(db::TransactionOptions options)
    : Transaction(Database, options, db::Transaction::Start::Later) {
}

TDatabase::~TDatabase() {
    DataSet = {};
    m_prepared.clear();
    // An exception leaving a destructor would end the program, so a failed rollback is logged.
    try {
        Transaction.rollback();
    } catch (const db::DbError& error) {
        db::logDbError(error);
    }
}

bool TDatabase::Connect(ConnectionKind kind, const QString& name) {
    switch (kind) {
    case 1:
    case 2:
    case 4:
        m_params.database = name;
        m_params.user = QStringLiteral("SYSDBA");
        m_params.password = sys::InstallationSettings::load().adminPassword;
        m_params.charset = QStringLiteral("WIN1252");
        m_params.textCodePage.reset();
        m_params.dialect = 3;
        break;
    case 3:
        m_params.database = name;
        m_params.user.reset();
        m_params.password.reset();
        m_params.charset = QStringLiteral("WIN1251");
        // Its texts are Western: umlauts in columns without a character set,
        // which the WIN1251 connection hands over byte for byte.
        m_params.textCodePage = text::Charset::Win1252;
        m_params.dialect = 3;
        break;
    default:
        break;
    }
    // The kept statements go before the connection is replaced, even if the new login then fails.
    m_prepared.clear();
    try {
        Database.connect(m_params);
        Connected = true;
        return true;
    } catch (const db::DbError& error) {
        db::logDbError(error);
    } catch (const std::exception& error) {
        db::logFailure(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

bool TDatabase::Disconnect() {
    try {
        DataSet = {};
        m_prepared.clear();
        // If the rollback throws, the disconnect is skipped and Connected keeps its value.
        Transaction.rollback();
        Database.disconnect();
        Connected = false;
        return true;
    } catch (const db::DbError& error) {
        db::logDbError(error);
    }
    return false;
}

bool TDatabase::ExecSQL(const QString& statement, const db::Params& params) {
    return Database.execute(statement, params);
}

db::ConnectParams TDatabase::connectParams() const {
    db::ConnectParams shown = m_params;
    if (shown.password)
        shown.password = QString();
    return shown;
}

void TDatabase::OpenQuery(const QString& select, const db::Params& params) {
    QElapsedTimer timer;
    timer.start();
    // Counted however the query ends.
    const auto count = qScopeGuard([&] { QueryNanoseconds += timer.nsecsElapsed(); });
    // Released first, because Prepared may return the very statement this result came from, or
    // empty the cache that holds it.
    DataSet = {};
    if (!Transaction.isActive())
        Transaction.start();
    DataSet = Prepared(select).run(params);
}

db::Query& TDatabase::Prepared(const QString& sql) {
    constexpr std::size_t kKept = 256;
    // After a reconnect the statements of the lost attachment are of no use.
    if (m_preparedOn != Database.attachmentNumber()) {
        m_prepared.clear();
        m_preparedOn = Database.attachmentNumber();
    }
    auto found = m_prepared.find(sql);
    if (found != m_prepared.end())
        return *found->second;
    // With 256 texts kept, the next new one drops them all, so a reference returned earlier may
    // dangle after a later call.
    if (m_prepared.size() >= kKept)
        m_prepared.clear();
    auto query = std::make_unique<db::Query>(Transaction, sql);
    return *m_prepared.emplace(sql, std::move(query)).first->second;
}

} // namespace k4::exchange
