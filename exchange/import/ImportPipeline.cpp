/*
 * Takes a zipped transfer list into the database. StartSplit unpacks and splits the list on a
 * worker while SchemaChecks validates the record files, Validate collects the verdicts, and
 * StartBuild has a second worker build statements that onRecordDone passes to the executor inside
 * one open transaction, which Keep commits or Discard rolls back. The stages run in this order,
 * and a worker's stage is over when SplitEnded or BuildEnded is called. m_found and m_records
 * share their row numbers, and m_run tells which worker's end notice still counts. RunImport
 * drives the stages without a window; MoveToArchive puts a file into an archive folder.
 */
#include "ImportPipeline.h"

#include "exchange/import/ImportRecordExecutor.h"
#include "exchange/import/ImportStatusDisplay.h"
#include "exchange/import/uImport.h"
#include "exchange/import/uImportSAX.h"
#include "exchange/import/uImportSet_Klarion4.h"
#include "exchange/transfer/AssociationCodeMap.h"
#include "exchange/transfer/uDatabase.h"
#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/sys/SystemServices.h"
#include "platform/text/Codec.h"
#include "platform/thread/Worker.h"
#include "platform/xml/SchemaValidator.h"
#include "platform/zip/ZipArchive.h"
#include "store/ImportStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace k4::exchange {

namespace {

const QString kEntryName = QStringLiteral("Ravek_TransferListe.xml");
const QString kSchemaFile = QStringLiteral("import/xsd/Klarion4_TransferListe_V4.06.xsd");

// The transfer file cannot be read at all; the message is German.
class ImportFileError : public std::runtime_error {
public:
    explicit ImportFileError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

double msSince(qint64 startMs) {
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch() - startMs);
}

QString buildErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const db::DbError& dbError) {
        if (dbError.isConnectionLost())
            return QStringLiteral("Die Verbindung zur Datenbank ist abgebrochen.");
        return QStringLiteral("Die Datenbank hat einen Fehler gemeldet.");
    } catch (const WorkFileError&) {
        return QStringLiteral("Eine Arbeitsdatei des Imports konnte nicht geschrieben werden.");
    } catch (...) {
        return QStringLiteral("Ein unerwarteter Fehler ist aufgetreten.");
    }
}

