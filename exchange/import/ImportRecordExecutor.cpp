#include "ImportRecordExecutor.h"

#include "exchange/transfer/uDatabase.h"
#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/db/StatementBlock.h"

using namespace k4;

namespace k4::exchange {

namespace {

// Blocks kept prepared, and plans kept, for the next records: a few shapes of records.
constexpr std::size_t kKeptBlocks = 32;
constexpr std::size_t kKeptPlans = 64;

// What the plan of a record depends on: its statement texts and their number of values.
QString shapeOf(const std::vector<ImportStatement>& statements) {
    QString shape;
    for (const ImportStatement& statement : statements)
        shape += statement.Sql + QChar(0) + QString::number(statement.Values.size()) + QChar(0);
    return shape;
}

db::Params paramsOf(const ImportStatement& statement) {
    db::Params params;
    for (const QString& value : statement.Values)
        params.add(value);
    return params;
}

void trace(const ImportStatement& statement) {
    if (db::traceOn())
        qCDebug(db::lcDatabase).noquote() << statement.Sql << statement.Values;
}

} // namespace

ImportRecordResult ExecuteImportRecord(TDatabase& database, int recordIndex, unsigned char outcome,
                                       const std::vector<ImportStatement>& statements) {
    if (outcome == ImportOutcomeRefused)
        return ImportRecordResult::Refused;
    if (outcome != ImportOutcomeComplete)
        return ImportRecordResult::Discarded;
    db::Transaction& transaction = database.Transaction;
    if (!transaction.isActive())
        transaction.start();
    const QString savepoint = QStringLiteral("sp_") + QString::number(recordIndex);
    transaction.savepoint(savepoint);
    bool failed = false;
    try {
        for (const ImportStatement& statement : statements) {
            trace(statement);
            database.Prepared(statement.Sql).run(paramsOf(statement));
        }
    } catch (const db::DbError& error) {
        db::logDbError(error);
        if (error.isConnectionLost())
            throw;
        failed = true;
    } catch (...) {
        transaction.rollbackToSavepoint(savepoint);
        throw;
    }
    if (failed)
        transaction.rollbackToSavepoint(savepoint);
    transaction.releaseSavepoint(savepoint);
    return failed ? ImportRecordResult::Discarded : ImportRecordResult::Imported;
}

ImportRecordExecutor::ImportRecordExecutor(TDatabase& database)
    : m_database(database)
    , m_blocks(database.Database, kKeptBlocks) {
}

ImportRecordExecutor::~ImportRecordExecutor() = default;

ImportRecordResult ImportRecordExecutor::Execute(int recordIndex, unsigned char outcome,
                                                 const std::vector<ImportStatement>& statements) {
    m_lastSteps = static_cast<int>(statements.size());
    if (outcome != ImportOutcomeComplete)
        return ExecuteImportRecord(m_database, recordIndex, outcome, statements);
    db::Transaction& transaction = m_database.Transaction;
    if (!transaction.isActive())
        transaction.start();
    const std::vector<Step>* planned = nullptr;
    try {
        planned = &plan(statements);
    } catch (const db::DbError& error) {
        if (error.isConnectionLost()) {
            db::logDbError(error);
            throw;
        }
        // A statement the server cannot prepare fails alone, logged.
        return ExecuteImportRecord(m_database, recordIndex, outcome, statements);
    }
    const std::vector<Step>& steps = *planned;
    if (std::none_of(steps.begin(), steps.end(), [](const Step& step) { return !step.block.isEmpty(); }))
        return ExecuteImportRecord(m_database, recordIndex, outcome, statements);
    m_lastSteps = static_cast<int>(steps.size());

    // One block alone needs no savepoint: a failing statement undoes its block.
    const bool guarded = steps.size() > 1;
    const QString savepoint = QStringLiteral("sp_") + QString::number(recordIndex);
    if (guarded)
        transaction.savepoint(savepoint);
    try {
        for (const Step& step : steps)
            run(step, statements);
    } catch (const db::DbError& error) {
        if (error.isConnectionLost()) {
            db::logDbError(error);
            throw;
        }
        if (db::traceOn())
            qCDebug(db::lcDatabase).noquote()
                << "record" << recordIndex
                << "runs again statement by statement:" << db::loggedMessage(error.message());
        if (guarded) {
            transaction.rollbackToSavepoint(savepoint);
            transaction.releaseSavepoint(savepoint);
        }
        m_lastSteps += static_cast<int>(statements.size());
        return ExecuteImportRecord(m_database, recordIndex, outcome, statements);
    } catch (...) {
        if (guarded)
            transaction.rollbackToSavepoint(savepoint);
        throw;
    }
    if (guarded)
        transaction.releaseSavepoint(savepoint);
    return ImportRecordResult::Imported;
}

const std::vector<ImportRecordExecutor::Step>&
ImportRecordExecutor::plan(const std::vector<ImportStatement>& statements) {
    QString shape = shapeOf(statements);
    if (const auto found = m_plans.find(shape); found != m_plans.end())
        return found->second;
    if (m_plans.size() >= kKeptPlans)
        m_plans.clear();
    return m_plans.emplace(std::move(shape), planned(statements)).first->second;
}

std::vector<ImportRecordExecutor::Step>
ImportRecordExecutor::planned(const std::vector<ImportStatement>& statements) {
    std::vector<Step> steps;
    db::StatementBlock block;
    std::size_t blockFirst = 0;
    const auto closeBlock = [&](std::size_t end) {
        if (!block.isEmpty())
            steps.push_back({blockFirst, end - blockFirst, block.text()});
        block = {};
        blockFirst = end;
    };
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const ImportStatement& statement = statements[i];
        const db::StatementDescription& description = described(statement);
        const bool fits = description.parameters.size() == static_cast<std::size_t>(statement.Values.size());
        if (fits && block.add(statement.Sql, description))
            continue;
        closeBlock(i);
        if (fits && block.add(statement.Sql, description))
            continue;
        steps.push_back({i, 1, {}});
        blockFirst = i + 1;
    }
    closeBlock(statements.size());
    return steps;
}

const db::StatementDescription& ImportRecordExecutor::described(const ImportStatement& statement) {
    auto found = m_descriptions.find(statement.Sql);
    if (found == m_descriptions.end())
        found = m_descriptions.emplace(statement.Sql, m_database.Prepared(statement.Sql).describe()).first;
    return found->second;
}

db::Query& ImportRecordExecutor::preparedBlock(const QString& text) {
    return m_blocks.prepared(m_database.Transaction, text);
}

void ImportRecordExecutor::run(const Step& step, const std::vector<ImportStatement>& statements) {
    if (step.block.isEmpty()) {
        const ImportStatement& statement = statements[step.first];
        trace(statement);
        m_database.Prepared(statement.Sql).run(paramsOf(statement));
        return;
    }
    db::Params params;
    for (std::size_t i = step.first; i < step.first + step.count; ++i) {
        trace(statements[i]);
        for (const QString& value : statements[i].Values)
            params.add(value);
    }
    preparedBlock(step.block).run(params);
}

} // namespace k4::exchange
