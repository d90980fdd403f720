#include "uImport.h"

#include "exchange/import/uImportTools.h"
#include "exchange/transfer/uDatabase.h"
#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/thread/Worker.h"
#include "platform/xml/XPathDocument.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

using namespace k4;

namespace k4::exchange {

// One record as the roots draft it from its split file, before its turn.
struct RecordDraft {
    bool Loaded = false;
    std::vector<ImportDraft> Roots; // beside TImport::Roots
};

namespace {

const QString kSqlFile = QStringLiteral("sql.txt");
const QString kLogFile = QStringLiteral("log.txt");

QString endMarker(unsigned char outcome) {
    switch (outcome) {
    case ImportOutcomeComplete:
        return QStringLiteral("[MARKER][END][OK]:");
    case ImportOutcomeRefused:
        return QStringLiteral("[MARKER][END][FAIL][PRECHECK]:");
    case ImportOutcomeFailed:
        return QStringLiteral("[MARKER][END][FAIL][VALUE]:");
    default:
        return QStringLiteral("[MARKER][END][FAIL][READ]:");
    }
}

// Writes the file beside and puts it in place only when every byte was
// written; the rename replaces the older file in one step. The trace is
// rewritten for every record, so it is not forced to the disk each time.
void replaceFile(const QString& path, const QByteArray& bytes) {
    const QString beside = path + QStringLiteral(".part");
    QFile file;
    const bool written = OpenNewWorkFile(file, beside) && file.write(bytes) == bytes.size() && file.flush();
    file.close();
    std::error_code error;
    if (written)
        std::filesystem::rename(QFile::encodeName(beside).toStdString(),
                                QFile::encodeName(path).toStdString(), error);
    if (!written || error) {
        QFile::remove(beside);
        throw WorkFileError(path);
    }
}

// The trace of the record in hand: one file, kept open, rewritten from its
// start for every record and emptied again after the hand-over. Only the
// hand-over reads it, after the whole trace was written.
class TraceFile {
public:
    explicit TraceFile(const QString& path)
        : m_path(path) {
        if (!OpenNewWorkFile(m_file, path))
            throw WorkFileError(path);
    }

    void Put(const QByteArray& bytes) {
        // Emptied after every hand-over, so mostly empty already.
        if (!m_empty)
            Empty();
        m_empty = bytes.isEmpty();
        if (m_file.write(bytes) != bytes.size() || !m_file.flush())
            throw WorkFileError(m_path);
    }

    void Empty() {
        if (!m_file.seek(0) || !m_file.resize(0))
            throw WorkFileError(m_path);
        m_empty = true;
    }

private:
    QString m_path;
    QFile m_file;
    bool m_empty = true; // a new work file starts empty
};

// Lines gathered in memory; emptied for every record, keeping their room.
class MemoryLines : public QBuffer {
public:
    MemoryLines() { open(QIODevice::WriteOnly); }
    void Empty() {
        buffer().resize(0);
        seek(0);
    }
};

RecordDraft draftRecord(const std::vector<TImportSet*>& roots, const QString& file) {
    RecordDraft draft;
    const xml::XPathDocument document(file);
    draft.Loaded = document.isLoaded();
    if (draft.Loaded)
        for (const TImportSet* root : roots)
            draft.Roots.push_back(root->Draft(document, QString()));
    return draft;
}

// Drafts the accepted records ahead of the builder, in their order, on
// threads of their own: a draft reads the record's split file and the
// mappings, nothing else. Never more than kWindow records lie ahead of the one
// taken last. Without threads each record is drafted when it is taken.
//
// Drafting starts on one thread; another one starts, up to the most allowed,
// only when the builder has had to wait for a draft after its first. Threads
// beyond those that keep ahead would only take processor time and caches
// from the builder and the database server the import waits on.
class RecordDrafts {
public:
    RecordDrafts(const std::vector<TImportSet*>& roots, std::vector<QString> files, int threads)
        : m_roots(roots)
        , m_files(std::move(files))
        , m_drafts(m_files.size())
        , m_mostThreads(
              std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 0)), m_files.size())) {
        if (m_mostThreads > 0)
            m_threads.emplace_back([this] { Work(); });
    }

    ~RecordDrafts() {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }

    RecordDrafts(const RecordDrafts&) = delete;
    RecordDrafts& operator=(const RecordDrafts&) = delete;

    // The draft of the i-th file; waits for it. Taken once, in order.
    RecordDraft Take(std::size_t i) {
        if (m_threads.empty())
            return draftRecord(m_roots, m_files.at(i));
        QElapsedTimer waiting;
        waiting.start();
        std::unique_lock lock(m_mutex);
        m_taken = i + 1;
        m_changed.notify_all();
        if (!m_drafts.at(i).has_value() && i > 0 && m_threads.size() < m_mostThreads)
            m_threads.emplace_back([this] { Work(); });
        m_changed.wait(lock, [&] { return m_drafts.at(i).has_value(); });
        WaitNanoseconds += waiting.nsecsElapsed();
        Slot slot = std::move(*m_drafts[i]);
        m_drafts[i].reset();
        if (slot.Error)
            std::rethrow_exception(slot.Error);
        return std::move(slot.Draft);
    }

    // The draft of the i-th file when it is ready, without waiting for it;
    // it stays in its place until Take(i).
    RecordDraft* Ready(std::size_t i) {
        if (m_threads.empty())
            return nullptr;
        std::lock_guard lock(m_mutex);
        if (i >= m_drafts.size() || !m_drafts[i].has_value() || m_drafts[i]->Error)
            return nullptr;
        return &m_drafts[i]->Draft;
    }

    // A draft replayed, with the statements built from it: freed on a
    // drafting thread, off the builder's way, when one wakes for the next
    // draft. Most of their memory was taken there too.
    void Release(RecordDraft draft, std::vector<ImportStatement> statements) {
        if (m_threads.empty())
            return;
        std::lock_guard lock(m_mutex);
        m_done.push_back({std::move(draft), std::move(statements)});
    }

    qint64 WaitNanoseconds = 0;               // the builder waiting for a draft
    std::atomic<qint64> DraftNanoseconds = 0; // the threads drafting, all together

