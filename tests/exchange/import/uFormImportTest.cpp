/*
 * Drives the import window from choosing a transfer file to the final report, against a demo
 * database and with scripted answers in place of file dialogs and message boxes. A file is split
 * into records, these are validated, turned into SQL and run, and the user then decides whether
 * the changes are kept. Answers have to be queued before the step that asks for them, and settle()
 * has to run before results are read, because workers do part of the job. The database is checked
 * over a connection separate from the window's. The last tests cover the report rows read from the
 * log, the status display and the painting of long lists.
 */
#include "exchange/import/uFormImport.h"
#include "exchange/import/ImportReport.h"
#include "exchange/import/ImportStatusDisplay.h"

#include "core/uConfig.h"
#include "core/uMain.h"
#include "core/uMisc.h"
#include "core/uReports.h"
#include "exchange/ExchangeModule.h"
#include "exchange/import/uImportTools.h"
#include "exchange/transfer/TransferRecords.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/ui/TerminationSignals.h"
#include "platform/zip/ZipArchive.h"

#include "exchange/ImportRun.h"
#include "exchange/TransferListWriter.h"
#include "support/PaintCounter.h"
#include "support/ReportItems.h"
#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <csignal>

#include <gtest/gtest.h>

using namespace k4::exchange;
using k4::test::TestDatabase;
using k4::test::TransferRecordWriter;

namespace {

// The name the list must have inside the archive; with another entry name the window calls the
// file unreadable.
const QString kEntry = QStringLiteral("Ravek_TransferListe.xml");

// The record with the element's text replaced in the n-th occurrence of the group
// (the whole record when no group is named).
QByteArray withElement(QByteArray record, const QByteArray& element, const QByteArray& text,
                       const QByteArray& group = {}, int n = 1) {
    // The + 1 steps past the "<" just found, so the next round finds the following group and not
    // the same one again. Without a group the search starts at the record's beginning and takes
    // the first element of that name.
    qsizetype from = 0;
    for (int i = 0; i < n && !group.isEmpty(); ++i)
        from = record.indexOf("<" + group + ">", from) + 1;
    const QByteArray open = "<" + element + ">";
    // Points behind the opening tag, so only the text between the tags is exchanged. The element
    // has to be in the record, as the position is used unchecked.
    const qsizetype at = record.indexOf(open, from) + open.size();
    return record.replace(at, record.indexOf("</" + element + ">", at) - at, text);
}

// The text of an element in the n-th occurrence of the group; empty when it is missing.
QByteArray elementText(const QByteArray& record, const QByteArray& group, int n, const QByteArray& element) {
    // Starting at -1 makes the first search begin at 0. With fewer than n groups the result is
    // empty.
    qsizetype from = -1;
    for (int i = 0; i < n; ++i)
        if ((from = record.indexOf("<" + group + ">", from + 1)) < 0)
            return {};
    const qsizetype groupEnd = record.indexOf("</" + group + ">", from);
    const QByteArray open = "<" + element + ">";
    const qsizetype at = record.indexOf(open, from);
    // An element found behind the group's end belongs to a later group and counts as missing here.
    if (at < 0 || at > groupEnd)
        return {};
    const qsizetype value = at + open.size();
    return record.mid(value, record.indexOf("</" + element + ">", value) - value);
}

// The change codes a maintenance record of an unknown plant must show: every
// checked element that carries a value, in the order of the checks.
QString expectedCodes(const QByteArray& record) {
    struct Check {
        QByteArray group;
        int n;
        QByteArray element;
        QString code;
    };
    // The order of this list is the order of the codes in the report: WH, B1 to B4, K01 to K12,
    // BN, F1, F2. The chamber numbers are padded to two digits, so chamber 3 gives K03.
    std::vector<Check> checks{{"Anlage_Erlaubnis", 1, "Wartungshaeufigkeit", "WH"}};
    for (int n = 1; n <= 4; ++n)
        checks.push_back({"Anlage_BiologischesVerfahren", n, "DefAnlTypenID", QStringLiteral("B%1").arg(n)});
    for (int n = 1; n <= 12; ++n)
        checks.push_back(
            {"Anlage_Vorklaerung", n, "Groesse_VK", QStringLiteral("K%1").arg(n, 2, 10, QLatin1Char('0'))});
    checks.push_back({"Anlage_Betreiber", 1, "Nachname", "BN"});
    checks.push_back({"Wartung_Firma", 1, "Firma1", "F1"});
    checks.push_back({"Wartung_Firma", 1, "Firma2", "F2"});
    QString codes;
    // A missing element and an empty one are treated alike: neither gives a code. Each code is
    // followed by a space, the last one too, so comparisons with the printed text need trimming.
    for (const Check& check : checks)
        if (!elementText(record, check.group, check.n, check.element).isEmpty())
            codes += check.code + QLatin1Char(' ');
    return codes;
}

// Filled by the viewer set in open(). Rows are appended, so a test that runs several imports in
// one window has to reset it in between.
struct ReportCapture {
    bool shown = false;
    QString importFile;
    std::vector<ImportReportRow> rows;
};

// Gives each test a demo database, a main program object and a folder for its files. The window is
// not created here but by open(), so a test can first prepare data, settings or a rival
// connection.
class ImportWindowTest : public ::testing::Test {
protected:
    ImportWindowTest()
        : database(TestDatabase::Content::Demo) {}

