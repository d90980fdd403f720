#pragma once

#include "exchange/import/uImportSet.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace k4::thread {
class Worker;
}

namespace k4::xml {
class XPathDocument;
}

namespace k4::exchange {

class TDatabase;
struct RecordDraft;

// How the statement building of one record ended.
enum TImportOutcome : unsigned char {
    ImportOutcomeComplete = 0, // its statements are complete
    ImportOutcomeRefused = 2,  // a pre-check refused it; it has no statements
    ImportOutcomeUnread = 3,   // its split file could not be read; it has no statements
    ImportOutcomeFailed = 4,   // a value the database must not get, or a check the database
                               // could not run; it has no statements (FailureReason says why)
};

// The statement builder: a worker thread that turns every accepted record of
// Records into statements, one record at a time. For each record it reads the
// split file, runs the mapping roots over it and hands the record over to the
// owner thread through OnImportRecordDone, which runs the record's statements
// (ExecuteImportRecord) while the builder waits. So the pre-checks and key
// lookups of a record, which run on Database as well, see every record
// executed before it. Meanwhile the next accepted record's split file is read
// on a thread of its own: reading it touches nothing the execution changes.
//
// Work files in WorkFolder, Windows-1252, every line ending in CR LF:
// - "sql.txt": the trace of the record in hand, marker lines around its
//   statement lines, as it is handed over; emptied again after the hand-over;
// - "log.txt": the marker lines, change notes and value notes of every record
//   built, put in place when the builder ends.
// Both are written beside and then replace the older file, so neither is ever
// left half-written. Marker lines: "[MARKER][BGN]:" i, then "[MARKER][END][OK]:"
// i, "[MARKER][END][FAIL][PRECHECK]:" i (refused) or "[MARKER][END][FAIL][READ]:"
// i (split file unreadable) or "[MARKER][END][FAIL][VALUE]:" i (a value refused,
// or a check the database could not run), i counting every found record from 0.
//
// A value the database must not get (RecordValueError) or a database error of
// a pre-check or a key lookup fails the record alone: it is handed over with
// ImportOutcomeFailed and the builder goes on. A lost connection or a work file
// that cannot be written ends the builder (onError of Thread()): the record in
// hand is not handed over and log.txt keeps the records handed over before it.
class TImport {
public:
    TImport();
    ~TImport();
    TImport(const TImport&) = delete;
    TImport& operator=(const TImport&) = delete;

    // Appends a mapping root; the builder does not own it.
    void AddSet(TImportSet& root);
    int SetCount() const;
    QString SetName(int i) const;
    QString SetVersion(int i) const;
    bool SetValidates(int i) const;

    // Starts the builder once. Database must have its transaction active (or
    // startable) and stays with the builder until it has finished, except for
    // the hand-overs.
    void Start();
    k4::thread::Worker& Thread() { return *m_worker; }
    // Skips the remaining records; the builder ends after the record in hand.
    void Cancel();

    // For OnImportRecordDone: the statements of the record just handed over.
    const std::vector<ImportStatement>& RecordStatements() const { return m_statements; }

    std::vector<TImportSet*> Roots;
    // One entry per found record, in found order; read while the builder runs.
    const std::vector<TImportSetRecord>* Records = nullptr;
    TDatabase* Database = nullptr;
    QString WorkFolder;
    QString CurrentFile;
    // Called on the owner thread while the builder waits.
    std::function<void()> OnImportDone;
    std::function<void()> OnImportSetDone;
    std::function<void()> OnImportRecordDone;
    std::atomic<bool> Cancelled = false;
    // The records kept so far; the owner updates it inside OnImportRecordDone.
    KeptRecords Kept;
    // Valid inside the callbacks.
    int CurrentRecordIndex = -1;
    unsigned char Outcome = ImportOutcomeComplete;
    QString FailureReason; // ImportOutcomeFailed: why, in German
    // The most threads that draft the records ahead (TImportSet::Draft): one
    // starts, and another whenever the builder had to wait for a draft; 0
    // drafts each record on the builder's thread when its turn comes. Set
    // before Start.
    int DraftThreads = 4;
    // After the run: nanoseconds the builder waited for drafts, and the
    // drafting threads' time over all of them.
    qint64 DraftWaitNanoseconds = 0;
    qint64 DraftNanoseconds = 0;
    // The builder's time in the hand-overs beyond the callbacks themselves:
    // the owner thread woken to take each record, the builder to go on.
    qint64 HandOverNanoseconds = 0;

private:
    void Execute(k4::thread::Worker& worker);
    unsigned char ProcessRecord(k4::thread::Worker& worker, RecordDraft& draft, QIODevice& sqlLines,
                                QIODevice& logLines);
    // Owner thread, right after the record before ran: the first pre-checks
    // of the record drafted in `draft` (TImportSet::ReadChecksAhead).
    void ReadChecksAhead(RecordDraft& draft);

    std::vector<ImportStatement> m_statements;
    std::unique_ptr<k4::thread::Worker> m_worker;
};

// What became of one record's statements.
enum class ImportRecordResult {
    Imported,  // every statement ran
    Refused,   // refused by a pre-check; nothing to run
    Discarded, // a statement failed and the record was rolled back, or it had none to run
};

} // namespace k4::exchange