// Starts a worker and runs the owner's event loop until done says so.
void runUntil(const std::function<bool()>& done) {
    // The condition is looked at again only after events were handled, and the call sleeps while
    // there are none. What makes it true must therefore arrive through this thread's event loop,
    // as the posted SplitEnded and BuildEnded do.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace

// Validates files against one schema on a few threads of their own, in the
// order they are added, ahead of the caller, who takes the results in that
// order. Files are added while the list is split, so their validation runs
// beside the split. The schema is compiled once, by whichever thread needs it
// first, and then only read; each validation has its own context.
class SchemaChecks {
public:
    explicit SchemaChecks(const QString& schemaFile)
        : m_schemaFile(schemaFile) {}

    ~SchemaChecks() {
        {
            std::lock_guard lock(m_mutex);
            // The flag is set under the mutex so that no thread can miss it between testing its
            // condition and going to sleep. A thread in the middle of a file finishes it before
            // the join returns; files still queued are dropped.
            m_stopped = true; // nothing more is started
        }
        m_added.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    SchemaChecks(const SchemaChecks&) = delete;
    SchemaChecks& operator=(const SchemaChecks&) = delete;

    const QString& SchemaFile() const { return m_schemaFile; }

    const xml::SchemaValidator& Schema() {
        // If compiling throws, call_once stays open and the next caller tries again; otherwise
        // later callers wait for the first one and share its result.
        std::call_once(m_compiled, [this] { m_schema.emplace(m_schemaFile, text::Charset::Iso8859_15); });
        return *m_schema;
    }

    // Queues the file, unless it is queued already; its index for Valid.
    std::size_t Add(const QString& file) {
        std::lock_guard lock(m_mutex);
        // The same path gets the same index, so a record queued by RecordWritten and again by
        // checkAhead is validated once.
        if (const auto queued = m_indexOf.find(file); queued != m_indexOf.end())
            return queued->second;
        m_indexOf.emplace(file, m_files.size());
        m_files.push_back(file);
        m_futures.push_back(m_results.emplace_back().get_future());
        const auto cores = static_cast<std::size_t>(std::max(1, QThread::idealThreadCount()));
        // Threads are started only while waiting files outnumber them. With 8 cores the first file
        // finds 0 threads and 1 waiting file and starts one; the second starts another only if the
        // first is still waiting, as then 1 thread faces 2 files.
        if (m_threads.size() < std::min(kThreads, cores) && m_threads.size() < m_files.size() - m_next)
            m_threads.emplace_back([this] { Work(); });
        m_added.notify_one();
        return m_files.size() - 1;
    }

    // Whether the i-th file is valid; waits for it.
    bool Valid(std::size_t i) {
        std::unique_lock lock(m_mutex);
        // The mutex covers only the lookup: waiting for the result while holding it would keep the
        // workers from taking the next file. get() uses the future up, so each index can be asked
        // once, and it rethrows what the validation threw.
        std::future<bool>& result = m_futures.at(i);
        lock.unlock();
        return result.get();
    }

private:
    void Work() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_added.wait(lock, [this] { return m_stopped || m_next < m_files.size(); });
            if (m_stopped)
                return;
            const std::size_t i = m_next++;
            const QString file = m_files[i];
            // The promise is used after the unlock, while Add may append; a deque keeps references
            // to its elements valid when it grows at the end.
            std::promise<bool>& result = m_results[i];
            lock.unlock();
            try {
                result.set_value(Schema().isUsable() && Schema().validateFile(file).valid);
            } catch (...) {
                // Kept in the future, the exception reaches the caller of Valid instead of ending
                // the program from this thread.
                result.set_exception(std::current_exception());
            }
            lock.lock();
        }
    }

    static constexpr std::size_t kThreads = 4;

    const QString m_schemaFile;
    std::once_flag m_compiled;
    std::optional<xml::SchemaValidator> m_schema;
    std::mutex m_mutex;
    std::condition_variable m_added;
    std::deque<QString> m_files;
    std::unordered_map<QString, std::size_t> m_indexOf; // of each file in m_files
    std::deque<std::promise<bool>> m_results;
    std::deque<std::future<bool>> m_futures;
    std::size_t m_next = 0;
    bool m_stopped = false;
    std::vector<std::thread> m_threads; // last: they end before the rest goes
};

ImportPipeline::ImportPipeline(TDatabase& database)
    : m_database(database) {
    SchemaFile = sys::programPath(kSchemaFile);
    // A lost connection is given up by the transaction, and the next run attaches again.
    m_database.Database.setReconnecting(true);
    m_roots.push_back(std::make_unique<TImportSet_Klarion4>(0));
    m_roots.push_back(std::make_unique<TImportSet_Klarion4>(1));
}

ImportPipeline::~ImportPipeline() {
    // The workers' callbacks hold a pointer to this object, so both workers must have ended before
    // it goes.
    Stop();
}

QString ImportPipeline::WorkFolder() const {
    return m_work.path();
}

bool ImportPipeline::Running() const {
    const auto running = [](thread::Worker& worker) { return worker.isStarted() && !worker.isFinished(); };
    return (m_splitter && running(m_splitter->Thread())) || (m_builder && running(m_builder->Thread()));
}

void ImportPipeline::setStatus(int row, const QString& status, const QString& reason) {
    ImportPipelineRecord& record = m_records.at(static_cast<std::size_t>(row));
    record.Status = status;
    // An empty reason leaves the earlier one in place, so a row that Discard marks still tells why
    // it had failed.
    if (!reason.isEmpty())
        record.Reason = reason;
    if (RecordChanged)
        RecordChanged(row);
}

// ---- Unpacking and splitting --------------------------------------------------------

