/*
 * Drives the export wizard by clicking its buttons and filling its fields, and checks the step,
 * the button states, the messages and the files left behind. Message boxes and file dialogs are
 * answered by scripted services: a test queues the answers before the click that needs them and
 * reads the recorded questions afterwards. The export runs on a thread while the wizard follows it
 * through events, so tests wait with waitFor(), which keeps the event loop going. Database copy
 * and program folder belong to one test alone, so no test finds the work files of another.
 */
#include "LegacyFixture.h"

#include "exchange/export/uExport.h"
#include "legacyexport/uMain.h"

#include "platform/xml/XPathDocument.h"
#include "platform/zip/ZipArchive.h"
#include "support/PaintCounter.h"
#include "support/ScriptedServices.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>

#include <functional>

using namespace k4::legacyexport;
using k4::test::ScopedScriptedServices;

namespace {

// Line breaks are part of the comparison. This text has to be the start of the message, while the
// question below has to match as a whole.
const QString kOutdated = "Die angegebene Datenbankdatei stammt von einer veralteten\nProgrammversion!\n\n"
                          "Bitte wählen Sie eine Datenbankdatei einer aktuelleren\nProgrammversion.";
const QString kCancelExport = "Sind Sie sicher, dass Sie den Exportvorgang abbrechen\n"
                              "und den Assistenten beenden möchten?";

// Runs the event loop until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 30000) {
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is looked at before the deadline, so one that already holds returns true at
    // once, without processing an event.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        // The limit of 20 ms ends a round even when events keep coming, so condition and deadline
        // are looked at again in time.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A file that cannot be opened reads as empty, so two missing files would compare equal. The test
// that compares copies therefore checks first that the archive exists.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class TransvoyWizardTest : public k4::test::LegacyFixture {
protected:
    // The wizard from its start to the export of step 3 with the legacy copy.
    void startExport(TfrmMain& wizard, const QString& file) {
        // The second click on Next checks the file and starts the export. It returns at step 3
        // whether the export is running or was refused with a message box, so the answer to a
        // possible box must be queued before this call.
        wizard.show();
        wizard.cmdNextStep->click();
        wizard.txtStep2_Filename->setText(file);
        wizard.cmdNextStep->click();
    }

    void expectButtons(const TfrmMain& wizard, bool previous, bool next, bool exit) {
        EXPECT_EQ(wizard.cmdPrevStep->isEnabled(), previous) << "step " << wizard.CurrentStep;
        EXPECT_EQ(wizard.cmdNextStep->isEnabled(), next) << "step " << wizard.CurrentStep;
        EXPECT_EQ(wizard.cmdExit->isEnabled(), exit) << "step " << wizard.CurrentStep;
    }

    // The records of the transfer list inside an archive.
    int recordsInArchive(const QString& archive) {
        const QString list = dir.filePath("entpackt.xml");
        // Removes the list of an earlier call, so that a failed extraction cannot leave old
        // records to be counted.
        QFile::remove(list);
        EXPECT_TRUE(k4::zip::extractEntry(archive, k4::exchange::TExport::ArchiveEntryName(), list));
        const k4::xml::XPathDocument document(list);
        EXPECT_TRUE(document.isLoaded());
        return document.count("/TransferListe/TransferSatz_Wartung");
    }

    // As a member of the fixture it outlives the wizards, which are local to the tests, so boxes
    // raised until a wizard's end are still answered by script.
    ScopedScriptedServices services;
};

} // namespace