    void SetUp() override {
        ASSERT_TRUE(files.isValid());
        // The database is activated before anything connects, and the exchange module is
        // registered on the main object before a window is opened on it.
        database.activate();
        k4::test::installTransferSchema(database.programFolder());
        main = std::make_unique<k4::core::TfrmMain>();
        RegisterExchangeModule(*main);
        k4::core::dbMain().connect(k4::core::DatabaseConnectParams());
        admin = database.connectAdmin();
        // Archive paths are given with their trailing slash, since a file name is appended to them
        // directly. The folder itself has to exist for a move to succeed.
        setStoragePath(files.filePath(QStringLiteral("ablage/")));
        QDir().mkpath(files.filePath(QStringLiteral("ablage")));
    }
    void TearDown() override {
        // A window that has closed itself has already emptied this pointer, so it is not deleted
        // twice. The window goes before the main object it was built on, and the connection is
        // closed last.
        if (window)
            delete window.data();
        main.reset();
        k4::core::dbMain().disconnect();
    }

    static void setStoragePath(const QString& path) {
        k4::core::TConfiguration configuration;
        // Loading first keeps the other settings as they are, since Save() writes the whole
        // configuration back.
        configuration.Load();
        configuration.ImportStoragePath = path;
        configuration.Save();
    }

