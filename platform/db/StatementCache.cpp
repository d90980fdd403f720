/*
 * Keeps prepared statements by their text for one connection and hands them out bound to the
 * caller's transaction. Every lookup first checks that the transaction belongs to this connection,
 * then empties the cache if the attachment number has changed, and only then searches. Emptying
 * the cache raises the generation, which is what makes a Place filled earlier invalid.
 */
#include "StatementCache.h"

#include "Connection.h"
#include "DbError.h"
#include "Query.h"
#include "Transaction.h"

namespace k4::db {

StatementCache::StatementCache(Connection& connection, std::size_t capacity)
    : m_connection(connection)
    , m_capacity(capacity) {
}

StatementCache::~StatementCache() {
    clear();
}

void StatementCache::checkTransaction(const Transaction& transaction) const {
    if (&transaction.connection() != &m_connection)
        throw UsageError("StatementCache::prepared with a transaction of another connection");
}

// Statements of an earlier attachment are of no use on this one.
void StatementCache::dropEarlierAttachment() noexcept {
    if (m_attachment != m_connection.attachmentNumber()) {
        clear();
        m_attachment = m_connection.attachmentNumber();
    }
}

// A valid place is used without comparing sql, so one Place must serve a single text.
Query& StatementCache::prepared(Transaction& transaction, const QString& sql, Place& place) {
    checkTransaction(transaction);
    dropEarlierAttachment();
    if (place.query && place.generation == m_generation) {
        place.query->useTransaction(transaction);
        return *place.query;
    }
    Query& query = prepared(transaction, sql);
    place = {&query, m_generation};
    return query;
}

Query& StatementCache::prepared(Transaction& transaction, const QString& sql) {
    checkTransaction(transaction);
    dropEarlierAttachment();
    if (const auto found = m_statements.find(sql); found != m_statements.end()) {
        found->second->useTransaction(transaction);
        return *found->second;
    }
    // If the constructor throws, the cache is still as it was. Clearing at capacity ends every
    // reference handed out before, so callers must not hold one across a lookup of another text.
    auto query = std::make_unique<Query>(transaction, sql);
    if (m_statements.size() >= m_capacity)
        clear();
    return *m_statements.emplace(sql, std::move(query)).first->second;
}

void StatementCache::clear() noexcept {
    m_statements.clear();
    ++m_generation;
}

Dataset selectPrepared(Transaction& transaction, const QString& sql, const Params& params) {
    return transaction.connection().statements().prepared(transaction, sql).run(params);
}

} // namespace k4::db
