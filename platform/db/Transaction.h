#pragma once

#include <QString>

namespace Firebird {
class ITransaction;
}

namespace k4::db {

class Connection;
class DbError;

struct TransactionOptions {
    enum class Isolation { ReadCommitted, Snapshot };
    Isolation isolation = Isolation::ReadCommitted; // with record versions
    bool readOnly = false;
    bool wait = false; // false: a lock conflict fails at once

    // Read committed, read-only: for reading lists and values.
    static TransactionOptions forReading() { return {.readOnly = true}; }
};

// A transaction on one connection. Started by the constructor (unless told
// otherwise); the destructor rolls back whatever was not committed, so a unit
// of work either commits everything or nothing. Failures throw DbError.
class Transaction {
public:
    enum class Start { Now, Later };

    explicit Transaction(Connection& connection, TransactionOptions options = {}, Start start = Start::Now);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start();
    // A commit or rollback that fails because the attachment was lost lets the
    // transaction go (it is gone on the server) before the error is thrown.
    void commit();
    void rollback();
    bool isActive() const { return m_handle != nullptr; }

    // Savepoint names are plain identifiers (letters, digits, '_', '$').
    void savepoint(const QString& name);
    void rollbackToSavepoint(const QString& name);
    void releaseSavepoint(const QString& name);

    Connection& connection() const { return m_connection; }
    Firebird::ITransaction* handle();

private:
    void begin();
    void forgetLost(const DbError& error);
    void executeControl(const QString& sql);

    Connection& m_connection;
    TransactionOptions m_options;
    Firebird::ITransaction* m_handle = nullptr;
};

} // namespace k4::db