    // Reads over the admin connection, which sees only committed data. A count taken here
    // therefore shows what the import has kept, not what it has merely executed.
    QString value(const QString& sql, const k4::db::Params& params = {}) {
        return k4::test::valueOf(*admin, sql, params);
    }
    void exec(const QString& sql, const k4::db::Params& params = {}) {
        // The commit is needed for the window's own connection to see the change.
        k4::db::Transaction transaction(*admin);
        k4::db::exec(transaction, sql, params);
        transaction.commit();
    }
    // Row counts of the four tables, compared before and after to show that a run left no rows
    // behind. The names are quoted because Firebird would otherwise turn them into upper case.
    QStringList counts() {
        QStringList result;
        for (const char* table : {"tblanl", "tblanl_vk", "tblwrt", "tblwrt_vk"})
            result << value(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
        return result;
    }
    // Gives 1 while an import holds the lock and 0 after its release. toInt() also gives 0 for
    // text that is no number.
    int lockRow() {
        return value("SELECT \"Wert_Integer\" FROM \"tblsys_status\" WHERE \"Beschreibung\" = 'SynBlocking'")
            .toInt();
    }

    int firstMaintenance() { return value("SELECT MIN(\"WrtID\") FROM \"tblwrt\"").toInt(); }
    QByteArray maintenanceRecord(int wrtId, TransferVersion version = TransferVersion::V406) {
        return TransferRecordWriter(*admin).maintenanceRecord(wrtId, version);
    }
    // The first maintenance as the record of a plant the database does not know.
    QByteArray newPlantMaintenance(const QByteArray& permit) {
        return withElement(maintenanceRecord(firstMaintenance()), "ErlaubnisNr", permit);
    }
    // Takes the record of the plant with the lowest id and gives it another permit number, by
    // which the import treats it as a plant of its own.
    QByteArray newPlantRecord(const QByteArray& permit) {
        const int anl = value("SELECT MIN(\"AnlID\") FROM \"tblanl\"").toInt();
        return withElement(TransferRecordWriter(*admin).plantRecord(anl), "ErlaubnisNr", permit);
    }

    // A transfer file as the maintenance firms send it: the list zipped under its fixed name.
    QString transferFile(const QString& name, const QList<QByteArray>& records,
                         const QString& entry = kEntry) {
        // Both file names derive from the given name, so a test that needs several transfer files
        // has to name them differently.
        const QString list = files.filePath(name + QStringLiteral(".list"));
        k4::test::writeTransferFile(list, k4::test::transferList(records));
        const QString zip = files.filePath(name + QStringLiteral(".xml.zip"));
        EXPECT_TRUE(k4::zip::writeSingleEntryArchive(zip, entry, list));
        return zip;
    }

    void open() {
        // The viewer has to be in place before a run ends, as it stands in for showing the report.
        window = new TfrmImport(*main);
        // What the prepared report prints.
        window->ReportViewer = [this](k4::core::TReports& runner) {
            report.shown = true;
            // Each call returns one column of the printed report, and entries with the same index
            // belong to one row. value(i) gives an empty text where a column is shorter, so a
            // missing entry shows up as a difference and not as a crash.
            const auto texts = [&](const char* name) { return k4::test::itemTexts(*runner.Report, name); };
            report.importFile = texts("memImportdatei").join('|');
            const QStringList numbers = texts("memSatznummer");
            const QStringList permits = texts("memErlaubnisnummer");
            const QStringList dates = texts("memWartungstermin");
            const QStringList changes = texts("memAenderungen");
            const QStringList sludge = texts("memSchlammabfuhr");
            for (qsizetype i = 0; i < numbers.size(); ++i)
                report.rows.push_back({numbers.value(i), permits.value(i), dates.value(i),
                                       changes.value(i).trimmed(), sludge.value(i)});
        };
        window->show();
        settle();
    }
    // Runs the event loop until no worker of the window is left at work.
    void settle() {
        // Events are processed at least once, even with no worker running. The window is tested
        // anew in each round because an event may delete it, and after 60 seconds the wait ends so
        // that a stuck worker cannot hang the test. The last call delivers what a worker posted as
        // it finished.
        QElapsedTimer timer;
        timer.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        while (window && window->WorkerRunning() && timer.elapsed() < 60000);
        QCoreApplication::processEvents();
    }
    void choose(const QString& file) {
        // The scripted file dialog takes its answer from this queue, so the answer has to be there
        // before the click. An empty answer stands for a cancelled dialog.
        services->fileAnswers.push_back(file);
        window->cmdImportFileClick();
        settle();
    }
    void start() {
        window->agbStartClick();
        settle();
    }
    QStringList statuses() const {
        QStringList result;
        // Column 3 holds the status text, one row per record in the order of the file.
        for (int row = 0; row < window->lsvFoundSets->topLevelItemCount(); ++row)
            result << window->lsvFoundSets->topLevelItem(row)->text(3);
        return result;
    }
    // The titles in the order the boxes appeared, which shows both what was asked and what was
    // not.
    QStringList boxTitles() const {
        QStringList titles;
        for (const auto& box : services->messageBoxes)
            titles << box.title;
        return titles;
    }

    TestDatabase database;
    QTemporaryDir files;
    k4::test::ScopedScriptedServices services;
    std::unique_ptr<k4::core::TfrmMain> main;
    std::unique_ptr<k4::db::Connection> admin;
    // Becomes null by itself when the window is deleted, which is how the tests see that it has
    // closed.
    QPointer<TfrmImport> window;
    ReportCapture report;
};

} // namespace

TEST_F(ImportWindowTest, ImportsAndCommitsAndReportsTheChangesOfEveryKeptRecord) {
    // Chambers 1 and 2 need an immediate removal in two compartments each.
    const int source = firstMaintenance();
    // The other two compartments are set to 0 so that values from the demo data cannot add to the
    // count expected in the report.
    exec("UPDATE \"tblwrt_vk\" SET \"FaekalSchlAbfErf_K1\" = IIF(\"VKNummer\" <= 2, 1, 0), "
         "\"FaekalSchlAbfErf_K2\" = IIF(\"VKNummer\" <= 2, 1, 0), \"FaekalSchlAbfErf_K3\" = 0, "
         "\"FaekalSchlAbfErf_K4\" = 0 WHERE \"WrtID\" = ?",
         {source});
    const QByteArray maintenance = newPlantMaintenance("NEU-WARTUNG-1");
    const QString codes = expectedCodes(maintenance);
    // Makes sure the source record carries values to report; otherwise the later comparison of
    // codes would prove little.
    ASSERT_TRUE(codes.startsWith("WH B1 ") && codes.contains("K01 ") && codes.contains("BN "))
        << codes.toStdString();
    const QString file = transferFile("Wartung", {newPlantRecord("NEU-ANLAGE-1"), maintenance});
    const QString plants = value("SELECT COUNT(*) FROM \"tblanl\"");

    open();
    EXPECT_EQ(window->windowTitle(), "Klarion 4.0 | Import");
    EXPECT_EQ(window->InfoState(), 0);
    choose(file);
    EXPECT_EQ(window->InfoState(), 4);
    EXPECT_EQ(window->lblFoundSetsCount->text(), "2 / 2");
    EXPECT_EQ(statuses(), QStringList({"wartet auf Validierung >", "wartet auf Validierung >"}));
    EXPECT_EQ(window->lsvFoundSets->topLevelItem(1)->text(1), "Wartung");

    // Answers are used up in order: Yes keeps the changes, No leaves the file in its place.
    services->messageBoxAnswers = {QMessageBox::Yes, QMessageBox::No};
    start();
    EXPECT_EQ(boxTitles(), QStringList({"Änderungen Übernehmen", "Import-Datei verschieben"}));
    EXPECT_TRUE(services->messageBoxes[0].text.startsWith(
        "Transfersätze in Datei:  2\ndavon importiert:  2\ndavon verweigert:  0\ndavon fehlerhaft:  0\n"));
    EXPECT_EQ(statuses(), QStringList({"importiert.", "importiert."}));
    EXPECT_EQ(window->InfoState(), 6);
    EXPECT_EQ(window->prgMain->value(), window->prgMain->maximum());
    EXPECT_EQ(window->prgMain->maximum(), 6);
    // Two plants are added, because the maintenance record names an unknown permit and so brings
    // its plant along.
    EXPECT_EQ(value("SELECT COUNT(*) FROM \"tblanl\"").toInt(), plants.toInt() + 2);

    ASSERT_TRUE(report.shown);
    EXPECT_EQ(report.importFile, QDir::toNativeSeparators(file));
    ASSERT_EQ(report.rows.size(), 2u);
    // A plant record has no maintenance date and no change codes, and its sludge count is 0.
    EXPECT_EQ(report.rows[0], (ImportReportRow{"1", "NEU-ANLAGE-1", "", "", "0"}));
    EXPECT_EQ(report.rows[1].Satznummer, "2");
    EXPECT_EQ(report.rows[1].Erlaubnisnummer, "NEU-WARTUNG-1");
    EXPECT_FALSE(report.rows[1].Wartungstermin.isEmpty());
    EXPECT_EQ(report.rows[1].Aenderungen, codes.trimmed());
    // Two chambers with two compartments each give 2 * 2 = 4.
    EXPECT_EQ(report.rows[1].Schlammabfuhr, "4");
    EXPECT_TRUE(QFile::exists(file)) << "the file stays where it was when not moved";
}

TEST_F(ImportWindowTest, DecliningTheChangesLeavesTheDatabaseAsItWas) {
    const QString file = transferFile("Wartung", {newPlantMaintenance("NEU-1"), newPlantRecord("NEU-2")});
    const QStringList before = counts();
    open();
    choose(file);
    // One answer is enough: once the changes are declined, the window neither offers to move the
    // file nor shows a report.
    services->messageBoxAnswers = {QMessageBox::No};
    start();
    EXPECT_EQ(boxTitles(), QStringList({"Änderungen Übernehmen"}));
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(statuses(), QStringList({"verworfen!", "verworfen!"}));
    EXPECT_FALSE(report.shown);
    EXPECT_EQ(window->InfoState(), 6);
}

TEST_F(ImportWindowTest, AFailingStatementDiscardsItsRecordAloneAndARefusedOneIsCounted) {
    const QByteArray good = newPlantMaintenance("NEU-GUT");
    // The maintenance row comes after the plant's rows: its insert fails on execution, and
    // the plant rows written before it go with the record's savepoint.
    exec("ALTER TABLE \"tblwrt\" ADD CONSTRAINT \"CHK_TEST_FEHLER\" CHECK (\"Wartungsbeauftragter\" IS NULL "
         "OR "
         "\"Wartungsbeauftragter\" <> 'FEHLER')");
    const QByteArray faulty =
        withElement(newPlantMaintenance("NEU-FEHLER"), "Wartungsbeauftragter", "FEHLER");
    // The third record repeats the first, which has been imported by then, and is the one refused.
    // The fourth shows that the run goes on after both a failure and a refusal.
    const QString file = transferFile("Wartung", {good, faulty, good, newPlantMaintenance("NEU-LETZT")});
    const QString plants = value("SELECT COUNT(*) FROM \"tblanl\"");
    open();
    choose(file);
    services->messageBoxAnswers = {QMessageBox::Yes, QMessageBox::No};
    start();
    EXPECT_EQ(statuses(), QStringList({"importiert.", "verworfen!", "Import verweigert!", "importiert."}));
    ASSERT_FALSE(services->messageBoxes.empty());
    EXPECT_TRUE(services->messageBoxes[0].text.startsWith(
        "Transfersätze in Datei:  4\ndavon importiert:  2\ndavon verweigert:  1\ndavon fehlerhaft:  1\n"));
    // Only records 1 and 4 add a plant. The next check looks for the failed record's permit
    // directly, since a total alone could hide a leftover row.
    EXPECT_EQ(value("SELECT COUNT(*) FROM \"tblanl\"").toInt(), plants.toInt() + 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM \"tblanl_erlaubnis\" WHERE \"ErlaubnisNr\" = 'NEU-FEHLER'"), "0");
    // The report shows only what was kept.
    ASSERT_EQ(report.rows.size(), 2u);
    // The numbers are positions in the file, 1 and 4, and are not counted anew for the report.
    EXPECT_EQ(report.rows[0].Satznummer, "1");
    EXPECT_EQ(report.rows[1].Satznummer, "4");
}

