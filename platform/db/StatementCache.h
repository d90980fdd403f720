#pragma once

#include "Dataset.h"
#include "Params.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace k4::db {

class Connection;
class Query;
class Transaction;

// Statements prepared once on a connection's attachment and kept by their
// text, so that later transactions of the same attachment run them without
// preparing them again (a prepare and a free are round trips of their own).
// Each Connection owns one and gives it up, statements first, before its
// attachment goes: on a disconnect and when a lost attachment is dropped, so
// a reconnected connection prepares anew. Bounded: once `capacity` texts are
// kept, the next new text starts the cache afresh.
class StatementCache {
public:
    explicit StatementCache(Connection& connection, std::size_t capacity = 256);
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The statement `sql`, bound to `transaction` (a transaction of this
    // cache's connection); prepared now when it is not kept. A statement that
    // fails to prepare is not kept; one that fails to run stays usable.
    Query& prepared(Transaction& transaction, const QString& sql);

    // Where a kept statement was found last, so that a caller running the
    // same long text again and again finds it without looking its text up.
    // It leads to the statement only while the cache still keeps it.
    struct Place {
        Query* query = nullptr;
        quint64 generation = 0;
    };
    // prepared(transaction, sql) through `place`, which it updates.
    Query& prepared(Transaction& transaction, const QString& sql, Place& place);

    // Frees every kept statement; never throws.
    void clear() noexcept;

private:
    Connection& m_connection;
    std::size_t m_capacity;
    std::unordered_map<QString, std::unique_ptr<Query>> m_statements;
    quint64 m_attachment = 0; // the attachment the kept statements were prepared on
    quint64 m_generation = 1; // changes whenever the kept statements are given up

    void checkTransaction(const Transaction& transaction) const;
    void dropEarlierAttachment() noexcept;
};

// Like select(), with the statement kept prepared on the transaction's connection.
Dataset selectPrepared(Transaction& transaction, const QString& sql, const Params& params = {});

} // namespace k4::db