void ImportPipeline::unpack(const QString& archive, const std::function<bool(QByteArrayView)>& sink) {
    zip::ZipReader reader(archive);
    if (!reader.isOpen())
        throw ImportFileError(QStringLiteral("Die Datei \"%1\" ist kein lesbares Zip-Archiv.")
                                  .arg(QFileInfo(archive).fileName()));
    const QString listFile = m_work.path() + QLatin1Char('/') + kEntryName;
    QFile::remove(listFile);
    bool stopped = false; // by the split, which ended before the list did
    const auto handOn = [&](QByteArrayView bytes) {
        stopped = !sink(bytes);
        return !stopped;
    };
    if (reader.extract(kEntryName, listFile, {Limits.EntryBytes, Limits.EntryRatio}, handOn))
        return;
    // extract returns false alike for a stop, an exceeded limit and an unreadable entry, so the
    // causes are asked in turn. The ImportFileError ends up in m_fileProblem through the
    // splitter's onError.
    if (stopped)
        throw ImportFileError(QStringLiteral("Das Entpacken wurde abgebrochen."));
    if (reader.limitExceeded())
        throw ImportFileError(QStringLiteral("Die Transferliste \"%1\" in der Datei \"%2\" ist größer als "
                                             "erlaubt (höchstens %3 MB, entpackt höchstens das %4-Fache).")
                                  .arg(kEntryName, QFileInfo(archive).fileName())
                                  .arg(Limits.EntryBytes / (1024 * 1024))
                                  .arg(Limits.EntryRatio));
    qCWarning(db::lcDatabase).noquote() << "import file not unpacked:" << reader.errorText();
    throw ImportFileError(QStringLiteral("Die Datei \"%1\" enthält keine lesbare Transferliste \"%2\".")
                              .arg(QFileInfo(archive).fileName(), kEntryName));
}

void ImportPipeline::StartSplit(const QString& archive) {
    // The old workers go before the lists are cleared, because the builder reads m_found through a
    // pointer.
    Stop();
    m_splitter.reset();
    m_builder.reset();
    m_records.clear();
    m_found.clear();
    m_kept.clear();
    m_importable = m_imported = m_refused = m_discarded = 0;
    m_fileProblem.clear();
    m_splitProblem.clear();
    m_buildProblem.clear();
    m_timings = {};
    m_started = QDateTime::currentMSecsSinceEpoch();
    if (!m_work.isValid()) {
        m_fileProblem = QStringLiteral("Der Arbeitsordner des Imports konnte nicht angelegt werden.");
        // SplitEnded comes through the event loop here too, so on this path as well it is called
        // only after StartSplit has returned.
        QTimer::singleShot(0, &m_context, [this] {
            if (SplitEnded)
                SplitEnded();
        });
        return;
    }

    // The records found are validated beside the split.
    m_checks = std::make_shared<SchemaChecks>(SchemaFile);
    // The indexes count the files in the queue of one SchemaChecks object and mean nothing to a
    // new one.
    m_checkIndex.clear();
    m_splitter = std::make_unique<TImportSAX>();
    // A record to validate is queued as soon as its file is written, even
    // while it waits to be listed: the checks keep pace with the split.
    m_splitter->RecordWritten = [checks = m_checks](const TImportSetRecord& record) {
        if (record.Accepted && record.MustValidate && record.Reason.isEmpty())
            checks->Add(record.SplitFile);
    };
    for (const auto& root : m_roots)
        m_splitter->AddSupportedType({root->ElementName, root->Version, root->MustValidate});
    m_splitter->MaxElementText = Limits.ElementText;
    m_splitter->SetFoundCallback([this] { onRecordFound(); });
    m_splitter->SplitFolder = m_work.splitPath();
    m_splitter->ListFile = m_work.path() + QLatin1Char('/') + kEntryName;
    m_splitter->UnpackList = [this, archive](const TImportSAX::ListSink& sink) { unpack(archive, sink); };
    // An unreadable file becomes m_fileProblem, any other error m_splitProblem. The difference
    // counts: after a split problem RunImport still goes on with the records found so far.
    m_splitter->Thread().onError = [this](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const ImportFileError& unreadable) {
            m_fileProblem = QString::fromStdString(unreadable.what());
        } catch (...) {
            qCWarning(db::lcDatabase).noquote() << "split ended:" << thread::describe(error);
            m_splitProblem =
                QStringLiteral("Die Aufteilung der Transferliste ist abgebrochen: ") + buildErrorText(error);
        }
    };
    // Stop and later starts raise m_run, so a notice posted by an older worker no longer matches
    // when it is handled and is dropped. Posting to m_context moves the handling to the thread
    // that object lives in.
    const int run = ++m_run;
    m_splitter->Thread().onFinished = [this, run] {
        QTimer::singleShot(0, &m_context, [this, run] {
            if (run != m_run)
                return;
            m_timings.Split = msSince(m_started);
            if (m_splitter && m_fileProblem.isEmpty() && m_splitProblem.isEmpty()) {
                const SplitOutcome outcome = m_splitter->Outcome();
                if (outcome.end == SplitOutcome::End::Damaged)
                    m_splitProblem = QStringLiteral("Die Transferliste ist beschädigt: ") + outcome.reason +
                                     QStringLiteral(" Was danach folgt, wurde nicht gelesen.");
                else if (outcome.end == SplitOutcome::End::Cancelled)
                    m_splitProblem = QStringLiteral("Das Lesen der Transferliste wurde abgebrochen.");
            }
            if (SplitEnded)
                SplitEnded();
        });
    };
    m_splitter->Start();
}

