/*
 * Runs the import pipeline from a test to its end and collects the traces it leaves. Loose records
 * are written as split files and put straight into a pipeline, while a zip file goes through
 * splitting and validation first; both paths then share one build step. The pipeline reports its
 * ends through callbacks, so the code sets a callback, starts the step and runs the event loop
 * until the callback has raised a local flag.
 */
#include "ImportRun.h"

#include "exchange/import/ImportPipeline.h"
#include "exchange/import/uImportTools.h"
#include "exchange/transfer/uDatabase.h"
#include "platform/text/Codec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include "TransferListWriter.h"

#include <gtest/gtest.h>

namespace k4::test {

using namespace k4::exchange;

namespace {

// Expects the record to begin with its root tag, without a declaration: in "<Abc><x>" the first
// '>' is at 4, so three characters from position 1 give "Abc".
QString rootNameOf(const QByteArray& record) {
    const qsizetype end = record.indexOf('>');
    return QString::fromLatin1(record.mid(1, end - 1));
}

} // namespace

QStringList workLines(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return {};
    QStringList lines = text::decode(text::Charset::Win1252, bytes).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.last().isEmpty()) << "every line ends with CR LF";
    // "a\r\nb\r\n" splits into "a", "b" and an empty rest, which is dropped here. A last line
    // without CR LF fails the expectation and is dropped too.
    lines.removeLast();
    return lines;
}

// A file that cannot be opened reads as empty, so workLines gives no lines for it, as for an empty
// file.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString transferSchemaFile() {
    return QStringLiteral(K4_PROGRAM_DIR "/import/xsd/Klarion4_TransferListe_V4.06.xsd");
}

ImportRun::ImportRun(TDatabase& database, const QString& workFolder)
    : m_database(database)
    , m_workFolder(workFolder) {
    // Creates the work folder along with split; writeTransferFile makes no folders.
    QDir().mkpath(m_workFolder + QStringLiteral("/split"));
}

ImportRunResult ImportRun::importRecords(const QList<QByteArray>& records, const QList<int>& unsupported) {
    std::vector<TImportSetRecord> found;
    for (qsizetype i = 0; i < records.size(); ++i) {
        TImportSetRecord record;
        record.ElementName = rootNameOf(records[i]);
        record.Accepted = !unsupported.contains(static_cast<int>(i));
        // A record that is not accepted gets no split file but stays in the list, so the positions
        // after it do not shift.
        if (record.Accepted) {
            record.Version = QStringLiteral("4.06");
            record.MustValidate = true;
            // The position keeps records with the same root name apart: an Abc at position 2 goes
            // to split/Abc_2.xml.
            record.SplitFile =
                m_workFolder + QStringLiteral("/split/%1_%2.xml").arg(record.ElementName).arg(i);
            writeTransferFile(record.SplitFile, recordFile(records[i]));
        }
        found.push_back(record);
    }
    ImportPipeline pipeline(m_database);
    pipeline.SetRecords(std::move(found));
    return build(pipeline);
}

ImportRunResult ImportRun::importArchive(const QString& zipFile) {
    ImportPipeline pipeline(m_database);
    pipeline.SchemaFile = transferSchemaFile();
    bool split = false;
    // Set before StartSplit, as the loop below ends only through this flag.
    pipeline.SplitEnded = [&] { split = true; };
    pipeline.StartSplit(zipFile);
    while (!split)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(pipeline.FileProblem().isEmpty()) << pipeline.FileProblem().toStdString();
    EXPECT_TRUE(pipeline.SplitProblem().isEmpty()) << pipeline.SplitProblem().toStdString();
    pipeline.Validate();
    // A record that fails validation is reported with its reason, but the build still runs.
    for (const ImportPipelineRecord& record : pipeline.Records())
        EXPECT_NE(record.Status, QStringLiteral("nicht valide!")) << record.Reason.toStdString();
    return build(pipeline);
}

ImportRunResult ImportRun::build(ImportPipeline& pipeline) {
    ImportRunResult result;
    bool cancelled = false;
    if (DraftThreads)
        pipeline.DraftThreads = *DraftThreads;
    const QString sqlFile = pipeline.WorkFolder() + QStringLiteral("/sql.txt");
    // The trace is read through one handle for the whole run: closing a file
    // that was emptied and written again would make the file system write it
    // out at once (ext4), a cost of this reading, not of the import.
    QFile trace(sqlFile);
    // Runs inside the hand-over of a record. It refers to locals of this method, which stay alive
    // because the loop below waits for BuildEnded.
    pipeline.AfterRecord = [&](TImport& builder) {
        QElapsedTimer gathering;
        gathering.start();
        // Counts on leaving the callback, so the time of the test's own AfterRecord is included;
        // 2,500,000 ns add 2.5 ms.
        const auto count =
            qScopeGuard([&] { result.GatheringMs += static_cast<double>(gathering.nsecsElapsed()) / 1e6; });
        result.OnOwnerThread = result.OnOwnerThread && QThread::currentThread() == qApp->thread();
        ImportedRecord record;
        record.Index = builder.CurrentRecordIndex;
        record.Outcome = builder.Outcome;
        // Unbuffered, so that a later read gets the file's present content and not bytes kept from
        // an earlier one.
        if (!trace.isOpen()) {
            EXPECT_TRUE(trace.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        }
        // The previous readAll left the position at the end.
        trace.seek(0);
        record.SqlLines = workLines(trace.readAll());
        const QString status = pipeline.Records().at(static_cast<std::size_t>(record.Index)).Status;
        // A status other than these two texts counts as discarded.
        record.Result = status == QStringLiteral("importiert.")          ? ImportRecordResult::Imported
                        : status == QStringLiteral("Import verweigert!") ? ImportRecordResult::Refused
                                                                         : ImportRecordResult::Discarded;
        result.Records.push_back(record);
        if (AfterRecord)
            AfterRecord(builder);
        // Read after the test's callback, so a cancellation made there is noticed; it then keeps
        // Error empty.
        cancelled = cancelled || builder.Cancelled;
    };
    bool built = false;
    pipeline.BuildEnded = [&] { built = true; };
    pipeline.StartBuild();
    while (!built)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (!cancelled)
        result.Error = pipeline.BuildProblem();
    // The transaction is ended before the found records, the timings and the work files are read,
    // so the result shows the state after it.
    if (Keep)
        EXPECT_TRUE(pipeline.Keep());
    else
        pipeline.Discard();
    for (const ImportPipelineRecord& record : pipeline.Records())
        result.Found.push_back(record.Found);
    const ImportTimings& timings = pipeline.Timings();
    result.SplitMs = timings.Split;
    result.ValidateMs = timings.Validate;
    result.BuildMs = timings.Build;
    result.ExecuteMs = timings.Execute;
    result.ChecksMs = timings.Checks;
    result.DraftWaitMs = timings.DraftWait;
    result.HandOverMs = timings.HandOver;
    result.DraftingMs = timings.Drafting;
    result.LogLines = workLines(readFile(pipeline.WorkFolder() + QStringLiteral("/log.txt")));
    result.SqlAfter = workLines(readFile(sqlFile));
    return result;
}

} // namespace k4::test