private:
    struct Slot {
        RecordDraft Draft;
        std::exception_ptr Error;
    };
    struct Replayed {
        RecordDraft Draft;
        std::vector<ImportStatement> Statements;
    };

    void Work() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [&] {
                return m_stopped || !m_done.empty() ||
                       (m_next < m_files.size() && m_next < m_taken + kWindow);
            });
            if (m_stopped)
                return;
            if (!m_done.empty()) {
                std::vector<Replayed> done = std::move(m_done);
                m_done.clear();
                lock.unlock();
                done.clear();
                lock.lock();
                continue;
            }
            const std::size_t i = m_next++;
            lock.unlock();
            QElapsedTimer drafting;
            drafting.start();
            Slot slot;
            try {
                slot.Draft = draftRecord(m_roots, m_files[i]);
            } catch (...) {
                slot.Error = std::current_exception();
            }
            DraftNanoseconds += drafting.nsecsElapsed();
            lock.lock();
            m_drafts[i] = std::move(slot);
            m_changed.notify_all();
        }
    }

    static constexpr std::size_t kWindow = 16;

    const std::vector<TImportSet*>& m_roots;
    std::vector<QString> m_files;
    std::vector<std::optional<Slot>> m_drafts;
    std::vector<Replayed> m_done; // to be freed
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_next = 0;  // the next file to draft
    std::size_t m_taken = 0; // files taken so far (or being waited for)
    bool m_stopped = false;
    const std::size_t m_mostThreads;
    std::vector<std::thread> m_threads; // last: they end before the rest goes
};

} // namespace

TImport::TImport()
    : m_worker(std::make_unique<thread::Worker>([this](thread::Worker& worker) { Execute(worker); })) {
}

TImport::~TImport() = default;

void TImport::AddSet(TImportSet& root) {
    Roots.push_back(&root);
}

int TImport::SetCount() const {
    return static_cast<int>(Roots.size());
}

QString TImport::SetName(int i) const {
    return Roots.at(static_cast<std::size_t>(i))->ElementName;
}

QString TImport::SetVersion(int i) const {
    return Roots.at(static_cast<std::size_t>(i))->Version;
}

bool TImport::SetValidates(int i) const {
    return Roots.at(static_cast<std::size_t>(i))->MustValidate;
}

void TImport::Start() {
    if (!Database || !Records)
        throw std::logic_error("TImport::Start without database or records");
    m_worker->start();
}

void TImport::Cancel() {
    Cancelled = true;
    m_worker->cancel();
}