void ImportPipeline::onRecordFound() {
    const TImportSetRecord record = m_splitter->CurrentRecord();
    // Both lists get the record before anyone is told, since checkAhead reads them by row number
    // and the RecordAdded handler is given that number.
    m_found.push_back(record);
    QString status = record.Accepted ? (record.MustValidate ? status::kWaitValidation : status::kWaitImport)
                                     : status::kUnsupported;
    // A reason from the split outranks the other states, so such a record is shown as invalid and
    // is not queued for validation.
    if (!record.Reason.isEmpty())
        status = status::kInvalid;
    m_records.push_back({record, status, record.Reason});
    if (record.Accepted)
        ++m_importable;
    checkAhead(m_records.size() - 1);
    if (RecordAdded)
        RecordAdded(static_cast<int>(m_records.size()) - 1);
}

void ImportPipeline::SetRecords(std::vector<TImportSetRecord> records) {
    Stop();
    m_checks.reset();
    m_checkIndex.clear();
    m_records.clear();
    m_kept.clear();
    m_importable = m_imported = m_refused = m_discarded = 0;
    m_found = std::move(records);
    for (const TImportSetRecord& record : m_found) {
        m_records.push_back({record,
                             record.Accepted
                                 ? (record.MustValidate ? status::kWaitValidation : status::kWaitImport)
                                 : status::kUnsupported,
                             record.Reason});
        if (record.Accepted)
            ++m_importable;
    }
}

// ---- Validating -----------------------------------------------------------------------

void ImportPipeline::checkAhead(std::size_t row) {
    if (m_records[row].Status != status::kWaitValidation)
        return;
    // Checks made for another schema file do not count; Validate replaces them and queues the row
    // then.
    if (!m_checks || m_checks->SchemaFile() != SchemaFile)
        return;
    m_checkIndex.resize(m_records.size());
    if (!m_checkIndex[row])
        m_checkIndex[row] = m_checks->Add(m_found[row].SplitFile);
}

