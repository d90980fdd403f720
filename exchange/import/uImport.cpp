#include "uImport.h"

#include "exchange/import/uImportTools.h"
#include "exchange/transfer/uDatabase.h"
#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/thread/Worker.h"
#include "platform/xml/XPathDocument.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <filesystem>
#include <future>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

using namespace k4;

namespace k4::exchange {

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

// Puts a record's trace in place of the empty trace file. The empty file goes
// first: a file system that forces a file that replaces another to the disk
// (ext4) then leaves the trace in memory, and the empty file it is emptied to
// again after the hand-over takes it back before it was ever written.
void putTrace(const QString& path, const QByteArray& bytes) {
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw WorkFileError(path);
    replaceFile(path, bytes);
}

class MemoryLines : public QBuffer {
public:
    MemoryLines() { open(QIODevice::WriteOnly); }
};

// Reads the split files: the next record's while the record in hand is
// executed on the owner thread (reading touches nothing the execution
// changes), and frees the document of the record before on the way.
class SplitFileReader {
public:
    // Starts reading file; done is freed first.
    void ReadAhead(const QString& file, std::unique_ptr<xml::XPathDocument> done) {
        Drop();
        m_file = file;
        m_next = std::async(std::launch::async, [file, done = std::move(done)]() mutable {
            done.reset();
            return std::make_unique<xml::XPathDocument>(file);
        });
    }

    // The document of file: the one read ahead, or read now.
    std::unique_ptr<xml::XPathDocument> Take(const QString& file) {
        if (m_next.valid() && m_file == file)
            return m_next.get();
        Drop();
        return std::make_unique<xml::XPathDocument>(file);
    }

private:
    void Drop() {
        if (m_next.valid())
            m_next.get();
    }

    QString m_file;
    std::future<std::unique_ptr<xml::XPathDocument>> m_next;
};

// The accepted record after index, none when there is none.
std::optional<std::size_t> nextAccepted(const std::vector<TImportSetRecord>& records, std::size_t index) {
    for (std::size_t i = index + 1; i < records.size(); ++i)
        if (records[i].Accepted)
            return i;
    return std::nullopt;
}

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
    replaceFile(sqlPath, {});
    replaceFile(logPath, {});
    QSaveFile log(logPath);
    if (!log.open(QIODevice::WriteOnly))
        throw WorkFileError(logPath);
    // The log of the records handed over is put in place however the builder ends.
    const auto keepLog = [&] {
        if (!log.commit())
            throw WorkFileError(logPath);
    };
    SplitFileReader reader;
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
            MemoryLines statementLines;
            MemoryLines logLines;
            WriteWorkLine(logLines, QStringView(QStringLiteral("[MARKER][BGN]:") + index));
            FailureReason.clear();
            std::unique_ptr<xml::XPathDocument> document = reader.Take(CurrentFile);
            try {
                Outcome = ProcessRecord(worker, *document, statementLines, logLines);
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

            MemoryLines sqlLines;
            WriteWorkLine(sqlLines, QStringView(QStringLiteral("[MARKER][BGN]:") + index));
            if (Outcome == ImportOutcomeComplete)
                sqlLines.write(statementLines.data());
            WriteWorkLine(sqlLines, QStringView(endMarker(Outcome) + index));
            WriteWorkLine(logLines, QStringView(endMarker(Outcome) + index));
            putTrace(sqlPath, sqlLines.data());
            if (log.write(logLines.data()) != logLines.data().size())
                throw WorkFileError(logPath);

            CurrentRecordIndex = static_cast<int>(i);
            if (const auto next = nextAccepted(*Records, i))
                reader.ReadAhead((*Records)[*next].SplitFile, std::move(document));
            if (OnImportRecordDone && !worker.synchronize(OnImportRecordDone))
                break;
            replaceFile(sqlPath, {});
            worker.checkpoint();
        }
    } catch (...) {
        log.commit();
        throw;
    }
    keepLog();
}

unsigned char TImport::ProcessRecord(thread::Worker& worker, const xml::XPathDocument& document,
                                     QIODevice& sqlLines, QIODevice& logLines) {
    if (!document.isLoaded())
        return ImportOutcomeUnread;
    ImportOutput output{sqlLines, logLines, m_statements, &Kept};
    // Every accepted record's root is the element of one root, which sets the outcome.
    unsigned char outcome = ImportOutcomeUnread;
    for (TImportSet* root : Roots) {
        const int result = root->ImportNode(*Database, output, document, QString());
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