TEST_F(TransvoyWizardTest, WalksThroughTheStepsExportsAndCopiesTheArchive) {
    TfrmMain wizard;
    wizard.show();
    EXPECT_EQ(wizard.windowTitle(), "Ravek | Export-Assistent");
    EXPECT_EQ(wizard.width(), 576);
    EXPECT_EQ(wizard.height(), 418);
    EXPECT_EQ(wizard.CurrentStep, 1);
    EXPECT_EQ(wizard.lblVersion->text(), "Version 1.1.2.0 [klarion2]");
    EXPECT_EQ(wizard.cmdExit->text(), "Beenden");
    expectButtons(wizard, false, true, true);

    wizard.cmdNextStep->click();
    EXPECT_EQ(wizard.pgcSteps->currentWidget()->objectName(), "tshStep2");
    expectButtons(wizard, true, false, true);

    // A network path from the dialog is refused; a local file is taken.
    services->fileAnswers = {"\\\\server\\daten\\klarion.gdb", legacyFile};
    services->messageBoxAnswers = {QMessageBox::Ok};
    // Each click uses up one file answer. The network path comes first and raises the box, the
    // field stays empty and Next stays off; the second click gets the local file.
    wizard.cmdStep2_OpenDB->click();
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_EQ(services->messageBoxes[0].text,
              "Die Datenbankdatei kann nicht über einen Netzwerkpfad geöffnet werden!");
    EXPECT_EQ(services->messageBoxes[0].title, "Hinweis");
    EXPECT_TRUE(wizard.txtStep2_Filename->text().isEmpty());
    EXPECT_FALSE(wizard.cmdNextStep->isEnabled());
    wizard.cmdStep2_OpenDB->click();
    EXPECT_EQ(services->fileDialogs[0].folder, "klarion.gdb");
    EXPECT_EQ(wizard.txtStep2_Filename->text(), legacyFile);
    EXPECT_TRUE(wizard.cmdNextStep->isEnabled());

    wizard.cmdNextStep->click();
    EXPECT_EQ(wizard.CurrentStep, 3);
    EXPECT_EQ(wizard.cmdExit->text(), "Abbrechen");
    // No click leads from step 3 to step 4. The wizard moves on by itself when the export is
    // complete, which needs a running event loop.
    ASSERT_TRUE(waitFor([&] { return wizard.CurrentStep == 4; }));
    EXPECT_EQ(wizard.RecordTotal, 3);
    EXPECT_EQ(wizard.RecordsWritten, 3);
    EXPECT_EQ(wizard.pgbStep3_Detail->maximum(), 18);
    EXPECT_EQ(wizard.pgbStep3_Detail->value(), 18);
    // After a complete export only the archive is left and the plain list is gone. A cancelled
    // export leaves the opposite: the list stays and there is no archive.
    EXPECT_TRUE(QFile::exists(TfrmMain::ArchiveFileName()));
    EXPECT_FALSE(QFile::exists(TfrmMain::TransferFileName()));
    EXPECT_EQ(recordsInArchive(TfrmMain::ArchiveFileName()), 3);
    expectButtons(wizard, true, false, true);

    // A name chosen in the dialog without an extension gets one: Ziel becomes Ziel.xml.zip.
    services->fileAnswers = {dir.filePath("Ziel")};
    wizard.cmdStep4_SaveXML->click();
    EXPECT_EQ(wizard.txtStep4_Filename->text(), dir.filePath("Ziel.xml.zip"));
    // Next on step 4 makes the copy and leaves the archive in its place, so the two can be
    // compared byte by byte.
    wizard.cmdNextStep->click();
    EXPECT_EQ(wizard.CurrentStep, 5);
    EXPECT_EQ(contents(dir.filePath("Ziel.xml.zip")), contents(TfrmMain::ArchiveFileName()));
    EXPECT_EQ(wizard.cmdNextStep->text(), "Fertig stellen");
    EXPECT_EQ(wizard.cmdExit->text(), "Beenden");
    expectButtons(wizard, true, true, true);

    // Back from step 4 is the file choice; forward again exports anew.
    wizard.cmdPrevStep->click();
    EXPECT_EQ(wizard.CurrentStep, 4);
    wizard.cmdPrevStep->click();
    EXPECT_EQ(wizard.CurrentStep, 2);
    // With the first archive out of the way, the one found after the second run must come from
    // that run.
    QFile::remove(TfrmMain::ArchiveFileName());
    wizard.cmdNextStep->click();
    ASSERT_TRUE(waitFor([&] { return wizard.CurrentStep == 4; }));
    EXPECT_EQ(wizard.RecordsWritten, 3);
    EXPECT_TRUE(QFile::exists(TfrmMain::ArchiveFileName()));

    // A typed target is taken exactly as typed.
    wizard.txtStep4_Filename->setText(dir.filePath("getippt.zip"));
    wizard.cmdNextStep->click();
    EXPECT_EQ(wizard.CurrentStep, 5);
    EXPECT_EQ(contents(dir.filePath("getippt.zip")), contents(TfrmMain::ArchiveFileName()));

    wizard.cmdNextStep->click(); // "Fertig stellen"
    EXPECT_FALSE(wizard.isVisible());
    // The one box is still that of the network path: going back, exporting again and finishing
    // asked nothing.
    EXPECT_EQ(services->messageBoxes.size(), 1u);
}