void ImportPipeline::Validate(const std::function<void(int row)>& step) {
    QElapsedTimer timer;
    timer.start();
    // The records waiting for it are validated ahead, in row order; most of
    // them while the list was split.
    if (!m_checks || m_checks->SchemaFile() != SchemaFile) {
        m_checks = std::make_shared<SchemaChecks>(SchemaFile);
        m_checkIndex.clear();
    }
    const bool usable = m_checks->Schema().isUsable();
    if (usable)
        for (std::size_t row = 0; row < m_records.size(); ++row)
            checkAhead(row);
    // With an unusable schema no row was queued here and m_checkIndex may be empty, so usable is
    // tested before the index is read.
    const auto valid = [&](std::size_t row) { return usable && m_checks->Valid(*m_checkIndex[row]); };
    for (int row = 0; row < FoundCount(); ++row) {
        if (m_records[static_cast<std::size_t>(row)].Status == status::kWaitValidation) {
            setStatus(row, status::kValidating);
            TImportSetRecord& found = m_found[static_cast<std::size_t>(row)];
            if (valid(static_cast<std::size_t>(row))) {
                setStatus(row, status::kWaitImport);
            } else {
                // Both copies must change: the builder reads m_found, and finishBuild looks at the
                // copy in m_records.
                found.Accepted = false;
                m_records[static_cast<std::size_t>(row)].Found.Accepted = false;
                --m_importable;
                setStatus(row, status::kInvalid,
                          usable ? QStringLiteral("Der Datensatz entspricht nicht dem Schema.")
                                 : QStringLiteral("Das Schema der Transfersätze ist nicht lesbar."));
            }
        }
        if (step)
            step(row);
    }
    // The results are used up, so a further call starts with new checks. The splitter's callback
    // may still hold the old object, whose threads end with its last holder.
    m_checks.reset();
    m_checkIndex.clear();
    m_timings.Validate = static_cast<double>(timer.elapsed());
}

// ---- Building and executing ---------------------------------------------------------

void ImportPipeline::StartBuild() {
    Stop();
    m_builder = std::make_unique<TImport>();
    m_executor = std::make_unique<ImportRecordExecutor>(m_database);
    for (const auto& root : m_roots)
        m_builder->AddSet(*root);
    // The builder reads the list through this pointer, so m_found must not grow or shrink while it
    // runs.
    m_builder->Records = &m_found;
    m_builder->DraftThreads = DraftThreads;
    m_builder->Database = &m_database;
    m_builder->WorkFolder = m_work.path();
    m_builder->OnImportRecordDone = [this] { onRecordDone(); };
    m_builder->Thread().onError = [this](std::exception_ptr error) { onBuildError(error); };
    const int run = ++m_run;
    m_builder->Thread().onFinished = [this, run] {
        QTimer::singleShot(0, &m_context, [this, run] {
            if (run == m_run)
                finishBuild();
        });
    };
    m_imported = m_discarded = m_refused = 0;
    m_kept.clear();
    m_buildProblem.clear();
    m_started = QDateTime::currentMSecsSinceEpoch();
    // Only the growth of the counter from here on belongs to this build; finishBuild subtracts
    // this value.
    m_checksBefore = m_database.QueryNanoseconds;
    // The transaction stays open after the build; Keep or Discard ends it.
    if (!m_database.Transaction.isActive())
        m_database.Transaction.start();
    m_builder->Start();
}

// Handles one finished record of the builder. The row is first marked prepared or refused, then
// the executor gets the outcome in every case, and its result decides whether the row ends as
// imported or discarded. Refused records are counted from the builder's outcome, the other two
// kinds from the executor's result.
void ImportPipeline::onRecordDone() {
    const int index = m_builder->CurrentRecordIndex;
    const unsigned char outcome = m_builder->Outcome;
    if (outcome == ImportOutcomeComplete) {
        setStatus(index, status::kPrepared);
    } else if (outcome == ImportOutcomeRefused) {
        ++m_refused;
        setStatus(index, status::kRefused);
    }
    QElapsedTimer execution;
    execution.start();
    const ImportRecordResult result = m_executor->Execute(index, outcome, m_builder->RecordStatements());
    m_timings.Execute += static_cast<double>(execution.nsecsElapsed()) / 1e6;
    switch (result) {
    case ImportRecordResult::Imported:
        ++m_imported;
        m_kept.insert(index);
        m_builder->Kept.Any = true;
        m_builder->Kept.LastKind = m_found[static_cast<std::size_t>(index)].ElementName;
        setStatus(index, status::kImported);
        break;
    case ImportRecordResult::Discarded:
        ++m_discarded;
        // The reason depends on where the record failed: the builder's own text, a record that
        // could not be read, or, for the remaining outcomes, a statement the database turned down.
        setStatus(index, status::kDiscarded,
                  outcome == ImportOutcomeFailed ? m_builder->FailureReason
                  : outcome == ImportOutcomeUnread
                      ? QStringLiteral("Der Datensatz konnte nicht gelesen werden.")
                      : QStringLiteral("Die Datenbank hat eine Anweisung des Datensatzes abgelehnt."));
        break;
    case ImportRecordResult::Refused:
        break;
    }
    if (AfterRecord)
        AfterRecord(*m_builder);
}

