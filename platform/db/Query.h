#pragma once

#include "Dataset.h"
#include "Params.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace Firebird {
class IStatement;
}

namespace k4::db {

class InputMessage;
class Transaction;

// One '?' of a prepared statement as SQL declares its type ("SMALLINT",
// "VARCHAR(50) CHARACTER SET WIN1252"), and the most bytes its value takes in
// a message.
struct ParameterDeclaration {
    QString type;
    unsigned messageBytes = 0;
};

// What the server described of a prepared statement, for running it inside a
// block of statements: whether it is a plain INSERT, UPDATE or DELETE without
// a result, and its parameters' declarations (none when one of them has a type
// that SQL cannot declare).
struct StatementDescription {
    bool plainDml = false;
    bool declarable = true;
    std::vector<ParameterDeclaration> parameters;
};

// A statement prepared once on a transaction's connection and run as often as
// needed. Parameters are '?' by position or ':Name' by name (not both in one
// statement). run() returns every row of a SELECT, the one row of a RETURNING
// clause or of EXECUTE PROCEDURE, and an empty result otherwise.
// Failures throw DbError.
class Query {
public:
    Query(Transaction& transaction, const QString& sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Dataset run(const Params& params = {});
    // Runs a statement with positional parameters whose values are all texts
    // (an empty text is empty, never NULL), as run() would with each text in
    // a QVariant, without wrapping them.
    Dataset runTexts(std::span<const QStringView> texts);
    // Runs the statement from now on in `transaction`, which must be a
    // transaction of the connection it was prepared on: a statement outlives
    // the transaction it was prepared in (StatementCache checks the connection).
    void useTransaction(Transaction& transaction);
    // Rows inserted, updated or deleted by the last run; asked of the server
    // only when wanted.
    qint64 rowsAffected() const;

    const QString& sql() const { return m_sql; }
    int parameterCount() const;
    StatementDescription describe() const;

private:
    // The values in the order of the parameters: `params`' own positional
    // values, or the named ones gathered into `named`.
    const std::vector<QVariant>& orderedValues(const Params& params, std::vector<QVariant>& named) const;
    InputMessage& input();
    Dataset execute();

    Transaction* m_transaction;
    QString m_sql;
    QStringList m_parameterNames; // by position; empty for positional statements
    Firebird::IStatement* m_statement = nullptr;
    bool m_executed = false;               // the last run executed a statement other than a SELECT
    std::unique_ptr<InputMessage> m_input; // kept from run to run
};

// One-shot helpers.
Dataset select(Transaction& transaction, const QString& sql, const Params& params = {});
qint64 exec(Transaction& transaction, const QString& sql, const Params& params = {});

// Rewrites ':Name' parameters into '?' outside literals, quoted identifiers and
// comments, and lists the names in order. Exposed for its own tests.
struct ParsedStatement {
    QString sql;
    QStringList names;
    int positionalCount = 0;
};
ParsedStatement parseParameters(const QString& sql);

// The statement with each '?' outside literals, quoted identifiers and
// comments replaced by ":" + name(n), n counting the parameters from 0.
QString withNamedParameters(const QString& sql, const std::function<QString(int)>& name);

} // namespace k4::db