TEST_F(ImportWindowTest, AnotherMainProgramConnectedMakesTheWindowRefuse) {
    k4::db::Connection other;
    // A second connection with the application's own parameters looks to the window like another
    // running program.
    other.connect(database.applicationParams());
    services->dialogAnswers = {k4::sys::kDialogFirst};
    open();
    EXPECT_EQ(services->dialogCaptions(),
              QStringList({k4::core::DialogCaptionPrefix() + "Kein exklusiver Datenbankzugriff"}));
    EXPECT_EQ(services->dialogs[0].buttons[0].hint, "Import schliessen");
    // A window released with deleteLater() is not deleted by processEvents() outside a running
    // event loop. The pending deletions are therefore sent by hand, or the pointer would not be
    // null yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(main->ImportOpen);
    EXPECT_EQ(lockRow(), 0);
}

TEST_F(ImportWindowTest, TheLockRowIsSetWhileTheWindowIsOpen) {
    EXPECT_TRUE(main->menuItem("Datenimportieren1")->isEnabled());
    open();
    EXPECT_TRUE(services->dialogs.empty());
    EXPECT_TRUE(main->ImportOpen);
    EXPECT_EQ(lockRow(), 1);
    EXPECT_TRUE(k4::core::ImportExportRunning());
    // The row names its holder: this import's connection, the workstation.
    const QStringList holder =
        value("SELECT \"Wert_String\" FROM \"tblsys_status\" WHERE \"Beschreibung\" = 'SynBlocking'")
            .split('|');
    // Asserted, not merely expected, because the parts are read by index below. They are separated
    // by "|"; the first is the connection's number.
    ASSERT_EQ(holder.size(), 3);
    EXPECT_GT(holder[0].toLongLong(), 0);
    EXPECT_EQ(holder[1], "arbeitsplatz-1 (192.0.2.10)");
    window->agbSchliessen->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(main->ImportOpen);
    EXPECT_EQ(lockRow(), 0);
}