void ImportPipeline::onBuildError(std::exception_ptr error) {
    qCWarning(db::lcDatabase).noquote() << "statement building ended:" << thread::describe(error);
    m_buildProblem = buildErrorText(error);
}

void ImportPipeline::finishBuild() {
    m_timings.Build = msSince(m_started);
    m_timings.Checks = static_cast<double>(m_database.QueryNanoseconds - m_checksBefore) / 1e6;
    if (m_builder) {
        m_timings.DraftWait = static_cast<double>(m_builder->DraftWaitNanoseconds) / 1e6;
        m_timings.HandOver = static_cast<double>(m_builder->HandOverNanoseconds) / 1e6;
        m_timings.Drafting = static_cast<double>(m_builder->DraftNanoseconds) / 1e6;
    }
    const bool cancelled = m_builder && m_builder->Cancelled;
    if (cancelled && m_buildProblem.isEmpty())
        m_buildProblem = QStringLiteral("Der Import wurde abgebrochen.");
    // The records the builder never reached say so.
    for (int row = 0; row < FoundCount(); ++row) {
        const ImportPipelineRecord& record = m_records[static_cast<std::size_t>(row)];
        // An accepted row still waiting has had no result from onRecordDone. Once there is one,
        // m_buildProblem cannot stay empty, so WholeFileImported returns false.
        if (record.Found.Accepted && record.Status == status::kWaitImport) {
            setStatus(row, status::kNotReached,
                      m_buildProblem.isEmpty() ? QStringLiteral("Der Datensatz wurde nicht erreicht.")
                                               : m_buildProblem);
            if (m_buildProblem.isEmpty())
                m_buildProblem = QStringLiteral("Nicht jeder Datensatz wurde erreicht.");
        }
    }
    if (BuildEnded)
        BuildEnded();
}

void ImportPipeline::Pause() {
    if (m_splitter && m_splitter->Thread().isStarted() && !m_splitter->Thread().isFinished())
        m_splitter->Thread().pause();
    if (m_builder && m_builder->Thread().isStarted() && !m_builder->Thread().isFinished())
        m_builder->Thread().pause();
}

void ImportPipeline::Resume() {
    if (m_splitter)
        m_splitter->Thread().resume();
    if (m_builder)
        m_builder->Thread().resume();
}

// Only asks the workers to end and does not wait. m_run stays as it is, so the end notice of a
// running worker still counts.
void ImportPipeline::Cancel() {
    if (m_splitter)
        m_splitter->Cancel();
    if (m_builder && m_builder->Thread().isStarted() && !m_builder->Thread().isFinished())
        m_builder->Cancel();
}

void ImportPipeline::Stop() {
    // Raised first, so that the end notice of a worker stopped here is ignored: the caller gets no
    // SplitEnded or BuildEnded for it. The wait below blocks until the worker has ended.
    ++m_run;
    if (m_splitter && m_splitter->Thread().isStarted() && !m_splitter->Thread().isFinished()) {
        m_splitter->Cancel();
        m_splitter->Thread().wait();
    }
    if (m_builder && m_builder->Thread().isStarted() && !m_builder->Thread().isFinished()) {
        m_builder->Cancel();
        m_builder->Thread().wait();
    }
}

// Concerns the file as a whole; a single record that was refused, invalid or discarded does not
// make this false.
bool ImportPipeline::WholeFileImported() const {
    return m_fileProblem.isEmpty() && m_splitProblem.isEmpty() && m_buildProblem.isEmpty();
}

