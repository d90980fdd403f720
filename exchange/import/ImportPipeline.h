#pragma once

// The import of one transfer file, without its window: unpack the archive
// (bounded, on a worker), split the list into records (on a worker), validate
// them against the schema, build each record's statements (on a worker) and
// run them under a savepoint of their own, then keep or discard the changes
// and move the file into the archive folder. The import window drives it and
// only shows and asks; the tests, the benchmark and the round trip of the
// export run the same steps through RunImport.

#include "exchange/import/uImportSet.h"
#include "exchange/import/uImportTools.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace k4::exchange {

class TDatabase;
class TImport;
class ImportRecordExecutor;
class SchemaChecks;
class TImportSAX;
class TImportSet_Klarion4;

// What a hostile file may make the import hold.
struct ImportLimits {
    qint64 EntryBytes = qint64(512) * 1024 * 1024; // the unpacked transfer list
    qint64 EntryRatio = 500;                       // its bytes per byte in the archive
    qsizetype ElementText = 8 * 1024 * 1024;       // one element's text (UTF-8)
};

// One record as the import lists it: what the splitter found, its status text
// (the window's "Status" column) and, for a record that failed, why.
struct ImportPipelineRecord {
    TImportSetRecord Found;
    QString Status;
    QString Reason;
};

// Milliseconds of the steps of the last run.
struct ImportTimings {
    double Split = 0;     // unpacking and splitting
    double Validate = 0;  // schema validation
    double Build = 0;     // building and executing the statements
    double Execute = 0;   // of Build: the statements run in the hand-overs
    double Checks = 0;    // of Build: the builder's pre-checks and key lookups
    double DraftWait = 0; // of Build: the builder waiting for records drafted ahead
    double HandOver = 0;  // of Build: the hand-overs beyond their callbacks (the threads waking)
    double Drafting = 0;  // beside Build, on other threads: drafting the records, all threads together
};

class ImportPipeline {
public:
    // The import runs on the database's connection and its Transaction.
    explicit ImportPipeline(TDatabase& database);
    ~ImportPipeline();
    ImportPipeline(const ImportPipeline&) = delete;
    ImportPipeline& operator=(const ImportPipeline&) = delete;

    ImportLimits Limits;
    QString SchemaFile;   // the transfer records' schema, next to the program unless set
    int DraftThreads = 4; // the most threads that draft records ahead of the builder (TImport::DraftThreads)

    // Owner thread. RecordAdded and RecordChanged run while the worker waits;
    // SplitEnded and BuildEnded run once the worker has ended, from the event
    // loop, so whatever they ask the user never holds a worker.
    std::function<void(int row)> RecordAdded;
    std::function<void(int row)> RecordChanged;
    std::function<void()> SplitEnded;
    std::function<void()> BuildEnded;
    // Inside each hand-over, after the record's statements ran (the builder waits).
    std::function<void(TImport&)> AfterRecord;

    // Unpacks and splits the transfer file on a worker; anything earlier ends first.
    void StartSplit(const QString& archive);
    // Takes records already split into files of their own as the found records.
    void SetRecords(std::vector<TImportSetRecord> records);
    // Validates every record waiting for it, on the owner thread; step runs after each row.
    void Validate(const std::function<void(int row)>& step = {});
    // Starts the import transaction and builds and runs the accepted records on a worker.
    void StartBuild();

    // Holds the running worker right after its next record.
    void Pause();
    void Resume();
    // Ends a running or held worker at its next record; its end is reported as usual.
    void Cancel();
    // Ends a running or held worker and waits for it; its end is not reported.
    void Stop();
    bool Running() const;

    // Commits the import and repairs old association codes. False when the
    // database refused the commit: everything is rolled back, why says so.
    bool Keep(QString* why = nullptr);
    // Rolls the whole import back: every row "verworfen!".
    void Discard();

    const std::vector<ImportPipelineRecord>& Records() const { return m_records; }
    int FoundCount() const { return static_cast<int>(m_records.size()); }
    int ImportableCount() const { return m_importable; }
    int ImportedCount() const { return m_imported; }
    int RefusedCount() const { return m_refused; }
    int DiscardedCount() const { return m_discarded; }
    // The records whose statements ran and were not taken back.
    const std::set<int>& KeptRecords() const { return m_kept; }

