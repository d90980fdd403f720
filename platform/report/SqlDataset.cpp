/*
 * Runs a template query and serves its rows from memory. Opening fetches the rows and goes to the
 * first one, and closing drops them.
 */
#include "SqlDataset.h"

#include "ReportError.h"

#include "platform/db/Query.h"
#include "platform/db/StatementCache.h"
#include "platform/db/Transaction.h"

namespace k4::report {

void SqlDataset::open(const db::Params& params) {
    if (!m_connection)
        throw ReportError(QStringLiteral("Abfrage %1: keine Datenbankverbindung").arg(name()));
    if (m_transaction && m_transaction->isActive()) {
        m_rows = db::selectPrepared(*m_transaction, m_definition.sql, params);
    } else {
        db::Transaction transaction(*m_connection, db::TransactionOptions::forReading());
        m_rows = db::selectPrepared(transaction, m_definition.sql, params);
        // The transaction can end here because the rows are already held in m_rows.
        transaction.commit();
    }
    m_rows.first();
    m_open = true;
}

void SqlDataset::close() {
    m_rows = db::Dataset();
    m_open = false;
}

QVariant SqlDataset::value(const QString& field) {
    // Checked before the row position, so an unknown field throws even on an empty result.
    if (!m_rows.hasColumn(field))
        throw ReportError(QStringLiteral("Feld %1 fehlt in der Abfrage %2").arg(field, name()));
    if (eof())
        return {};
    return m_rows.fieldByName(field).value();
}

} // namespace k4::report