// ---- Keeping or discarding --------------------------------------------------------------

void ImportPipeline::rollbackTransaction() {
    try {
        if (m_database.Transaction.isActive())
            m_database.Transaction.rollback();
    } catch (const db::DbError& error) {
        // A lost connection has let the transaction go: the server rolls it back.
        db::logDbError(error);
    }
}

void ImportPipeline::Discard() {
    // The rollback takes back all records of the build together, so every row is marked below,
    // also those already shown as imported, and the set of kept rows is emptied to match.
    rollbackTransaction();
    for (int row = 0; row < FoundCount(); ++row) {
        setStatus(row, status::kDiscarded);
        ++m_discarded;
    }
    m_kept.clear();
}

bool ImportPipeline::Keep(QString* why) {
    try {
        if (m_database.Transaction.isActive())
            m_database.Transaction.commit();
    } catch (const db::DbError& error) {
        db::logDbError(error);
        if (why)
            *why = error.isConnectionLost()
                       ? QStringLiteral("Die Verbindung zur Datenbank ist abgebrochen.")
                       : QStringLiteral("Die Datenbank hat die Änderungen nicht angenommen.");
        // A failed commit ends like a deliberate discard: rollback, rows marked, no kept records.
        Discard();
        return false;
    }
    // Runs after the commit in a transaction of its own. Its database errors are logged and not
    // passed on, so they do not change the result of the import.
    RepairAssociationCodes(m_database);
    return true;
}

void RepairAssociationCodes(TDatabase& database) {
    try {
        db::Transaction repair(database.Database);
        store::ImportStore::replaceOldAssociationCodes(repair, AssociationCodeMap::entries());
        repair.commit();
    } catch (const db::DbError& error) {
        db::logDbError(error);
    }
}

// ---- Without a window -----------------------------------------------------------------

ImportRunOutcome RunImport(TDatabase& database, const QString& archive, bool keep,
                           const ImportLimits& limits) {
    ImportPipeline pipeline(database);
    pipeline.Limits = limits;
    bool ended = false;
    pipeline.SplitEnded = [&] { ended = true; };
    pipeline.BuildEnded = [&] { ended = true; };
    pipeline.StartSplit(archive);
    runUntil([&] { return ended; });
    ImportRunOutcome outcome;
    if (pipeline.FileProblem().isEmpty()) {
        pipeline.Validate();
        // The flag is still true from the split; without the reset the next wait would end at
        // once.
        ended = false;
        pipeline.StartBuild();
        runUntil([&] { return ended; });
        // Without an importable record there is nothing to commit, so the run ends in a discard
        // even when keep is set.
        if (keep && pipeline.ImportableCount() > 0)
            outcome.Committed = pipeline.Keep(&outcome.CommitProblem);
        else
            pipeline.Discard();
    }
    outcome.Records = pipeline.Records();
    outcome.Importable = pipeline.ImportableCount();
    outcome.Imported = pipeline.ImportedCount();
    outcome.Refused = pipeline.RefusedCount();
    outcome.Discarded = pipeline.DiscardedCount();
    outcome.FileProblem = pipeline.FileProblem();
    outcome.SplitProblem = pipeline.SplitProblem();
    outcome.BuildProblem = pipeline.BuildProblem();
    outcome.Timings = pipeline.Timings();
    QFile log(pipeline.WorkFolder() + QStringLiteral("/log.txt"));
    if (log.open(QIODevice::ReadOnly)) {
        outcome.LogLines = text::decode(text::Charset::Win1252, log.readAll()).split(QStringLiteral("\r\n"));
        // A closing line break leaves an empty last piece: "a\r\nb\r\n" splits into "a", "b" and
        // "".
        if (!outcome.LogLines.isEmpty() && outcome.LogLines.last().isEmpty())
            outcome.LogLines.removeLast();
    }
    return outcome;
}

// ---- The archive ------------------------------------------------------------------------