    // Why the file could not be read at all (archive, entry, size); empty when it could.
    const QString& FileProblem() const { return m_fileProblem; }
    // Why the list was not read to its end (damaged, or the split cancelled).
    const QString& SplitProblem() const { return m_splitProblem; }
    // Why the records were not all built and run (cancelled, connection lost, ...).
    const QString& BuildProblem() const { return m_buildProblem; }
    // The whole file was read and every accepted record reached: only then may
    // the file go into the archive.
    bool WholeFileImported() const;

    // The work folder of this import (log.txt, sql.txt, the list, split/).
    QString WorkFolder() const;
    const ImportTimings& Timings() const { return m_timings; }

private:
    void setStatus(int row, const QString& status, const QString& reason = {});
    void onRecordFound();
    void onRecordDone();
    void onBuildError(std::exception_ptr error);
    void finishBuild();
    // Unpacks the transfer list into the work folder, handing it to sink as it comes.
    void unpack(const QString& archive, const std::function<bool(QByteArrayView)>& sink);
    void rollbackTransaction();
    // Queues the row's split file for validation ahead, when it waits for it.
    void checkAhead(std::size_t row);

    TDatabase& m_database;
    ImportWorkFolder m_work;
    std::vector<std::unique_ptr<TImportSet_Klarion4>> m_roots;
    std::unique_ptr<TImportSAX> m_splitter;
    std::unique_ptr<TImport> m_builder;
    std::unique_ptr<ImportRecordExecutor> m_executor;
    std::shared_ptr<SchemaChecks> m_checks;               // validating ahead (the splitter queues too)
    std::vector<std::optional<std::size_t>> m_checkIndex; // per row: its index in m_checks
    std::vector<TImportSetRecord> m_found;                // what the builder reads
    std::vector<ImportPipelineRecord> m_records;
    std::set<int> m_kept;
    int m_importable = 0;
    int m_imported = 0;
    int m_refused = 0;
    int m_discarded = 0;
    QString m_fileProblem;
    QString m_splitProblem;
    QString m_buildProblem;
    ImportTimings m_timings;
    qint64 m_started = 0;
    qint64 m_checksBefore = 0; // TDatabase::QueryNanoseconds at the start of the build
    int m_run = 0;             // ends of earlier runs are not reported
    // Queued calls die with it.
    QObject m_context;
};

// Replaces old association codes in the chamber rows after a commit, in a
// transaction of its own; a failure is only logged.
void RepairAssociationCodes(TDatabase& database);

// How a run of RunImport ended.
struct ImportRunOutcome {
    std::vector<ImportPipelineRecord> Records;
    int Importable = 0;
    int Imported = 0;
    int Refused = 0;
    int Discarded = 0;
    QString FileProblem;
    QString SplitProblem;
    QString BuildProblem;
    bool Committed = false;
    QString CommitProblem;
    ImportTimings Timings;
    QStringList LogLines; // log.txt after the run
};

// One transfer file through the whole import on the database's connection,
// without asking anyone: keep true commits what was imported (when anything
// was), false rolls it back. Runs a local event loop on the calling thread
// until the workers have ended.
ImportRunOutcome RunImport(TDatabase& database, const QString& archive, bool keep = true,
                           const ImportLimits& limits = {});

// What became of the move into the archive folder.
enum class ArchiveMove { Moved, NoFolderSet, FolderMissing, SameFolder, CopyFailed, SourceKept };

struct ArchiveMoveResult {
    ArchiveMove Result = ArchiveMove::CopyFailed;
    QString Target; // Moved, SourceKept: the archived file
};

// Moves the file into the folder without ever replacing a file there: a name
// already taken gets the day and, where needed, a counter ("Liste_2026-12-17_2.xml.zip").
// The copy is written beside its place, flushed, compared with the source and
// only then given its name; the source is deleted last.
ArchiveMoveResult MoveToArchive(const QString& file, const QString& folder);

} // namespace k4::exchange