void TImport::Execute(thread::Worker& worker) {
    const QString sqlPath = WorkFolder + QLatin1Char('/') + kSqlFile;
    const QString logPath = WorkFolder + QLatin1Char('/') + kLogFile;
    replaceFile(logPath, {});
    TraceFile trace(sqlPath);
    QSaveFile log(logPath);
    if (!log.open(QIODevice::WriteOnly))
        throw WorkFileError(logPath);
    // The log of the records handed over is put in place however the builder ends.
    const auto keepLog = [&] {
        if (!log.commit())
            throw WorkFileError(logPath);
    };
    std::vector<QString> files;
    for (const TImportSetRecord& record : *Records)
        if (record.Accepted)
            files.push_back(record.SplitFile);
    RecordDrafts drafts(Roots, std::move(files), DraftThreads);
    std::size_t drafted = 0;
    MemoryLines statementLines;
    MemoryLines logLines;
    MemoryLines sqlLines;
    const auto keepFigures = qScopeGuard([&] {
        DraftWaitNanoseconds = drafts.WaitNanoseconds;
        DraftNanoseconds = drafts.DraftNanoseconds;
    });
    try {
        if (!Database->Transaction.isActive())
            Database->Transaction.start();
        for (std::size_t i = 0; i < Records->size(); ++i) {
            if (Cancelled || worker.isCancelled())
                break;
            const TImportSetRecord& record = (*Records)[i];
            if (!record.Accepted)
                continue;
            ResetUpdHelper();
            InitIDHelper();
            CurrentFile = record.SplitFile;
            m_statements.clear();
            const QString index = QString::number(i);
            statementLines.Empty();
            logLines.Empty();
            WriteWorkLine(logLines, QStringView(QStringLiteral("[MARKER][BGN]:") + index));
            FailureReason.clear();
            RecordDraft draft = drafts.Take(drafted++);
            try {
                Outcome = ProcessRecord(worker, draft, statementLines, logLines);
            } catch (const RecordValueError& error) {
                Outcome = ImportOutcomeFailed;
                FailureReason = error.reason();
            } catch (const db::DbError& error) {
                if (error.isConnectionLost())
                    throw;
                db::logDbError(error);
                Outcome = ImportOutcomeFailed;
                FailureReason = QStringLiteral("Die Datenbank konnte einen Wert des Datensatzes nicht prüfen "
                                               "(zum Beispiel eine Zahl außerhalb ihres Bereichs).");
            }
            if (Outcome != ImportOutcomeComplete)
                m_statements.clear();

            sqlLines.Empty();
            WriteWorkLine(sqlLines, QStringView(QStringLiteral("[MARKER][BGN]:") + index));
            if (Outcome == ImportOutcomeComplete)
                sqlLines.write(statementLines.data());
            WriteWorkLine(sqlLines, QStringView(endMarker(Outcome) + index));
            WriteWorkLine(logLines, QStringView(endMarker(Outcome) + index));
            trace.Put(sqlLines.data());
            if (log.write(logLines.data()) != logLines.data().size())
                throw WorkFileError(logPath);

            CurrentRecordIndex = static_cast<int>(i);
            // The next record's checks are read on the owner thread as soon
            // as this record has run, while the connection is still warm,
            // unless a pause may have let time pass before its turn.
            RecordDraft* next = nullptr;
            const unsigned pauses = worker.pauses();
            QElapsedTimer handOver;
            handOver.start();
            qint64 inCallback = 0;
            const auto countHandOver =
                qScopeGuard([&] { HandOverNanoseconds += handOver.nsecsElapsed() - inCallback; });
            if (OnImportRecordDone && !worker.synchronize([&] {
                    QElapsedTimer callback;
                    callback.start();
                    OnImportRecordDone();
                    if (!Cancelled && !worker.isCancelled() && (next = drafts.Ready(drafted)))
                        ReadChecksAhead(*next);
                    inCallback = callback.nsecsElapsed();
                }))
                break;
            trace.Empty();
            drafts.Release(std::move(draft), std::move(m_statements));
            m_statements.clear();
            worker.checkpoint();
            if (next && worker.pauses() != pauses)
                for (ImportDraft& root : next->Roots)
                    TImportSet::ForgetChecksAhead(root);
        }
    } catch (...) {
        log.commit();
        throw;
    }
    keepLog();
}

void TImport::ReadChecksAhead(RecordDraft& draft) {
    if (!draft.Loaded)
        return;
    try {
        // Replay goes through the roots in order; one without an occurrence
        // does nothing, unless a callback runs after it.
        for (std::size_t r = 0; r < Roots.size(); ++r)
            if (Roots[r]->ReadChecksAhead(draft.Roots[r], *Database) || OnImportSetDone)
                return;
    } catch (const db::DbError&) {
        // The record's own turn asks again and meets the failure there.
    }
}

unsigned char TImport::ProcessRecord(thread::Worker& worker, RecordDraft& draft, QIODevice& sqlLines,
                                     QIODevice& logLines) {
    if (!draft.Loaded)
        return ImportOutcomeUnread;
    ImportOutput output{sqlLines, logLines, m_statements, &Kept};
    // Every accepted record's root is the element of one root, which sets the outcome.
    unsigned char outcome = ImportOutcomeUnread;
    for (std::size_t r = 0; r < Roots.size(); ++r) {
        const int result = Roots[r]->Replay(draft.Roots[r], *Database, output);
        if (result != 1) {
            outcome = static_cast<unsigned char>(result);
            break;
        }
        if (OnImportSetDone)
            worker.synchronize(OnImportSetDone);
    }
    if (OnImportDone)
        worker.synchronize(OnImportDone);
    return outcome;
}

} // namespace k4::exchange
