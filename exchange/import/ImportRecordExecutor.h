#pragma once

#include "exchange/import/uImport.h"

#include "platform/db/Query.h"
#include "platform/db/StatementBlock.h"
#include "platform/db/StatementCache.h"

#include <QString>

#include <unordered_map>
#include <vector>

namespace k4::exchange {

class TDatabase;

// Runs one record's statements as the builder handed it over (its index, its
// outcome and its statements) in the import transaction (Transaction of the
// builder's database), one statement at a time, under the savepoint "sp_" +
// its index: at the first statement that fails the record is rolled back to
// its savepoint and its other statements are not run; every other record
// stays. Statements are prepared once per text (TDatabase::Prepared) and
// reused for later records. Statements and values go to the debug log only
// while the database trace is switched on. Database errors other than those
// of the record's own statements (a savepoint that cannot be set) are thrown.
ImportRecordResult ExecuteImportRecord(TDatabase& database, int recordIndex, unsigned char outcome,
                                       const std::vector<ImportStatement>& statements);

// Runs the records of one import as ExecuteImportRecord does, with the same
// rows, results, log and trace, in few round trips: the record's plain INSERT,
// UPDATE and DELETE statements run together as EXECUTE BLOCKs (several when
// they exceed what one block takes), every other statement alone in its place.
// A record that takes more than one step runs under the savepoint "sp_record",
// which the next such record replaces instead of a release. When a step
// fails, the record is rolled back and run again one statement at a time
// (ExecuteImportRecord), which finds and logs the failing statement and
// discards the record; a lost connection is thrown at once. Statements are
// described once per text, blocks prepared once per text and kept for the
// next records of the same shape (the same statement texts).
class ImportRecordExecutor {
public:
    explicit ImportRecordExecutor(TDatabase& database);
    ~ImportRecordExecutor();
    ImportRecordExecutor(const ImportRecordExecutor&) = delete;
    ImportRecordExecutor& operator=(const ImportRecordExecutor&) = delete;

    ImportRecordResult Execute(int recordIndex, unsigned char outcome,
                               const std::vector<ImportStatement>& statements);

    // The round trips the last record's statements took: its blocks and the
    // statements that ran alone (after a failing step also those run again).
    int LastRecordSteps() const { return m_lastSteps; }

private:
    // A block of the record's statements, or one statement alone, with where
    // the block was found last.
    struct Step : k4::db::BlockStep {
        k4::db::StatementCache::Place place;
    };
    // The steps of the records of one shape: these statement texts with these
    // numbers of values.
    struct Plan {
        std::vector<QString> texts;
        std::vector<qsizetype> valueCounts;
        std::vector<Step> steps;
        bool fits(const std::vector<ImportStatement>& statements) const;
    };

    std::vector<Step>& plan(const std::vector<ImportStatement>& statements);
    std::vector<Step> planned(const std::vector<ImportStatement>& statements);
    const k4::db::StatementDescription& described(const ImportStatement& statement);
    void run(Step& step, const std::vector<ImportStatement>& statements);

    TDatabase& m_database;
    std::unordered_map<QString, k4::db::StatementDescription> m_descriptions;
    std::unordered_multimap<std::size_t, Plan> m_plans; // by the key of their shape
    // Blocks apart from the connection's shared statements, so that they do
    // not crowd those out; prepared anew after a reconnect.
    k4::db::StatementCache m_blocks;
    std::vector<QStringView> m_texts; // the values of the block in hand
    int m_lastSteps = 0;
};

} // namespace k4::exchange