namespace {

// An unreadable file gives an empty digest, which cannot equal that of a file that was read.
QByteArray digestOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) ? hash.result() : QByteArray();
}

// "Liste.xml.zip" → "Liste_2026-12-17.xml.zip", then "Liste_2026-12-17_2.xml.zip" ...
QString archiveName(const QString& fileName, int attempt) {
    if (attempt == 0)
        return fileName;
    // The search starts at the second character, so the leading dot of a hidden file is not taken
    // for its extension: ".liste.zip" gets the suffix before ".zip". The first dot after that
    // counts, so ".xml.zip" stays together.
    qsizetype dot = fileName.indexOf(QLatin1Char('.'), 1);
    if (dot < 0)
        dot = fileName.size();
    QString suffix = QLatin1Char('_') + sys::services().today().toString(QStringLiteral("yyyy-MM-dd"));
    if (attempt > 1)
        suffix += QLatin1Char('_') + QString::number(attempt);
    return fileName.left(dot) + suffix + fileName.mid(dot);
}

// Copies the file beside the folder's names, flushed to the disk and dated like the source.
bool writeCopy(const QString& source, const QString& copy) {
    QFile in(source);
    QFile out;
    if (!in.open(QIODevice::ReadOnly) || !OpenNewWorkFile(out, copy))
        return false;
    bool written = true;
    // Blocks of 1 MiB keep a large file from being held in memory whole. The read error is asked
    // as well, because a failed read gives an empty or short block that would be written without
    // complaint.
    while (written && !in.atEnd()) {
        const QByteArray block = in.read(1024 * 1024);
        written = in.error() == QFileDevice::NoError && out.write(block) == block.size();
    }
    // flush() hands Qt's buffer to the system and fsync() has the system put it on the disk; in
    // the other order the buffered bytes would miss the fsync.
    written = written && out.flush() && ::fsync(out.handle()) == 0;
    out.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime);
    out.close();
    return written && out.error() == QFileDevice::NoError;
}

} // namespace

// Copies the file, compares the copy, gives it its final name and deletes the source last, so a
// failure at an earlier step leaves the source in place.
ArchiveMoveResult MoveToArchive(const QString& file, const QString& folder) {
    if (folder.trimmed().isEmpty())
        return {ArchiveMove::NoFolderSet, {}};
    const QFileInfo target(folder);
    if (!target.isDir())
        return {ArchiveMove::FolderMissing, {}};
    const QFileInfo source(file);
    // Canonical paths see through symbolic links, so a link to the source's own folder is
    // recognised as well.
    if (target.canonicalFilePath() == source.canonicalPath())
        return {ArchiveMove::SameFolder, {}};
    // The part file lies in the target folder because link() cannot join two file systems.
    const QString part = QDir(folder).filePath(QStringLiteral(".%1.part").arg(source.fileName()));
    if (!writeCopy(source.absoluteFilePath(), part) ||
        digestOf(part) != digestOf(source.absoluteFilePath())) {
        QFile::remove(part);
        return {ArchiveMove::CopyFailed, {}};
    }
    // link() gives the copy its name only when the name is free: nothing is replaced.
    QString archived;
    // Attempt 0 is the plain name, 1 adds the date, and 2 to 999 add a number as well. A taken
    // name leads to the next attempt; any other error ends the loop.
    for (int attempt = 0; attempt < 1000 && archived.isEmpty(); ++attempt) {
        const QString candidate = QDir(folder).filePath(archiveName(source.fileName(), attempt));
        if (::link(QFile::encodeName(part).constData(), QFile::encodeName(candidate).constData()) == 0)
            archived = candidate;
        else if (errno != EEXIST)
            break;
    }
    // The data stays, as the archived name is a second hard link to it. If no link succeeded, this
    // removes the copy.
    QFile::remove(part);
    if (archived.isEmpty())
        return {ArchiveMove::CopyFailed, {}};
    if (!QFile::remove(source.absoluteFilePath()))
        return {ArchiveMove::SourceKept, archived};
    return {ArchiveMove::Moved, archived};
}

} // namespace k4::exchange
