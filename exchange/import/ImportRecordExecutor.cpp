/*
 * Runs the SQL statements of one import record inside the database's transaction and reports the
 * record as imported, refused or discarded. The free function sends the statements one by one; the
 * class looks up or builds a plan that groups them into blocks, runs its steps in order, and falls
 * back to the free function when planning or a step fails. Both start the transaction when none is
 * active and leave committing to the caller. Plans, descriptions and prepared blocks outlive a
 * record, so later records with the same statement texts reuse them.
 */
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

// The savepoint of a record that runs in several steps.
const QString kRecordSavepoint = QStringLiteral("sp_record");

// What a record's plan is looked up by: the number of its statements, the
// length of each text and its number of values (cheap to take, unlike a hash
// of every text); the texts themselves are compared where this matches.
std::size_t shapeKey(const std::vector<ImportStatement>& statements) {
    // Multiplying before each XOR makes the order of the statements count. One statement of 100
    // characters with 5 values gives 1000003 ^ 13105 = 1012082. Overflow just wraps, and two
    // shapes sharing a key do no harm, since the texts decide.
    std::size_t key = statements.size();
    for (const ImportStatement& statement : statements)
        key = (key * 1000003U) ^ (static_cast<std::size_t>(statement.Sql.size()) * 131U +
                                  static_cast<std::size_t>(statement.Values.size()));
    return key;
}

// The statement's values as the texts of its parameters.
void addTexts(const ImportStatement& statement, std::vector<QStringView>& texts) {
    // The views point into the statement's own strings, so the statements must stay alive and
    // unchanged until the texts have been run.
    for (const QString& value : statement.Values)
        texts.emplace_back(value);
}

void runAlone(TDatabase& database, const ImportStatement& statement) {
    std::vector<QStringView> texts;
    addTexts(statement, texts);
    database.Prepared(statement.Sql).runTexts(texts);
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
    // Set outside the try block, so a savepoint that cannot be set reaches the caller as an error
    // instead of counting as a discarded record.
    transaction.savepoint(savepoint);
    bool failed = false;
    try {
        for (const ImportStatement& statement : statements) {
            trace(statement);
            runAlone(database, statement);
        }
    } catch (const db::DbError& error) {
        db::logDbError(error);
        // With the connection gone there is no savepoint left to roll back to, so the error ends
        // the record at once.
        if (error.isConnectionLost())
            throw;
        failed = true;
    } catch (...) {
        transaction.rollbackToSavepoint(savepoint);
        throw;
    }
    if (failed)
        transaction.rollbackToSavepoint(savepoint);
    // Rolling back to a savepoint leaves it in place, so the failed record releases it here just
    // like the successful one.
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
    // Points into m_plans and stays valid for this record, because only plan() changes that map
    // and it is called once per record.
    std::vector<Step>* planned = nullptr;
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
    // Not const: run() hands each step's place to the block cache, and the place is kept with the
    // plan for the next record.
    std::vector<Step>& steps = *planned;
    // Without a block, grouping saves nothing. A record with no statements has no steps, lands
    // here too and counts as imported.
    if (std::none_of(steps.begin(), steps.end(), [](const Step& step) { return !step.block.isEmpty(); }))
        return ExecuteImportRecord(m_database, recordIndex, outcome, statements);
    m_lastSteps = static_cast<int>(steps.size());

    // One block alone needs no savepoint: a failing statement undoes its block.
    // A record of several steps sets the record savepoint, which replaces the
    // one an earlier record set (the server releases a savepoint whose name is
    // set again), so releasing it costs no round trip of its own.
    const bool guarded = steps.size() > 1;
    const QString savepoint = kRecordSavepoint;
    if (guarded)
        transaction.savepoint(savepoint);
    try {
        for (Step& step : steps)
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
        // The record's earlier steps must be undone before the rerun, or their rows would be
        // written twice.
        if (guarded) {
            transaction.rollbackToSavepoint(savepoint);
            transaction.releaseSavepoint(savepoint);
        }
        // A record of 3 steps and 40 statements that has to run again reports 43.
        m_lastSteps += static_cast<int>(statements.size());
        return ExecuteImportRecord(m_database, recordIndex, outcome, statements);
    } catch (...) {
        if (guarded)
            transaction.rollbackToSavepoint(savepoint);
        throw;
    }
    return ImportRecordResult::Imported;
}

bool ImportRecordExecutor::Plan::fits(const std::vector<ImportStatement>& statements) const {
    // Comparing the counts first keeps the index below within both lists; the cheap value counts
    // are then checked before the texts.
    if (texts.size() != statements.size())
        return false;
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (valueCounts[i] != statements[i].Values.size() || texts[i] != statements[i].Sql)
            return false;
    return true;
}

std::vector<ImportRecordExecutor::Step>&
ImportRecordExecutor::plan(const std::vector<ImportStatement>& statements) {
    const std::size_t key = shapeKey(statements);
    for (auto [at, end] = m_plans.equal_range(key); at != end; ++at)
        if (at->second.fits(statements))
            return at->second.steps;
    // Built completely before it is stored: if describing a statement throws, m_plans stays as it
    // was.
    Plan plan;
    plan.steps = planned(statements);
    for (const ImportStatement& statement : statements) {
        plan.texts.push_back(statement.Sql);
        plan.valueCounts.push_back(statement.Values.size());
    }
    // Must come before the new plan is stored, since the returned reference would otherwise point
    // into a cleared map. Dropped plans are rebuilt from m_descriptions, without describing their
    // statements again.
    if (m_plans.size() >= kKeptPlans)
        m_plans.clear();
    return m_plans.emplace(key, std::move(plan))->second.steps;
}

std::vector<ImportRecordExecutor::Step>
ImportRecordExecutor::planned(const std::vector<ImportStatement>& statements) {
    std::vector<Step> steps;
    for (db::BlockStep& step : db::planBlocks(statements.size(), [&](std::size_t i) {
             const ImportStatement& statement = statements[i];
             return db::PlannedStatement{statement.Sql, described(statement),
                                         static_cast<std::size_t>(statement.Values.size())};
         }))
        steps.push_back({std::move(step), {}});
    return steps;
}

const db::StatementDescription& ImportRecordExecutor::described(const ImportStatement& statement) {
    auto found = m_descriptions.find(statement.Sql);
    // Stored only once describe() has succeeded, so a statement that fails is tried anew next
    // time. References to stored descriptions survive later insertions.
    if (found == m_descriptions.end())
        found = m_descriptions.emplace(statement.Sql, m_database.Prepared(statement.Sql).describe()).first;
    return found->second;
}

void ImportRecordExecutor::run(Step& step, const std::vector<ImportStatement>& statements) {
    // A step with an empty block stands for the single statement at its first index.
    if (step.block.isEmpty()) {
        const ImportStatement& statement = statements[step.first];
        trace(statement);
        runAlone(m_database, statement);
        return;
    }
    // Also drops the views left from the previous block, whose strings may be gone by now.
    m_texts.clear();
    // The block's parameters are its statements' values one after another, in statement order.
    // With first 2 and count 3, statements 2, 3 and 4 holding 4, 4 and 1 values give 9 texts.
    for (std::size_t i = step.first; i < step.first + step.count; ++i) {
        trace(statements[i]);
        addTexts(statements[i], m_texts);
    }
    m_blocks.prepared(m_database.Transaction, step.block, step.place).runTexts(m_texts);
}

} // namespace k4::exchange