// Listing and writing many records, the bar moves a frame at a time instead
// of painting once or twice per record, which the export waited for. Paced,
// it paints at most once per frame and per step it visibly moves, however
// fast or slow the export runs: far fewer times than there are records.
TEST_F(TransvoyWizardTest, ManyRecordsMoveTheBarAFrameAtATimeNotOneByOne) {
    // The demo already yields 3 records, so the block below inserts 297 maintenances, each with
    // one checklist row, to reach 300.
    constexpr int kRecords = 300;
    // Plant 2 has one chamber: each maintenance with one checklist row is exported.
    execute(
        QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %1) DO BEGIN "
                       "INSERT INTO \"tblwartungen\" (\"WartungenID\", \"AnlagenID\", \"Wartungstermin\", "
                       "\"Wartungsbeauftragter\") VALUES (1000 + :i, 2, '02.05.2006', 'Eva Beispiel'); "
                       "INSERT INTO \"tblwartungen_vk\" (\"AnlagenVKID\", \"WartungenID\") "
                       "VALUES (10000 + :i, 1000 + :i); i = i + 1; END END")
            .arg(kRecords - 3));
    TfrmMain wizard;
    // Attached before the export starts, so paints while the records are being listed count as
    // well.
    k4::test::PaintCounter bar(*wizard.pgbStep3_Detail);
    startExport(wizard, legacyFile);
    ASSERT_TRUE(waitFor([&] { return wizard.CurrentStep == 4; }, 120000));
    EXPECT_EQ(wizard.RecordTotal, kRecords);
    EXPECT_EQ(wizard.RecordsWritten, kRecords);
    EXPECT_EQ(wizard.pgbStep3_Detail->value(), wizard.pgbStep3_Detail->maximum());
    EXPECT_EQ(recordsInArchive(TfrmMain::ArchiveFileName()), kRecords);
    // One paint per record would already reach 300. The limit is a number of paints and not a
    // duration, so a slow machine does not break it.
    EXPECT_LT(bar.paints, kRecords);
}

