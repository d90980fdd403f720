#pragma once

#include "ReportDataset.h"
#include "ReportDefinition.h"

#include "platform/db/Dataset.h"
#include "platform/db/Params.h"

namespace k4::db {
class Connection;
class Transaction;
} // namespace k4::db

namespace k4::report {

// A query of the template, run on the connection the program gives the
// report. Values reach the statement only as parameters.
class SqlDataset : public ReportDataset {
public:
    explicit SqlDataset(QueryDefinition definition)
        : m_definition(std::move(definition)) {}

    QString name() const override { return m_definition.name; }
    const std::vector<QueryParameter>& parameters() const { return m_definition.parameters; }
    const QString& sql() const { return m_definition.sql; }
    void setSql(const QString& sql) { m_definition.sql = sql; }

    void setConnection(db::Connection* connection) { m_connection = connection; }
    // The read-only transaction of the connection that the report's
    // preparation reads in (not owned); none: each open reads in its own.
    void setTransaction(db::Transaction* transaction) { m_transaction = transaction; }
    // Runs the statement, in the preparation's transaction or in a read-only
    // transaction of its own, and keeps all rows; the statement stays prepared
    // on the connection for the next run (db::selectPrepared). Throws
    // ReportError without connection, DbError on failure.
    void open(const db::Params& params = {});
    void close();
    bool isOpen() const { return m_open; }
    const std::vector<db::Column>& columns() const { return m_rows.columns(); }
    int rowCount() const { return m_rows.rowCount(); }

    void first() override { m_rows.first(); }
    void next() override { m_rows.next(); }
    bool eof() override { return !m_open || m_rows.eof(); }
    QVariant value(const QString& field) override;

private:
    QueryDefinition m_definition;
    db::Connection* m_connection = nullptr;
    db::Transaction* m_transaction = nullptr;
    db::Dataset m_rows;
    bool m_open = false;
};

} // namespace k4::report
