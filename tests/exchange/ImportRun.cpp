#include "ImportRun.h"

#include "exchange/import/uImportSAX.h"
#include "exchange/import/uImportSet_Klarion4.h"
#include "exchange/import/uImportTools.h"
#include "exchange/transfer/uDatabase.h"
#include "platform/text/Codec.h"
#include "platform/thread/Worker.h"
#include "platform/xml/SchemaValidator.h"
#include "platform/zip/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include "TransferListWriter.h"

#include <gtest/gtest.h>

namespace k4::test {

using namespace k4::exchange;

namespace {

const QString kListEntry = QStringLiteral("Ravek_TransferListe.xml");

// Runs the worker's work until its end handler ran.
void runToEnd(thread::Worker& worker, const std::function<void()>& start) {
    QEventLoop loop;
    bool finished = false;
    worker.onFinished = [&] {
        finished = true;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
    };
    start();
    if (!finished)
        loop.exec();
    EXPECT_TRUE(worker.wait(60000));
}

double elapsedMs(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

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
    lines.removeLast();
    return lines;
}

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
    QDir().mkpath(m_workFolder + QStringLiteral("/split"));
}

ImportRunResult ImportRun::importRecords(const QList<QByteArray>& records, const QList<int>& unsupported) {
    std::vector<TImportSetRecord> found;
    for (qsizetype i = 0; i < records.size(); ++i) {
        TImportSetRecord record;
        record.ElementName = rootNameOf(records[i]);
        record.Accepted = !unsupported.contains(static_cast<int>(i));
        if (record.Accepted) {
            record.Version = QStringLiteral("4.06");
            record.MustValidate = true;
            record.SplitFile =
                m_workFolder + QStringLiteral("/split/%1_%2.xml").arg(record.ElementName).arg(i);
            writeTransferFile(record.SplitFile, recordFile(records[i]));
        }
        found.push_back(record);
    }
    return build(std::move(found));
}

ImportRunResult ImportRun::importArchive(const QString& zipFile) {
    const QString listFile = m_workFolder + QLatin1Char('/') + kListEntry;
    DeleteFilesByMask(m_workFolder + QLatin1Char('/'), QStringLiteral("*.xml"));
    EXPECT_TRUE(zip::extractEntry(zipFile, kListEntry, listFile));
    return importList(listFile);
}

ImportRunResult ImportRun::importList(const QString& listFile) {
    QElapsedTimer timer;
    timer.start();
    TImportSet_Klarion4 plants(0);
    TImportSet_Klarion4 maintenances(1);
    TImportSAX splitter;
    for (const TImportSet* root :
         {static_cast<TImportSet*>(&plants), static_cast<TImportSet*>(&maintenances)})
        splitter.AddSupportedType({root->ElementName, root->Version, root->MustValidate});
    splitter.ListFile = listFile;
    splitter.SplitFolder = m_workFolder + QStringLiteral("/split");
    std::vector<TImportSetRecord> found;
    splitter.SetFoundCallback([&] { found.push_back(splitter.CurrentRecord()); });
    runToEnd(splitter.Thread(), [&] { splitter.Start(); });
    const double splitMs = elapsedMs(timer);

    const xml::SchemaValidator schema(transferSchemaFile(), text::Charset::Iso8859_15);
    EXPECT_TRUE(schema.isUsable());
    for (TImportSetRecord& record : found)
        if (record.Accepted && record.MustValidate) {
            const auto result = schema.validateFile(record.SplitFile);
            EXPECT_TRUE(result.valid) << result.messages.join('\n').toStdString();
            record.Accepted = result.valid;
        }
    const double validateMs = elapsedMs(timer) - splitMs;
    ImportRunResult result = build(std::move(found));
    result.SplitMs = splitMs;
    result.ValidateMs = validateMs;
    return result;
}

ImportRunResult ImportRun::build(std::vector<TImportSetRecord> records) {
    QElapsedTimer timer;
    timer.start();
    ImportRunResult result;
    result.Found = records;
    TImportSet_Klarion4 plants(0);
    TImportSet_Klarion4 maintenances(1);
    TImport builder;
    builder.AddSet(plants);
    builder.AddSet(maintenances);
    builder.Database = &m_database;
    builder.Records = &result.Found;
    builder.WorkFolder = m_workFolder;
    const QString sqlFile = m_workFolder + QStringLiteral("/sql.txt");
    builder.OnImportRecordDone = [&] {
        result.OnOwnerThread = result.OnOwnerThread && QThread::currentThread() == qApp->thread();
        ImportedRecord record;
        record.Index = builder.CurrentRecordIndex;
        record.Outcome = builder.Outcome;
        record.SqlLines = workLines(readFile(sqlFile));
        QElapsedTimer execution;
        execution.start();
        record.Result = ExecuteImportRecord(m_database, builder.CurrentRecordIndex, builder.Outcome,
                                            builder.RecordStatements());
        result.ExecuteMs += elapsedMs(execution);
        result.Records.push_back(record);
        if (AfterRecord)
            AfterRecord(builder);
    };
    builder.Thread().onError = [&](std::exception_ptr error) { result.Error = thread::describe(error); };
    runToEnd(builder.Thread(), [&] { builder.Start(); });
    if (m_database.Transaction.isActive())
        m_database.Transaction.commit();
    result.BuildMs = elapsedMs(timer);
    result.LogLines = workLines(readFile(m_workFolder + QStringLiteral("/log.txt")));
    result.SqlAfter = workLines(readFile(sqlFile));
    return result;
}

} // namespace k4::test