// The program's end (SIGTERM, or SIGHUP when the session goes) closes the
// window with its closing work: the lock row goes back to 0, also while the
// window asks whether to keep the changes, which are then rolled back.
TEST_F(ImportWindowTest, EndingTheProgramClearsTheLockAlsoWhileTheFinalQuestionIsOpen) {
    // Both cases run in one test on the same database, so the second also shows that the first
    // left the lock free.
    for (const bool questionOpen : {false, true}) {
        SCOPED_TRACE(questionOpen ? "final question open" : "window merely open");
        k4::ui::TerminationSignals termination;
        QObject::connect(&termination, &k4::ui::TerminationSignals::received, &termination,
                         &k4::ui::TerminationSignals::endProgram);
        const QStringList before = counts();
        open();
        ASSERT_EQ(lockRow(), 1);
        if (questionOpen) {
            choose(transferFile("Ende", {newPlantMaintenance("NEU-ENDE")}));
            // What the question's own event loop runs meanwhile: the signal arrives.
            services->whileMessageBoxOpen = [] {
                std::raise(SIGTERM);
                // The signal is handled through events, so a loop has to run inside the scripted
                // box as it would in a real one. The timer ends that loop after 5 seconds if
                // nothing else does.
                QEventLoop question;
                QTimer::singleShot(5000, &question, &QEventLoop::quit);
                question.exec();
            };
            // Yes is queued on purpose: even with that answer nothing may be kept, because the
            // program is ending while the question is open.
            services->messageBoxAnswers = {QMessageBox::Yes};
            window->agbStartClick();
        } else {
            // The delay lets exec() start first, so that the signal meets a running event loop.
            QTimer::singleShot(50, [] { std::raise(SIGTERM); });
        }
        QTimer watchdog;
        watchdog.setSingleShot(true);
        // Turns a program that does not end into a failure: after 20 seconds exec() returns 1 in
        // place of 0.
        QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        watchdog.start(20000);
        EXPECT_EQ(QApplication::exec(), 0) << "the program ended in time";
        EXPECT_EQ(lockRow(), 0);
        EXPECT_FALSE(main->ImportOpen);
        EXPECT_EQ(counts(), before) << "nothing kept that the user was still asked about";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (window)
            delete window.data();
        // The next round gets a fresh main object, since this one has been through the end of the
        // program.
        main = std::make_unique<k4::core::TfrmMain>();
        RegisterExchangeModule(*main);
    }
}

// Closing while validation runs (its events are processed per record) waits
// for the record in hand and closes then; nothing runs on a window that is gone.
TEST_F(ImportWindowTest, ClosingDuringValidationClosesAfterTheRecordInHand) {
    open();
    choose(transferFile("Zwei", {newPlantMaintenance("NEU-V1"), newPlantMaintenance("NEU-V2")}));
    // The timer fires when validation first processes events, so the close request arrives in the
    // middle of the run. The window is also the timer's context, which cancels the call if the
    // window is gone.
    QTimer::singleShot(0, window.data(), [this] { window->close(); });
    window->agbStartClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(lockRow(), 0);
    // No box at all means that the run stopped before the question about keeping the changes.
    EXPECT_TRUE(services->messageBoxes.empty());
}

// A damaged list shows why, the records before the damage are imported, and
// the file is not offered for the archive.
TEST_F(ImportWindowTest, ADamagedFileSaysWhyAndIsNeverMovedToTheArchive) {
    QByteArray list = k4::test::transferList(
        {newPlantMaintenance("NEU-D1"), newPlantMaintenance("NEU-D2"), newPlantMaintenance("NEU-D3")});
    const QByteArray end = "</TransferSatz_Wartung>";
    // The inner search finds the first record's end tag, the outer one the second's, and the stray
    // tag is put behind that. Records 1 and 2 stay readable and the third is lost, hence "2 / 2"
    // below.
    list.insert(list.indexOf(end, list.indexOf(end) + 1) + end.size(), "</Falsch>");
    const QString plain = files.filePath("Kaputt.list");
    k4::test::writeTransferFile(plain, list);
    const QString file = files.filePath("Kaputt.xml.zip");
    ASSERT_TRUE(k4::zip::writeSingleEntryArchive(file, kEntry, plain));
    open();
    services->messageBoxAnswers = {QMessageBox::Ok};
    choose(file);
    EXPECT_EQ(boxTitles(), QStringList({"Import-Datei beschädigt"}));
    EXPECT_TRUE(services->messageBoxes[0].text.contains("nicht wohlgeformt"))
        << services->messageBoxes[0].text.toStdString();
    EXPECT_EQ(window->lblFoundSetsCount->text(), "2 / 2");
    // Only one answer is queued, because for a damaged file the offer to move it must not appear.
    services->messageBoxAnswers = {QMessageBox::Yes};
    start();
    EXPECT_EQ(boxTitles(), QStringList({"Import-Datei beschädigt", "Änderungen Übernehmen"}));
    EXPECT_TRUE(services->messageBoxes[1].text.contains("nicht vollständig"));
    EXPECT_EQ(statuses(), QStringList({"importiert.", "importiert."}));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(report.shown);
}

