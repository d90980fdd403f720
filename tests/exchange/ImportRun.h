#pragma once

#include "exchange/TransferListWriter.h"
#include "exchange/import/uImport.h"
#include "exchange/import/uImportSet.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace k4::exchange {
class ImportPipeline;
class TDatabase;
} // namespace k4::exchange

namespace k4::test {

// One record as the statement builder handed it over and as it was executed.
struct ImportedRecord {
    int Index = -1;
    unsigned char Outcome = 0;
    exchange::ImportRecordResult Result = exchange::ImportRecordResult::Discarded;
    QStringList SqlLines; // sql.txt at the hand-over
};

struct ImportRunResult {
    std::vector<exchange::TImportSetRecord> Found;
    std::vector<ImportedRecord> Records;
    QStringList LogLines;      // log.txt after the run
    QStringList SqlAfter;      // sql.txt after the run
    QString Error;             // why the builder ended early; empty when it did not
    bool OnOwnerThread = true; // every hand-over ran on the owner thread
    // Milliseconds of the steps: unpacking and splitting, validating, building and executing.
    double SplitMs = 0;
    double ValidateMs = 0;
    double BuildMs = 0;
    double ExecuteMs = 0;   // of BuildMs: the statements run in the hand-overs
    double ChecksMs = 0;    // of BuildMs: the builder's pre-checks and key lookups
    double DraftWaitMs = 0; // of BuildMs: the builder waiting for records drafted ahead
    double HandOverMs = 0;  // of BuildMs: the hand-overs beyond their callbacks
    double DraftingMs = 0;  // beside BuildMs, on other threads: drafting the records
    // Of BuildMs: this run's own gathering in the hand-overs (reading sql.txt,
    // AfterRecord), which the import without it does not do.
    double GatheringMs = 0;
};

// The import as the window runs it (exchange::ImportPipeline), on a connected
// TDatabase, with what the tests look at gathered on the way: the records as
// the builder handed them over and the work files. The import transaction is
// committed at the end, or rolled back when Keep is false.
class ImportRun {
public:
    ImportRun(exchange::TDatabase& database, const QString& workFolder);

    // The records as split files of their own, found in this order; a record
    // listed in unsupported is found but not accepted.
    ImportRunResult importRecords(const QList<QByteArray>& records, const QList<int>& unsupported = {});
    // A zipped transfer file: its list entry is unpacked, split, validated and built.
    ImportRunResult importArchive(const QString& zipFile);

    // Called inside each hand-over after the record's statements ran.
    std::function<void(exchange::TImport&)> AfterRecord;
    // False: the import is rolled back at the end, so the same database serves again.
    bool Keep = true;
    // Threads drafting records ahead; none: the pipeline's default.
    std::optional<int> DraftThreads;

private:
    ImportRunResult build(exchange::ImportPipeline& pipeline);

    exchange::TDatabase& m_database;
    QString m_workFolder;
};

// The lines of a work file (Windows-1252, CR LF).
QStringList workLines(const QByteArray& bytes);
QByteArray readFile(const QString& path);
// The schema next to the test programs.
QString transferSchemaFile();
// installTransferSchema (TransferListWriter.h) puts it where the import reads it.

} // namespace k4::test
