// Times the import of a transfer file of 1,000 maintenance records, from
// unpacking the archive to the last executed statement and the commit, and
// compares it with isql running the same statements (the statement lines the
// import traced) in one transaction over TCP on a copy of the same database.
// The records are made from a fixed handful of the database's maintenances,
// so building them costs the same whatever the database holds.
//
//   KLARION4_BENCH_DATABASE=127.0.0.1/3050:/path/a.fdb
//   KLARION4_BENCH_ISQL_DATABASE=127.0.0.1/3050:/path/b.fdb
//   KLARION4_ADMIN_PASSWORD=... k4_import_bench [records]
//
// With KLARION4_BENCH_LARGE=1 both databases first get the 20,000 plants of
// the search bench; KLARION4_BENCH_REFERENCE_MS_PER_RECORD (the demo
// database's time per record) is then printed beside this one's as a ratio.
// bench/run-import creates the databases and sets the variables. The program
// ends with status 1 when the import takes more than 1.5 times isql.

#include "exchange/ImportRun.h"
#include "exchange/TransferListWriter.h"

#include "LargeDataSet.h"

#include "exchange/import/uImportTools.h"
#include "exchange/transfer/uDatabase.h"
#include "exchange/transfer/uTransvoys.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/text/Codec.h"
#include "platform/zip/ZipArchive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace k4;
using namespace k4::exchange;

namespace {

QByteArray withElement(QByteArray record, const QByteArray& element, const QByteArray& text) {
    const QByteArray open = "<" + element + ">";
    const qsizetype at = record.indexOf(open) + open.size();
    return record.replace(at, record.indexOf("</" + element + ">", at) - at, text);
}

// How many of the database's first maintenances the records are made from.
constexpr int kSources = 8;

// Records made from the first maintenances, each with a date of its own; every
// fourth one for a plant the database does not know yet.
QList<QByteArray> benchRecords(db::Connection& connection, int count) {
    db::Transaction transaction(connection, db::TransactionOptions::forReading());
    const db::Dataset maintenances = db::select(
        transaction,
        QStringLiteral("SELECT FIRST %1 \"WrtID\" FROM \"tblwrt\" ORDER BY \"WrtID\"").arg(kSources));
    test::TransferRecordWriter writer(connection);
    QList<QByteArray> sources;
    for (int row = 0; row < maintenances.rowCount(); ++row)
        sources << writer.maintenanceRecord(maintenances.field(row, 0).asInt());
    QList<QByteArray> records;
    for (int i = 0; i < count; ++i) {
        const QByteArray date = QStringLiteral("%1.%2.%3")
                                    .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                                    .arg(i / 28 % 12 + 1, 2, 10, QLatin1Char('0'))
                                    .arg(2011 + i / 336)
                                    .toLatin1();
        QByteArray record = withElement(sources[i % sources.size()], "Wartungstermin", date);
        if (i % 4 == 0)
            record = withElement(record, "ErlaubnisNr", "BENCH-" + QByteArray::number(i));
        records << record;
    }
    return records;
}

double runIsql(const QString& database, const QString& script) {
    QProcess isql;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The client reads the password from its environment, never from the command line.
    environment.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    environment.insert(QStringLiteral("ISC_PASSWORD"), qEnvironmentVariable("KLARION4_ADMIN_PASSWORD"));
    isql.setProcessEnvironment(environment);
    isql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("WIN1252"), QStringLiteral("-i"),
                script, database});
    if (!isql.waitForFinished(-1) || isql.exitCode() != 0) {
        std::fprintf(stderr, "isql-fb failed: %s\n", isql.readAllStandardOutput().constData());
        return -1;
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir work;

    TDatabase database;
    if (!database.Connect(4, qEnvironmentVariable("KLARION4_BENCH_DATABASE"))) {
        std::fprintf(stderr, "no connection to KLARION4_BENCH_DATABASE\n");
        return 2;
    }
    if (qEnvironmentVariableIntValue("KLARION4_BENCH_LARGE") == 1) {
        TDatabase isqlDatabase;
        if (!isqlDatabase.Connect(4, qEnvironmentVariable("KLARION4_BENCH_ISQL_DATABASE"))) {
            std::fprintf(stderr, "no connection to KLARION4_BENCH_ISQL_DATABASE\n");
            return 2;
        }
        bench::ensureLargeDataSet(database.Database);
        bench::ensureLargeDataSet(isqlDatabase.Database);
    }
    const QString list = work.filePath(QStringLiteral("Ravek_TransferListe.xml"));
    test::writeTransferFile(list, test::transferList(benchRecords(database.Database, count)));
    const QString archive = work.filePath(QStringLiteral("Bench.xml.zip"));
    if (!zip::writeSingleEntryArchive(archive, QStringLiteral("Ravek_TransferListe.xml"), list)) {
        std::fprintf(stderr, "cannot write the archive\n");
        return 2;
    }
    QFile::remove(list);

    QElapsedTimer timer;
    timer.start();
    const test::ImportRunResult result =
        test::ImportRun(database, work.filePath(QStringLiteral("import"))).importArchive(archive);
    const double importMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;

    int imported = 0;
    QByteArray script = "SET BAIL ON;\n";
    for (const test::ImportedRecord& record : result.Records) {
        imported += record.Result == ImportRecordResult::Imported ? 1 : 0;
        for (const QString& line : record.SqlLines)
            if (!line.startsWith(QLatin1String("[MARKER]")))
                script += text::encode(text::Charset::Win1252, UnescapeSql(line)) + '\n';
    }
    script += "COMMIT;\n";
    const QString scriptFile = work.filePath(QStringLiteral("statements.sql"));
    test::writeTransferFile(scriptFile, script);
    std::printf("records %zu, imported %d%s\n", result.Found.size(), imported,
                result.Error.isEmpty() ? "" : qPrintable(" (ended early: " + result.Error + ")"));
    std::printf(
        "split %.0f ms, validation %.0f ms, statements built and executed %.0f ms (executed %.0f ms)\n",
        result.SplitMs, result.ValidateMs, result.BuildMs, result.ExecuteMs);

    const double isqlMs = runIsql(qEnvironmentVariable("KLARION4_BENCH_ISQL_DATABASE"), scriptFile);
    if (isqlMs < 0)
        return 2;
    const double ratio = importMs / isqlMs;
    std::printf("import %.0f ms, isql-fb %.0f ms, ratio %.2f (at most 1.5)\n", importMs, isqlMs, ratio);
    const double perRecord = importMs / std::max(count, 1);
    const double reference = qEnvironmentVariable("KLARION4_BENCH_REFERENCE_MS_PER_RECORD").toDouble();
    if (reference > 0)
        std::printf("per record %.2f ms, %.2f x the demo database's %.2f ms\n", perRecord,
                    perRecord / reference, reference);
    else
        std::printf("per record %.2f ms\n", perRecord);
    return imported == count && ratio <= 1.5 ? 0 : 1;
}
