/*
 * Runs one server transaction at a time over a Connection, with m_handle as the only sign that it
 * is active. start() sets the handle, a successful commit or rollback clears it, and the object
 * can then be started again. Errors that mean a lost attachment are passed to the connection, so
 * that a later start can work on a new attachment. Savepoints are plain SQL statements executed
 * inside the active transaction.
 */
#include "Transaction.h"

#include "Connection.h"
#include "DbError.h"
#include "DbLog.h"
#include "FbApi.h"

#include <ibase.h>

#include <QRegularExpression>

namespace k4::db {

using namespace Firebird;

Transaction::Transaction(Connection& connection, TransactionOptions options, Start start)
    : m_connection(connection)
    , m_options(options) {
    // The parameter hides the method of the same name, hence this->.
    if (start == Start::Now)
        this->start();
}

Transaction::~Transaction() {
    if (!m_handle)
        return;
    try {
        rollback();
    } catch (const DbError& error) {
        logDbError(error);
        m_handle->release();
        m_handle = nullptr;
    }
}

void Transaction::start() {
    if (m_handle)
        throw UsageError("Transaction::start on an active transaction");
    m_connection.reattachIfLost();
    // A lost attachment may show only when the server is used, so begin() gets one second try
    // after reconnecting. Any other error, and a failure of the second try, goes to the caller.
    try {
        begin();
    } catch (const DbError& error) {
        if (!m_connection.dropLostAttachment(error))
            throw;
        m_connection.reattachIfLost();
        begin();
    }
}

void Transaction::begin() {
    fb::Status status;
    fb::call({}, [&] {
        IXpbBuilder* tpb = fb::util()->getXpbBuilder(&status, IXpbBuilder::TPB, nullptr, 0);
        // The parameter buffer belongs to the builder, so the builder must live until
        // startTransaction has returned; the disposer frees it on each way out of the lambda.
        struct Disposer {
            IXpbBuilder* b;
            ~Disposer() { b->dispose(); }
        } disposer{tpb};
        tpb->insertTag(&status, m_options.readOnly ? isc_tpb_read : isc_tpb_write);
        // The default options give write, read_committed, rec_version and nowait; forReading()
        // changes just the first to read. With rec_version a reader gets the last committed
        // version of a record that another transaction is changing.
        if (m_options.isolation == TransactionOptions::Isolation::ReadCommitted) {
            tpb->insertTag(&status, isc_tpb_read_committed);
            tpb->insertTag(&status, isc_tpb_rec_version);
        } else {
            tpb->insertTag(&status, isc_tpb_concurrency);
        }
        tpb->insertTag(&status, m_options.wait ? isc_tpb_wait : isc_tpb_nowait);
        m_handle = m_connection.attachment()->startTransaction(&status, tpb->getBufferLength(&status),
                                                               tpb->getBuffer(&status));
    });
}

void Transaction::commit() {
    fb::Status status;
    ITransaction* transaction = handle();
    try {
        fb::call({}, [&] { transaction->commit(&status); });
    } catch (const DbError& error) {
        // After any other error the handle stays set, so the transaction is still active and can
        // be rolled back.
        forgetLost(error);
        throw;
    }
    m_handle = nullptr;
}

void Transaction::rollback() {
    if (!m_handle)
        return;
    fb::Status status;
    try {
        fb::call({}, [&] { m_handle->rollback(&status); });
    } catch (const DbError& error) {
        forgetLost(error);
        throw;
    }
    m_handle = nullptr;
}

// A transaction of a lost attachment is gone on the server: it is let go, so
// that the next start begins a new one (on a new attachment, when the
// connection reconnects).
void Transaction::forgetLost(const DbError& error) {
    if (!error.isConnectionLost() || !m_handle)
        return;
    // The transaction is released before its attachment is dropped.
    m_handle->release();
    m_handle = nullptr;
    m_connection.dropLostAttachment(error);
}

ITransaction* Transaction::handle() {
    if (!m_handle)
        throw UsageError("Transaction is not active");
    return m_handle;
}

namespace {

const QString& checkedSavepointName(const QString& name) {
    // The name becomes part of the SQL text, as a savepoint name cannot be a parameter. The
    // pattern takes one letter and up to 30 further characters.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    if (!identifier.match(name).hasMatch())
        throw UsageError("invalid savepoint name: " + name.toStdString());
    return name;
}

} // namespace

void Transaction::savepoint(const QString& name) {
    executeControl(QStringLiteral("SAVEPOINT ") + checkedSavepointName(name));
}

void Transaction::rollbackToSavepoint(const QString& name) {
    executeControl(QStringLiteral("ROLLBACK TO SAVEPOINT ") + checkedSavepointName(name));
}

void Transaction::releaseSavepoint(const QString& name) {
    executeControl(QStringLiteral("RELEASE SAVEPOINT ") + checkedSavepointName(name));
}

void Transaction::executeControl(const QString& sql) {
    const QByteArray text = sql.toLatin1();
    fb::Status status;
    fb::call(sql, [&] {
        m_connection.attachment()->execute(&status, handle(), text.size(), text.constData(),
                                           m_connection.dialect(), nullptr, nullptr, nullptr, nullptr);
    });
}

} // namespace k4::db