TEST_F(TransvoyWizardTest, FilesThatCannotBeExportedAreRefusedAtStep3) {
    QFile text(dir.filePath("text.gdb"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("keine Datenbank");
    text.close();
    // The header page of a database of an older engine (on-disk structure 11).
    QByteArray header(4096, '\0');
    header[0] = 1;
    header[18] = 11;
    header[19] = static_cast<char>(0x80);
    QFile older(dir.filePath("alt.gdb"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write(header);
    older.close();

    // The first three cases pair the accepted version with a file that is missing, is no database
    // or is too old. The last four use the good copy, where the version fails. The trailing space
    // and the small k show that the version must match exactly, and a missing entry counts as
    // outdated.
    const struct {
        const char* version; // stored before the try; nullptr: none
        QString file;
        QString message;
    } cases[] = {
        {"Klarion 1.26", dir.filePath("fehlt.gdb"),
         "Die angegebene Datenbankdatei konnte nicht gefunden werden!"},
        {"Klarion 1.26", dir.filePath("text.gdb"),
         "Die angegebene Datenbankdatei konnte nicht geöffnet werden!"},
        {"Klarion 1.26", dir.filePath("alt.gdb"),
         "Die angegebene Datenbankdatei hat ein älteres Dateiformat"},
        {"Klarion 1.25", legacyFile, kOutdated},
        {"Klarion 1.26 ", legacyFile, kOutdated},
        {"klarion 1.26", legacyFile, kOutdated},
        {nullptr, legacyFile, kOutdated},
    };
    for (const auto& c : cases) {
        // The version is stored in the legacy copy itself. Deleting the row of the case before
        // leaves at most one row, and none for nullptr.
        execute("DELETE FROM \"tblsys_ini\" WHERE \"SectionKey\" = 'DatabaseVersion'");
        if (c.version)
            execute(QStringLiteral("INSERT INTO \"tblsys_ini\" (\"SectionKey\", \"SectionValue\") VALUES "
                                   "('DatabaseVersion', '%1')")
                        .arg(QString::fromLatin1(c.version)));
        // Cleared for each case, so that the size checks below count the boxes of this case alone.
        services->messageBoxes.clear();
        services->messageBoxAnswers = {QMessageBox::Ok};
        // Each case needs a new wizard, because a refusal switches off Back and Next and leaves
        // only the exit.
        TfrmMain wizard;
        startExport(wizard, c.file);
        EXPECT_EQ(wizard.CurrentStep, 3) << c.file.toStdString();
        ASSERT_EQ(services->messageBoxes.size(), 1u) << c.file.toStdString();
        EXPECT_TRUE(services->messageBoxes[0].text.startsWith(c.message))
            << services->messageBoxes[0].text.toStdString();
        // A refusal leaves no connection open and no thread created, which is why the exit below
        // has nothing to ask about.
        EXPECT_FALSE(wizard.ExportDatabase.Connected);
        EXPECT_FALSE(wizard.ExportThread);
        expectButtons(wizard, false, false, true);
        // Nothing to cancel: the wizard ends at once.
        wizard.cmdExit->click();
        EXPECT_FALSE(wizard.isVisible());
        EXPECT_EQ(services->messageBoxes.size(), 1u);
    }
}

TEST_F(TransvoyWizardTest, CancellingAtStep3AsksAndNoGoesOnFromTheRecordWhereItStopped) {
    TfrmMain wizard;
    startExport(wizard, legacyFile);
    ASSERT_TRUE(wizard.ExportThread);
    // While the question is open the export writes its current record and waits.
    int writtenWhileAsked = -1;
    // The hook runs inside click(), while the question counts as open, so export and question
    // overlap as they would for a user. An ASSERT that fails in here leaves only the lambda;
    // writtenWhileAsked then stays at -1 and the comparison with 1 after the click fails.
    services->whileMessageBoxOpen = [&] {
        EXPECT_TRUE(wizard.CancelQuestionOpen);
        ASSERT_TRUE(waitFor([&] { return wizard.RecordsWritten == 1; }));
        // The condition never holds, so this simply lets 300 ms of events pass and its result does
        // not matter. An export that did not wait for the answer would use that time to write
        // record 2.
        waitFor([] { return false; }, 300);
        writtenWhileAsked = wizard.RecordsWritten;
    };
    services->messageBoxAnswers = {QMessageBox::No};
    wizard.cmdExit->click();
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_EQ(services->messageBoxes[0].text, kCancelExport);
    EXPECT_EQ(services->messageBoxes[0].title, "Frage");
    EXPECT_EQ(services->messageBoxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(services->messageBoxes[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(writtenWhileAsked, 1);
    EXPECT_FALSE(wizard.CancelQuestionOpen);

    // After No the thread goes on with records 2 and 3. Counting in the archive as well shows that
    // the pause neither lost a record nor wrote one twice.
    ASSERT_TRUE(waitFor([&] { return wizard.CurrentStep == 4; }));
    EXPECT_EQ(wizard.RecordsWritten, 3);
    EXPECT_EQ(recordsInArchive(TfrmMain::ArchiveFileName()), 3);
    EXPECT_TRUE(wizard.isVisible());
}

TEST_F(TransvoyWizardTest, CancellingAtStep3WithYesClosesTheListAndEnds) {
    TfrmMain wizard;
    startExport(wizard, legacyFile);
    // Yes is given only once record 1 is counted, which fixes the outcome at one record however
    // fast the thread is.
    services->whileMessageBoxOpen = [&] { ASSERT_TRUE(waitFor([&] { return wizard.RecordsWritten == 1; })); };
    services->messageBoxAnswers = {QMessageBox::Yes};
    wizard.cmdExit->click();

    EXPECT_FALSE(wizard.isVisible());
    // The thread object outlives the export and is only stopped, so it can still be asked here.
    // The state is read without waiting, so the click must not return before the thread has ended.
    EXPECT_FALSE(wizard.ExportThread->Running());
    EXPECT_EQ(wizard.RecordsWritten, 1);
    // The list ends after the record written; nothing is zipped.
    EXPECT_FALSE(QFile::exists(TfrmMain::ArchiveFileName()));
    const k4::xml::XPathDocument list(TfrmMain::TransferFileName());
    // Loading succeeds only if the closing tag was written: a list that simply broke off would not
    // be well-formed XML.
    ASSERT_TRUE(list.isLoaded());
    EXPECT_EQ(list.count("/TransferListe/TransferSatz_Wartung"), 1);
}

TEST_F(TransvoyWizardTest, ClosingTheWindowDuringTheExportCancelsItAndWaits) {
    TfrmMain wizard;
    startExport(wizard, legacyFile);
    ASSERT_TRUE(wizard.ExportThread && wizard.ExportThread->Running());
    // No event loop runs between this call and the checks, so close() itself has to wait for the
    // thread to end.
    wizard.close();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_FALSE(wizard.ExportThread->Running());
    EXPECT_TRUE(wizard.ExportThread->Cancelled);
    const k4::xml::XPathDocument list(TfrmMain::TransferFileName());
    ASSERT_TRUE(list.isLoaded());
    // Nothing here controls how far the export gets before the cancel, so 0, 1 or 2 records are
    // all right; 3 would mean that it had run to its end.
    EXPECT_LT(list.count("/TransferListe/TransferSatz_Wartung"), 3);
}

TEST_F(TransvoyWizardTest, ADatabaseWithoutExportableMaintenancesGivesAnEmptyList) {
    // Without checklist rows no maintenance matches the chambers of its plant, so the record list
    // is empty. The wizard still goes on to step 4 with an archive that holds a list without
    // records.
    execute("DELETE FROM \"tblwartungen_vk\"");
    // An archive of an earlier run is never taken for the result.
    QDir().mkpath(TfrmMain::ExportFolder());
    QFile stale(TfrmMain::ArchiveFileName());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("alt");
    stale.close();

    TfrmMain wizard;
    startExport(wizard, legacyFile);
    ASSERT_TRUE(waitFor([&] { return wizard.CurrentStep == 4; }));
    EXPECT_EQ(wizard.RecordTotal, 0);
    // This also shows that the stale file was replaced: its three letters are no archive, and
    // extracting from it would fail.
    EXPECT_EQ(recordsInArchive(TfrmMain::ArchiveFileName()), 0);
}

TEST_F(TransvoyWizardTest, FailuresOfTheExportLeaveTheWizardUsable) {
    // A column one record tree reads is gone: the export stops with a message.
    execute("ALTER TABLE \"tblwartungen\" DROP \"S_Schacht_nE\"");
    {
        // The inner scope ends the first wizard, and with it the database connection it holds,
        // before the table is dropped further down.
        services->messageBoxAnswers = {QMessageBox::Ok};
        TfrmMain wizard;
        startExport(wizard, legacyFile);
        ASSERT_TRUE(waitFor([&] { return services->messageBoxes.size() == 1; }));
        EXPECT_TRUE(
            services->messageBoxes[0].text.startsWith("Der Export wurde wegen eines Fehlers abgebrochen"));
        // The message can appear while the thread is still finishing, so its end is waited for
        // separately before the buttons are checked.
        ASSERT_TRUE(waitFor([&] { return !wizard.ExportThread->Running(); }));
        EXPECT_EQ(wizard.CurrentStep, 3);
        // Back is available after a failed export, unlike after a refused file, so the user can
        // choose another database.
        expectButtons(wizard, true, false, true);
        EXPECT_FALSE(QFile::exists(TfrmMain::ArchiveFileName()));
        wizard.cmdPrevStep->click();
        EXPECT_EQ(wizard.CurrentStep, 2);
        EXPECT_TRUE(wizard.cmdNextStep->isEnabled());
        wizard.cmdExit->click();
        EXPECT_FALSE(wizard.isVisible());
    }
    // The record list cannot be read.
    execute("DROP TABLE \"tblwartungen_vk\"");
    services->messageBoxes.clear();
    services->messageBoxAnswers = {QMessageBox::Ok};
    TfrmMain wizard;
    startExport(wizard, legacyFile);
    // The record list is read during the click itself, before any thread is needed, so the message
    // is already there when startExport() returns and no waiting is necessary.
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_TRUE(services->messageBoxes[0].text.startsWith("Die Liste der Wartungen konnte nicht"));
    EXPECT_EQ(wizard.CurrentStep, 3);
    expectButtons(wizard, true, false, true);
    wizard.cmdExit->click();
    EXPECT_FALSE(wizard.isVisible());
}

TEST_F(TransvoyWizardTest, AFailedCopyKeepsStep4AndItsQuestionGuardsTheEnd) {
    TfrmMain wizard;
    startExport(wizard, legacyFile);
    ASSERT_TRUE(waitFor([&] { return wizard.CurrentStep == 4; }));

    services->messageBoxAnswers = {QMessageBox::Ok};
    // The folder fehlt does not exist in the temporary directory, so the copy has to fail.
    wizard.txtStep4_Filename->setText(dir.filePath("fehlt/Ziel.xml.zip"));
    wizard.cmdNextStep->click();
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_TRUE(services->messageBoxes[0].text.startsWith("Die Importdatei konnte nicht gespeichert werden"));
    EXPECT_EQ(wizard.CurrentStep, 4);
    EXPECT_TRUE(wizard.lblStep4_D->text().isEmpty());
    // The field stays open for input, so another target can be tried without exporting again.
    EXPECT_TRUE(wizard.txtStep4_Filename->isEnabled());
    expectButtons(wizard, true, true, true);

    // The first exit is answered with No and keeps the wizard open, the second with Yes and ends
    // it. Together with the message about the failed copy that makes three boxes, the first
    // question being number 1 counted from 0.
    services->messageBoxAnswers = {QMessageBox::No, QMessageBox::Yes};
    wizard.cmdExit->click();
    EXPECT_TRUE(wizard.isVisible());
    wizard.cmdExit->click();
    EXPECT_FALSE(wizard.isVisible());
    ASSERT_EQ(services->messageBoxes.size(), 3u);
    EXPECT_EQ(services->messageBoxes[1].text, "Sind Sie sicher, dass Sie den Assistenten abbrechen möchten?\n"
                                              "Die exportierten Daten sind noch nicht gespeichert!");
    EXPECT_EQ(services->messageBoxes[1].defaultButton, QMessageBox::No);
}

TEST_F(TransvoyWizardTest, TheWizardIsReadyWithinASecond) {
    QElapsedTimer clock;
    // Starts before the constructor, so building the window counts towards the second too.
    clock.start();
    TfrmMain wizard;
    wizard.show();
    // Handles the events that show() leaves pending, so the time covers the window's first
    // appearance and not just its construction.
    QCoreApplication::processEvents();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(wizard.CurrentStep, 1);
}
