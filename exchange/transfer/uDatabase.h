#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Params.h"
#include "platform/db/Transaction.h"

#include <QString>

#include <memory>
#include <unordered_map>

namespace k4::db {
class Query;
}

namespace k4::exchange {

// How TDatabase logs in: 1, 2 and 4 as the database administrator over the
// network with WIN1252, 3 without user name and password on a legacy database
// file with WIN1251. Other values keep the previous parameters.
using ConnectionKind = unsigned char;

// One connection with one transaction and one result dataset of its own, for the
// import, the search, the plant export and the legacy export. Never shares the
// main program's connection.
class TDatabase {
public:
    TDatabase();
    // Transaction with these options (the search reads in read-only ones).
    explicit TDatabase(k4::db::TransactionOptions options);
    ~TDatabase();
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;

    // false (and Connected unchanged) on any failure; never throws.
    bool Connect(ConnectionKind kind, const QString& name);
    // false when closing failed; never throws.
    bool Disconnect();
    // One statement in a short transaction of its own, committed at once; false
    // on failure, Transaction untouched. Never throws.
    bool ExecSQL(const QString& statement, const k4::db::Params& params = {});
    // Runs a SELECT in Transaction (started when not active) into DataSet, its
    // cursor on the first row. Database errors reach the caller.
    void OpenQuery(const QString& select, const k4::db::Params& params = {});
    // The statement prepared once on this connection for Transaction and kept
    // (up to a few hundred texts) until the connection changes; the import
    // runs the same texts for every record.
    k4::db::Query& Prepared(const QString& sql);

    bool Connected = false;
    // Nanoseconds spent in OpenQuery so far (the import's figures read it).
    qint64 QueryNanoseconds = 0;
    k4::db::Connection Database;
    k4::db::Transaction Transaction;
    k4::db::Dataset DataSet;

    // The parameters of the last Connect, for tests and diagnostics: whether a
    // password is sent shows, the password itself is left empty.
    k4::db::ConnectParams connectParams() const;

private:
    k4::db::ConnectParams m_params;
    // Declared after the connection: freed before it.
    std::unordered_map<QString, std::unique_ptr<k4::db::Query>> m_prepared;
    quint64 m_preparedOn = 0; // the attachment the statements were prepared on
};

} // namespace k4::exchange