// Without an archive folder the window says where to set one instead of asking.
TEST_F(ImportWindowTest, WithoutAnArchiveFolderTheWindowSaysWhereToSetIt) {
    setStoragePath(QString());
    const QString file = transferFile("OhneAblage", {newPlantMaintenance("NEU-OA")});
    open();
    choose(file);
    services->messageBoxAnswers = {QMessageBox::Yes, QMessageBox::Ok};
    start();
    ASSERT_EQ(boxTitles(), QStringList({"Änderungen Übernehmen", "Import-Datei verschieben"}));
    // This box has the same title as the question about moving the file, so only its text tells
    // the two apart.
    EXPECT_TRUE(services->messageBoxes[1].text.contains("kein Ablagepfad"));
    EXPECT_TRUE(services->messageBoxes[1].text.contains("Importpfade"));
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(ImportWindowTest, HostileFilesChangeNothingAndSayWhy) {
    const QStringList before = counts();
    const QString notZip = files.filePath("kaputt.xml.zip");
    k4::test::writeTransferFile(notZip, "<TransferListe/>");
    QByteArray invalid = newPlantMaintenance("NEU-UNGUELTIG");
    // The odd version text serves as a marker that the next line can find and replace. The record
    // ends up with version 4.06 and an element the schema does not know, so it passes the version
    // check and fails in validation.
    invalid = withElement(invalid, "Version", "4.06 x");
    invalid.replace("<Version>4.06 x</Version>", "<Version>4.06</Version><Unbekannt>1</Unbekannt>");
    const struct {
        const char* name;
        QString file;
        // An empty title means that no box is expected: the 4.05 record is listed with its status,
        // but the window does not interrupt the user.
        QString box;
        QStringList rows;
    } cases[] = {
        {"not a zip", notZip, "Import-Datei nicht lesbar", {}},
        {"wrong entry",
         transferFile("Eintrag", {newPlantMaintenance("NEU-E")}, "Liste.xml"),
         "Import-Datei nicht lesbar",
         {}},
        {"4.05 record",
         transferFile("Alt", {maintenanceRecord(firstMaintenance(), TransferVersion::V405)}),
         {},
         {"nicht unterstützt!"}},
    };
    open();
    for (const auto& c : cases) {
        services->messageBoxes.clear();
        if (!c.box.isEmpty())
            services->messageBoxAnswers = {QMessageBox::Ok};
        choose(c.file);
        // State 3 goes with nothing to import, so the start button stays disabled. The cases share
        // one window, which shows that a bad file does not stop the next choice.
        EXPECT_EQ(window->InfoState(), 3) << c.name;
        EXPECT_EQ(statuses(), c.rows) << c.name;
        EXPECT_EQ(boxTitles(), c.box.isEmpty() ? QStringList() : QStringList({c.box})) << c.name;
        EXPECT_FALSE(window->agbStart->isEnabled()) << c.name;
    }

    // A record the schema rejects is not imported.
    services->messageBoxes.clear();
    choose(transferFile("Ungueltig", {invalid}));
    EXPECT_EQ(window->InfoState(), 4);
    // Validation and SQL building are called one by one here, so that the state between them can
    // be checked.
    window->Validate();
    EXPECT_EQ(statuses(), QStringList({"nicht valide!"}));
    EXPECT_EQ(window->InfoState(), 3);
    services->messageBoxAnswers = {QMessageBox::Ok};
    window->BuildSQL();
    settle();
    EXPECT_EQ(boxTitles(), QStringList({"Keine importierbaren Transfersätze"}));
    EXPECT_EQ(counts(), before);
    // Liste.xml is the entry name of the "wrong entry" archive; it must not have been unpacked
    // into the program folder.
    EXPECT_FALSE(QFile::exists(QDir(database.programFolder()).filePath("import/Liste.xml")));
}

TEST_F(ImportWindowTest, PausingTheSplitAndChoosingAnotherFileStartsOver) {
    QList<QByteArray> many;
    for (int i = 0; i < 5; ++i)
        many << newPlantRecord(QByteArray("NEU-VIELE-") + QByteArray::number(i));
    const QString first = transferFile("Viele", many);
    const QString second = transferFile("Eine", {newPlantRecord("NEU-EINE")});
    open();
    services->fileAnswers.push_back(first);
    // Clicked directly, because choose() would wait until the whole file is split and leave
    // nothing to pause.
    window->cmdImportFileClick();
    EXPECT_EQ(window->InfoState(), 1);
    EXPECT_TRUE(window->agbSuspend->isVisibleTo(window));
    window->agbSuspendClick();
    // The splitter is held at its next record.
    QElapsedTimer timer;
    timer.start();
    // The pause is only a request, and the resume button appears once the worker has stopped. The
    // limit of 30 seconds keeps a failure from hanging the test.
    while (window->agbResume->isHidden() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(window->agbResume->isVisibleTo(window));
    EXPECT_TRUE(window->agbSuspend->isHidden());
    EXPECT_EQ(window->FoundCount(), 1);
    EXPECT_TRUE(window->cmdImportFile->isEnabled());

    // Another file, then the choice cancelled: the split is over and the window waits.
    services->fileAnswers.push_back(QString());
    window->cmdImportFileClick();
    EXPECT_EQ(window->InfoState(), 0);
    EXPECT_FALSE(window->WorkerRunning());
    EXPECT_FALSE(window->agbStart->isEnabled());

    // One row with one status shows that nothing of the abandoned file's five records is left in
    // the list.
    choose(second);
    EXPECT_EQ(window->InfoState(), 4);
    EXPECT_EQ(window->FoundCount(), 1);
    EXPECT_EQ(statuses(), QStringList({"wartet auf Validierung >"}));
}

TEST_F(ImportWindowTest, PausingAndResumingTheSplitGoesOnWhereItStopped) {
    const QString file = transferFile("Zwei", {newPlantRecord("NEU-A"), newPlantRecord("NEU-B")});
    open();
    services->fileAnswers.push_back(file);
    window->cmdImportFileClick();
    window->agbSuspendClick();
    QElapsedTimer timer;
    timer.start();
    while (window->agbResume->isHidden() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    window->agbResumeClick();
    EXPECT_TRUE(window->agbResume->isHidden());
    EXPECT_TRUE(window->agbSuspend->isVisibleTo(window));
    EXPECT_EQ(window->InfoState(), 1);
    settle();
    // Both records are counted once: the pause neither loses the record in hand nor reads it
    // again.
    EXPECT_EQ(window->FoundCount(), 2);
    EXPECT_EQ(window->InfoState(), 4);
}

TEST_F(ImportWindowTest, TheArchiveMoveTellsWhatBecameOfTheFile) {
    const QString archive = files.filePath(QStringLiteral("ablage/"));
    const struct {
        const char* name;
        QString storage;
        bool moved;
        QString says;
    } cases[] = {
        {"existing folder", archive, true, "war erfolgreich"},
        {"source folder", files.path() + QLatin1Char('/'), false, "nicht vom Quellpfad unterscheidet"},
        {"missing folder", files.filePath("fehlt/"), false, "Pfad nicht existiert"},
    };
    open();
    int n = 0;
    for (const auto& c : cases) {
        // The path is changed while the window is open, and the question below must name the new
        // one, so the setting has to be read at each run and not just when the window opens.
        setStoragePath(c.storage);
        const QString file =
            transferFile(QStringLiteral("Ablage%1").arg(++n),
                         {newPlantRecord(QByteArray("NEU-ABLAGE-") + QByteArray::number(n))});
        services->messageBoxes.clear();
        report = {};
        choose(file);
        // Yes keeps the changes, Yes asks for the move, and Ok closes the box that tells how the
        // move went.
        services->messageBoxAnswers = {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Ok};
        start();
        ASSERT_EQ(services->messageBoxes.size(), 3u) << c.name;
        EXPECT_EQ(services->messageBoxes[1].text,
                  QStringLiteral("Import-Datei nach \"%1\" verschieben?").arg(c.storage))
            << c.name;
        EXPECT_TRUE(services->messageBoxes[2].text.contains(c.says)) << c.name;
        EXPECT_EQ(QFile::exists(file), !c.moved) << c.name;
        // In the two failing cases the file must be missing from the archive as well as still
        // present at its source.
        EXPECT_EQ(QFile::exists(archive + QFileInfo(file).fileName()), c.moved) << c.name;
        EXPECT_TRUE(report.shown) << c.name;
    }
}

TEST_F(ImportWindowTest, TheRepairReplacesOldCodesOutsideThePlantsStateOnly) {
    // A plant in Bavaria (9) and chambers with: an association of its state, an old
    // code that is no association of it, an id that is no code.
    const int anl = value("SELECT MIN(\"AnlID\") FROM \"tblanl\"").toInt();
    exec("UPDATE \"tblanl_erlaubnis\" SET \"DefBundeslaenderID\" = 9 WHERE \"AnlID\" = ?", {anl});
    // Makes 41 an association of state 9, so the repair has to leave it alone in chamber 1.
    exec("INSERT INTO \"tbldef_verbaende\" (\"DefVerbaendeID\", \"DefBundeslaenderID\", \"Bezeichnung\") "
         "VALUES (41, 9, 'Alter Verband')");
    const struct {
        int chamber;
        int before;
        int after;
    } cases[] = {{1, 41, 41}, {2, 40, 136}, {3, 2, 278}, {4, 1, 1}, {5, 131, 131}, {6, 254, 254}};
    for (const auto& c : cases)
        exec("UPDATE \"tblanl_vk\" SET \"DefVerbaendeID\" = ? WHERE \"AnlID\" = ? AND \"VKNummer\" = ?",
             {c.before, anl, c.chamber});
    open();
    window->FixDB();
    for (const auto& c : cases)
        EXPECT_EQ(
            value("SELECT \"DefVerbaendeID\" FROM \"tblanl_vk\" WHERE \"AnlID\" = ? AND \"VKNummer\" = ?",
                  {anl, c.chamber})
                .toInt(),
            c.after)
            << c.chamber;
}

TEST(ImportReportRows, ReadTheKeptRecordsOfTheLog) {
    // Each record lies between a BGN and an END marker that carry its index, counted from 0. A
    // change counts only with the value true, so chamber 3 gives no code here.
    const QStringList log = {
        "[MARKER][BGN]:0",
        "[CHANGENOTIFY][/TransferSatz_Wartung/Anlage_Erlaubnis/Wartungshaeufigkeit]:true",
        "[CHANGENOTIFY][/TransferSatz_Wartung/Anlage_Vorklaerung[3]/Groesse_VK]:false",
        "[CHANGENOTIFY][/TransferSatz_Wartung/Anlage_Vorklaerung[10]/Groesse_VK]:true",
        "[VALUE][/TransferSatz_Wartung/Anlage_Erlaubnis/ErlaubnisNr]:A-1",
        "[VALUE][/TransferSatz_Wartung/Wartung_Allgemein/Wartungstermin]:17.12.2026",
        "[VALUE][/TransferSatz_Wartung/Anlage_Vorklaerung/Wartung_Vorklaerung/FaekalSchlAbfErf_K1]:1",
        "[VALUE][/TransferSatz_Wartung/Anlage_Vorklaerung/Wartung_Vorklaerung/FaekalSchlAbfErf_K2]:1",
        "[CHANGENOTIFY][/TransferSatz_Wartung/Wartung_Firma/Firma2]:true",
        "[MARKER][END][OK]:0",
        "[MARKER][BGN]:2",
        "[CHANGENOTIFY][/TransferSatz_Wartung/Anlage_Betreiber/Nachname]:true",
        "[MARKER][END][FAIL][PRECHECK]:2",
        "[MARKER][BGN]:3",
        "[VALUE][/TransferSatz_Anlage/Anlage_Erlaubnis/ErlaubnisNr]:B-2",
        "[MARKER][END][OK]:3",
        "[MARKER][BGN]:4",
        "[VALUE][/TransferSatz_Anlage/Anlage_Erlaubnis/ErlaubnisNr]:verworfen",
        "[MARKER][END][OK]:4",
    };
    // Index 0 becomes number "1" and index 3 becomes "4". The first row has the codes WH, K10 and
    // F2 and the sludge count 1 + 1 = 2. Record 4 ended with OK but is not in the given list, so
    // it is left out: the list decides, not the marker.
    EXPECT_EQ(ReadImportReportRows(log, {0, 3}),
              (std::vector<ImportReportRow>{{"1", "A-1", "17.12.2026", "WH K10 F2 ", "2"},
                                            {"4", "B-2", "", "", "0"}}));
    // A sludge value that is no number stops the reading with an exception and is not counted as
    // 0.
    EXPECT_THROW(ReadImportReportRows({"[MARKER][BGN]:0", "[VALUE][/x/FaekalSchlAbfErf_K1]:ja"}, {0}),
                 std::invalid_argument);
}

TEST(ImportStatusDisplay, ColoursAndStates) {
    EXPECT_EQ(ImportStatusColour("wird validiert"), QColor(0x80, 0, 0));
    EXPECT_EQ(ImportStatusColour("importiert."), QColor(0, 0x80, 0));
    EXPECT_EQ(ImportStatusColour("nicht valide!"), QColor(0xff, 0, 0));
    EXPECT_EQ(ImportStatusColour("wartet auf Import >"), QColor(0, 0, 0xff));
    // Covers the states the window tests above compare InfoState() with; 7, 9 and 10 are display
    // states that are not stored.
    for (int state : {0, 1, 2, 3, 4, 5, 6})
        EXPECT_TRUE(ImportInfoState(state).stored) << state;
    for (int state : {7, 9, 10})
        EXPECT_FALSE(ImportInfoState(state).stored) << state;
}

// Splitting and validating many records, the window paints its counter and
// its list a frame at a time, not once for every record: a paint per record
// cost more than the split and the validation themselves.
TEST_F(ImportWindowTest, ManyRecordsArePaintedAFrameAtATimeNotOneByOne) {
    using k4::test::PaintCounter;
    constexpr int kRecords = 300;
    QList<QByteArray> records;
    for (int i = 0; i < kRecords; ++i)
        records << newPlantRecord("VIELE-" + QByteArray::number(i));
    const QString file = transferFile("Viele", records);
    open();
    {
        // The inner block ends the counting of the label's paints before validation starts. The
        // limit is 300 / 3 = 100 paints for 300 records.
        PaintCounter counter(*window->lblFoundSetsCount);
        choose(file);
        EXPECT_EQ(window->FoundCount(), kRecords);
        EXPECT_LT(counter.paints, kRecords / 3);
    }
    // An item view draws its rows on its viewport, so the paints have to be counted there and not
    // on the list widget itself.
    PaintCounter list(*window->lsvFoundSets->viewport());
    ASSERT_TRUE(window->Validate());
    EXPECT_EQ(window->ImportableCount(), kRecords);
    EXPECT_LT(list.paints, kRecords / 3);
    // Painting less often must not drop the last update: the label has to end on the full count.
    EXPECT_EQ(window->lblFoundSetsCount->text(), QStringLiteral("300 / 300"));
}
