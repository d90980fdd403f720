/*
 * Drives the update window against a test database and checks what it leaves behind: stored
 * version, schema, memo, log file, buttons and message boxes. The fixture supplies the database
 * and scripted answers to dialogs; a test sets up a state, calls FormActivate for the start checks
 * and then clicks a button or calls UpdateDB for the run. State is changed and read over short
 * connections, since one left open makes the tool ask before it updates. Answers have to be queued
 * before the click that raises the question.
 */
#include "dbupdate/uFormUpdate.h"
#include "dbupdate/AssociationRepair.h"

#include "core/uMutex.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/ProgramFolder.h"
#include "store/PageCache.h"

#include "LegacyDatabase.h"
#include "support/ScopedEnvironment.h"
#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUuid>

#include <gtest/gtest.h>

using namespace k4;
using k4::dbupdate::TfrmUpdate;
using k4::test::ScopedScriptedServices;
using k4::test::TestDatabase;

namespace {

constexpr int kOk = 0x00000400; // QMessageBox::Ok
// Relative to the program folder. The step from 1.16 to 1.17 fails without this script, which is
// why tests move it away or append to it.
const QString kDefanltypen = "daten/scripts/update/defanltypen.txt";

// Enabled state of the four buttons while an update is outstanding: the run can be started or
// cancelled, but neither the association check nor closing is offered.
const std::map<QString, bool> kUpdateNeeded = {
    {"Verbaende", false}, {"Abbrechen", true}, {"Fortfahren", true}, {"Schliessen", false}};
// The exact reverse, expected when nothing is to be done and also after a run has ended, even one
// that failed.
const std::map<QString, bool> kCurrentOrDone = {
    {"Verbaende", true}, {"Abbrechen", false}, {"Fortfahren", false}, {"Schliessen", true}};

// Members are built in the order database, services and destroyed in reverse, so the scripted
// services are gone before the database is.
class UpdateTool : public ::testing::Test {
protected:
    void SetUp() override { database.activate(); }

    // Statements and reads on a connection of their own, closed again at once,
    // so that the tool sees no other user.
    void exec(const QString& sql, const db::Params& params = {}) {
        const auto admin = database.connectAdmin();
        db::Transaction transaction(*admin);
        db::exec(transaction, sql, params);
        transaction.commit();
    }
    // Runs on a new connection and so sees only what the tool has committed.
    QString value(const QString& sql, const db::Params& params = {}) {
        const auto admin = database.connectAdmin();
        return test::valueOf(*admin, sql, params);
    }
    QString ini(const QString& key) {
        return value("SELECT \"SectionValue\" FROM \"tblsys_ini\" WHERE \"SectionKey\" = ?", {key});
    }
    // Changes the version text alone. The stored date and the schema stay those of 1.19, so steps
    // started this way run on a database that already has their results.
    void setVersion(const QString& version) {
        exec("UPDATE \"tblsys_ini\" SET \"SectionValue\" = ? WHERE \"SectionKey\" = 'DatabaseVersion'",
             {version});
    }
    QStringList memo(const TfrmUpdate& window) const { return window.memUpdate->toPlainText().split('\n'); }
    // A current database that lacks a result of the chain: the tool names it
    // (`missingLine`), and "Fortfahren" repeats it without a warning.
    void repeatMissing(const QString& missingLine) {
        // An ASSERT in a helper leaves only the helper: after a failure here the calling test
        // still goes on with its next line.
        TfrmUpdate window;
        ASSERT_TRUE(window.FormActivate());
        EXPECT_EQ(buttons(window), kUpdateNeeded);
        EXPECT_TRUE(memo(window).contains(missingLine));
        window.agbFortfahren->click();
        // No box at all means that the run neither failed nor ended with warnings.
        EXPECT_TRUE(services->messageBoxes.empty());
        EXPECT_EQ(buttons(window), kCurrentOrDone);
        EXPECT_TRUE(logFile().contains("Der Updatevorgang ist fehlerfrei abgeschlossen."));
        window.FormClose();
    }
    // Uses a window of its own, because the start checks belong to FormActivate and have to read
    // the database afresh.
    void expectNothingMissing() {
        TfrmUpdate again;
        ASSERT_TRUE(again.FormActivate());
        EXPECT_EQ(buttons(again), kCurrentOrDone);
        EXPECT_TRUE(memo(again).contains("  Kein Update erforderlich."));
    }
    // Gives an empty list both when there is no file and when the file is empty, so a test can
    // check that nothing was logged. The text is read as Latin-1, which the umlauts in the
    // expected lines depend on.
    QStringList logFile() const {
        QFile file(sys::programPath("daten/UpdateOut.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Text that ends in a line end splits into one empty item too many: "a\r\nb\r\n" gives a,
        // b and an empty string.
        QStringList lines = QString::fromLatin1(file.readAll()).split("\r\n");
        lines.removeLast(); // after the last line end
        return lines;
    }
    // Returned as one map, so that a single comparison covers all four buttons and a failure
    // prints every one of them.
    std::map<QString, bool> buttons(const TfrmUpdate& window) const {
        return {{"Verbaende", window.agbVerbaende->isEnabled()},
                {"Abbrechen", window.agbAbbrechen->isEnabled()},
                {"Fortfahren", window.agbFortfahren->isEnabled()},
                {"Schliessen", window.agbSchliessen->isEnabled()}};
    }
    // Replaces the linked script folder of the program folder by a copy of
    // its own, which the test may change.
    void copyScriptsFolder() {
        const QString scripts = sys::programPath("daten/scripts");
        // The target has to be read before the link is removed. The removal takes away the link
        // alone and leaves the linked folder as it is.
        const QString source = QFileInfo(scripts).symLinkTarget();
        ASSERT_TRUE(QFile::remove(scripts));
        for (const char* file :
             {"update/defanltypen.txt", "insert/defgemeinden.txt", "insert/defverbaende.txt"}) {
            // The path now leads to a plain folder. mkpath creates it with its subfolder, since
            // QFile::copy creates no folders.
            const QString target = QDir(scripts).filePath(file);
            QDir().mkpath(QFileInfo(target).absolutePath());
            ASSERT_TRUE(QFile::copy(QDir(source).filePath(file), target));
            // QFile::copy takes over the permissions of the source, so the owner's right to write
            // is set here for the tests that change a copy.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        }
    }

    TestDatabase database;
    ScopedScriptedServices services;
};

} // namespace

TEST_F(UpdateTool, ACurrentDatabaseNeedsNoUpdateAndOffersTheAssociationCheck) {
    TfrmUpdate window;
    EXPECT_EQ(window.windowTitle(), "Klarion 4.0  |  Aktualisierung der Datenbank");
    // True means that the program may go on; the test of the import lock shows the case where it
    // is false.
    EXPECT_TRUE(window.FormActivate());
    EXPECT_TRUE(services->dialogs.empty());
    EXPECT_EQ(memo(window), QStringList({"  Version \"Klarion4 1.19\" vom 14.07.2010 gefunden.",
                                         "  Kein Update erforderlich.",
                                         "  Die Datenbank ist auf dem aktuellen Stand.", " "}));
    EXPECT_EQ(buttons(window), kCurrentOrDone);
    // With nothing to do the bar is full at once rather than empty.
    EXPECT_EQ(window.aprFortschritt->value(), window.aprFortschritt->maximum());
    EXPECT_TRUE(logFile().isEmpty()); // the start checks write to the memo alone
}

TEST_F(UpdateTool, AVersionThatDiffersOrIsMissingAsksForTheUpdate) {
    // The version is compared exactly: a trailing space or a small first letter is enough to ask
    // for the update. The case without rows has to come last, because setVersion only updates a
    // row and cannot bring back a deleted one.
    const struct {
        const char* stored; // nullptr: no version rows
        const char* line;
    } cases[] = {
        {"Klarion4 1.19 ", "  Version \"Klarion4 1.19 \" vom 14.07.2010 gefunden."},
        {"klarion4 1.19", "  Version \"klarion4 1.19\" vom 14.07.2010 gefunden."},
        {nullptr, "  Version \"[ - KEINE VERSIONSNUMMER - ]\" vom [ - KEIN VERSIONSDATUM - ] gefunden."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.stored)
            setVersion(c.stored);
        else
            exec("DELETE FROM \"tblsys_ini\" WHERE \"Section\" = 'General'");
        // A new window for each case, so that the memo holds the lines of this start only.
        TfrmUpdate window;
        EXPECT_TRUE(window.FormActivate());
        EXPECT_EQ(memo(window),
                  QStringList({c.line, "  Ein Update auf Version \"Klarion4 1.19\" ist erforderlich.", " "}));
        EXPECT_EQ(buttons(window), kUpdateNeeded);
    }
}

TEST_F(UpdateTool, AnImportLockIsReleasedOnlyWhenTheUserSaysSoOtherwiseTheProgramEnds) {
    // The lock is set again in each round. The first two answers must leave it at 1 and end the
    // program; only the last one sets it to 0.
    for (const int answer : {sys::kDialogSecond, sys::kDialogThird, sys::kDialogFirst}) {
        SCOPED_TRACE(answer);
        exec("UPDATE \"tblsys_status\" SET \"Wert_Integer\" = 1 WHERE \"Beschreibung\" = 'SynBlocking'");
        services->dialogs.clear();
        services->dialogAnswers = {answer};
        TfrmUpdate window;
        EXPECT_EQ(window.FormActivate(), answer == sys::kDialogFirst);
        ASSERT_EQ(services->dialogs.size(), 1u);
        const sys::DialogRequest& asked = services->dialogs.front();
        EXPECT_EQ(asked.caption, "Klarion 4.0 Datenbank-Update  |  Datenbank blockiert");
        EXPECT_EQ(asked.buttons[0].caption, "DB &entsperren");
        EXPECT_EQ(asked.buttons[1].caption, "DB &nicht entsperren");
        // The third button is hidden, yet its answer is among the cases: it has to count as a
        // refusal.
        EXPECT_FALSE(asked.buttons[2].visible);
        // The version lines are written either way.
        EXPECT_EQ(memo(window).first(), "  Version \"Klarion4 1.19\" vom 14.07.2010 gefunden.");
        EXPECT_EQ(
            value("SELECT \"Wert_Integer\" FROM \"tblsys_status\" WHERE \"Beschreibung\" = 'SynBlocking'"),
            answer == sys::kDialogFirst ? "0" : "1");
    }
}

TEST_F(UpdateTool, ADatabaseOfVersion112MigratesToTheSameSchemaAndListsAsANewOne) {
    // The list of the untouched database is the standard for the migrated one. It is taken in a
    // block of its own, so that its connection is closed before the script runs.
    QStringList fresh;
    {
        const auto admin = database.connectAdmin();
        fresh = test::SchemaAndLookupRows(*admin);
    }
    test::TurnBackTo112(database);
    {
        const auto admin = database.connectAdmin();
        // Without this check a script that changed nothing would let the comparison after the run
        // pass for no reason.
        ASSERT_NE(test::SchemaAndLookupRows(*admin), fresh);
    }

    TfrmUpdate window;
    ASSERT_TRUE(window.FormActivate());
    window.agbFortfahren->click();
    EXPECT_TRUE(services->messageBoxes.empty());
    // Seven steps lead from 1.12 to 1.19. The maximum is two for each step and three for the run:
    // 2 * 7 + 3 = 17.
    EXPECT_EQ(window.aprFortschritt->maximum(), 17);
    EXPECT_EQ(window.aprFortschritt->value(), 17);
    EXPECT_EQ(buttons(window), kCurrentOrDone);

    // Opened only after the click, since another connection during the run would bring up the
    // question about other users.
    const auto admin = database.connectAdmin();
    EXPECT_EQ(test::SchemaAndLookupRows(*admin), fresh);
    // The data of 1.12 is repaired: empty planned dates hold the no-date value,
    // the obsolete removal and the operator without maintenance are gone.
    EXPECT_EQ(
        test::valueOf(*admin,
                      "SELECT LIST(\"AnlVKFaekalID\" || ':' || \"SollTermin\") FROM \"tblanl_vk_faekal\""),
        "900002:01.01.2000");
    EXPECT_EQ(test::valueOf(*admin, "SELECT COUNT(*) FROM \"tblwrt_anl_vk_betreiber\""), "0");
    // A permit of a merged authority moves to 11157; one without authority keeps none.
    EXPECT_EQ(test::valueOf(*admin, "SELECT LIST(\"AnlID\" || ':' || \"DefUWBID\") FROM (SELECT * FROM "
                                    "\"tblanl_erlaubnis\" ORDER BY \"AnlID\")"),
              "900001:11157,900002:-1");
    admin->disconnect();

    // Every line of the run is in the memo and in the log file, in order.
    const QStringList log = logFile();
    // The memo starts with the lines of the start checks, which the log file does not have. So
    // only its tail, as long as the log, is compared.
    const QStringList shown = memo(window);
    ASSERT_GE(shown.size(), log.size());
    EXPECT_EQ(shown.mid(shown.size() - log.size()), log);
    const QStringList expectedSteps = {
        "  Klarion4 1.12 -> Klarion4 1.13...", "  Klarion4 1.13 -> Klarion4 1.14...",
        "  Klarion4 1.14 -> Klarion4 1.15...", "  Klarion4 1.15 -> Klarion4 1.16...",
        "  Klarion4 1.16 -> Klarion4 1.17...", "  Klarion4 1.17 -> Klarion4 1.18...",
        "  Klarion4 1.18 -> Klarion4 1.19..."};
    QStringList steps;
    // Only the opening line of a step names a target version after the arrow, so this picks out
    // the steps in the order they ran.
    for (const QString& line : log)
        if (line.contains(" -> Klarion4"))
            steps << line;
    EXPECT_EQ(steps, expectedSteps);
    // One line of success for each of the seven steps.
    EXPECT_EQ(log.count("  Update erfolgreich."), 7);
    EXPECT_EQ(log[1], "Updateversuch vom: 17.12.2026 (10:00:00)");
    EXPECT_EQ(log[4], "       Vorhandene Datenbank-Version: Klarion4 1.12");
    EXPECT_EQ(log[5], "                                vom: 16.03.2009");
    EXPECT_TRUE(log.contains("Der Updatevorgang ist fehlerfrei abgeschlossen."));
    EXPECT_TRUE(log.contains("    Aktualisieren der Gemeinden in Thüringen (\"tbldef_gemeinden\")..."));
}

TEST_F(UpdateTool, EachStartVersionRunsTheStepsFromThereWithItsProgressMaximum) {
    // The maximum falls by two with each step that is left out: from 1.13 six steps remain, 2 * 6
    // + 3 = 15, and from 1.18 a single one, 2 + 3 = 5.
    const std::pair<const char*, int> cases[] = {{"Klarion4 1.13", 15}, {"Klarion4 1.14", 13},
                                                 {"Klarion4 1.15", 11}, {"Klarion4 1.16", 9},
                                                 {"Klarion4 1.17", 7},  {"Klarion4 1.18", 5}};
    TfrmUpdate window;
    ASSERT_TRUE(window.FormActivate());
    // One window serves all cases. Each run leaves the version at 1.19, and setVersion puts it
    // back to the next start version.
    for (const auto& [version, maximum] : cases) {
        SCOPED_TRACE(version);
        setVersion(version);
        // The memo keeps growing from run to run, so it is emptied before the steps are counted.
        window.memUpdate->clear();
        EXPECT_TRUE(window.UpdateDB());
        EXPECT_EQ(window.aprFortschritt->maximum(), maximum);
        EXPECT_EQ(window.aprFortschritt->value(), maximum);
        const QStringList shown = memo(window);
        // For "Klarion4 1.13" this is 13: 19 - 13 = 6 steps are expected, and the first one leads
        // to 1.14.
        const int minor = QString(version).right(2).toInt();
        const QStringList steps = shown.filter(" -> Klarion4");
        ASSERT_EQ(steps.size(), 19 - minor);
        EXPECT_EQ(steps.first(), QString("  %1 -> Klarion4 1.%2...").arg(version).arg(minor + 1));
        EXPECT_EQ(ini("DatabaseVersion"), "Klarion4 1.19");
        EXPECT_EQ(ini("DatabaseDate"), "14.07.2010");
    }
}

TEST_F(UpdateTool, AMissingScriptFileFailsItsStepAndTheNextRunResumesThere) {
    // The script is about to be renamed, which must not touch the folder that the program folder
    // links to.
    copyScriptsFolder();
    const QString script = sys::programPath(kDefanltypen);
    const QString aside = script + ".aside";
    ASSERT_TRUE(QFile::rename(script, aside));
    // Starting one version earlier makes one step succeed before the failing one, so the test can
    // see that finished work is kept.
    setVersion("Klarion4 1.15");

    TfrmUpdate window;
    ASSERT_TRUE(window.FormActivate());
    services->messageBoxAnswers = {kOk};
    window.agbFortfahren->click();
    // The step to 1.16 has stored its version and date; the failed step to 1.17 has stored
    // neither. This is what lets the next run resume.
    EXPECT_EQ(ini("DatabaseVersion"), "Klarion4 1.16");
    EXPECT_EQ(ini("DatabaseDate"), "11.11.2009");
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_EQ(services->messageBoxes[0].text, "Fehler beim Update von Klarion4 1.16 -> Klarion4 1.17.\n"
                                              "Datei nicht gefunden");
    const QStringList log = logFile();
    // indexOf gives -1 when the line is missing, so the check below also guards the access to the
    // line after it.
    const qsizetype failed = log.indexOf("  Update fehlgeschlagen!");
    ASSERT_GT(failed, 0);
    EXPECT_EQ(log[failed + 1], "  -> Datei nicht gefunden");
    // The chain stops at the failure: no later step may start on a database that lacks the result
    // of this one.
    EXPECT_TRUE(log.filter("Klarion4 1.17 -> ").isEmpty());
    EXPECT_TRUE(log.contains("Der Updatevorgang musste wegen Fehlern abgebrochen werden."));
    EXPECT_FALSE(log.contains("Der Updatevorgang ist fehlerfrei abgeschlossen."));
    EXPECT_EQ(window.aprFortschritt->value(), window.aprFortschritt->maximum());
    // After a failure the window offers no second try; the update has to be taken up by a new
    // start.
    EXPECT_EQ(buttons(window), kCurrentOrDone);

    // The next start resumes at the failed step and appends to the same file.
    ASSERT_TRUE(QFile::rename(aside, script));
    // The first window lets go of the database before the second one starts.
    window.FormClose();
    TfrmUpdate again;
    ASSERT_TRUE(again.FormActivate());
    again.agbFortfahren->click();
    EXPECT_EQ(ini("DatabaseVersion"), "Klarion4 1.19");
    // Three steps are left from 1.16, so 2 * 3 + 3 = 9.
    EXPECT_EQ(again.aprFortschritt->maximum(), 9);
    // The whole log of the failed run must still stand at the head of the file.
    EXPECT_EQ(logFile().mid(0, log.size()), log);
    EXPECT_TRUE(logFile().contains("Der Updatevorgang ist fehlerfrei abgeschlossen."));
}

TEST_F(UpdateTool, AStatementTheServerRefusesIsSkippedAndNamedAndTheRunEndsWithWarnings) {
    copyScriptsFolder();
    {
        QFile script(sys::programPath(kDefanltypen));
        // Append keeps the delivered statements, so the added lines run after them within the same
        // step.
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Append));
        // An empty line is skipped; the next one the server refuses, the last one runs.
        script.write("\r\n   \r\nUPDATE \"tbldef_anl_typen\" SET \"Fehlt\" = 1;\r\n"
                     "UPDATE \"tbldef_anl_typen\" SET \"SortierNr\" = 7 WHERE \"DefAnlTypenID\" = 1;\r\n");
    }
    setVersion("Klarion4 1.16");
    TfrmUpdate window;
    ASSERT_TRUE(window.FormActivate());
    services->messageBoxAnswers = {kOk};
    window.agbFortfahren->click();
    EXPECT_EQ(ini("DatabaseVersion"), "Klarion4 1.19");
    // The statement after the refused one has taken effect, so a refusal costs that statement
    // alone and not the rest of the script.
    EXPECT_EQ(value("SELECT \"SortierNr\" FROM \"tbldef_anl_typen\" WHERE \"DefAnlTypenID\" = 1"), "7");

    const QString refused = "UPDATE \"tbldef_anl_typen\" SET \"Fehlt\" = 1;";
    const QStringList log = logFile();
    // The line names the refused statement word for word, and the server's reason follows on the
    // next line.
    const qsizetype at = log.indexOf("    Von der Datenbank abgelehnt und übersprungen: " + refused);
    ASSERT_GT(at, 0) << log.join('\n').toStdString();
    EXPECT_TRUE(log[at + 1].startsWith("      -> ") && log[at + 1].contains("Fehlt"))
        << log[at + 1].toStdString();
    // All three steps from 1.16 count as successful, the one with the refused statement too. The
    // refusal shows only in the closing line and in the warning box.
    EXPECT_EQ(log.count("  Update erfolgreich."), 3);
    EXPECT_TRUE(log.contains("Der Updatevorgang ist mit Warnungen abgeschlossen."));
    EXPECT_FALSE(log.contains("Der Updatevorgang ist fehlerfrei abgeschlossen."));
    // The statement is named once more in a summary, with its reason on the same line. The anchor
    // and the two spaces keep the earlier, deeper indented line from matching.
    EXPECT_EQ(
        log.filter(QRegularExpression("^  " + QRegularExpression::escape(refused) + ": .*Fehlt")).size(), 1);
    EXPECT_EQ(memo(window).mid(memo(window).size() - log.size()), log);
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_EQ(services->messageBoxes[0].icon, sys::MessageIcon::Warning);
    EXPECT_TRUE(services->messageBoxes[0].text.contains(refused))
        << services->messageBoxes[0].text.toStdString();
    EXPECT_EQ(buttons(window), kCurrentOrDone);
}

// A database of 1.12 whose sample table holds two rows of one maintenance
// cannot take the unique index of 1.15: the chain goes on to 1.19 and names
// it, and a later run repeats it once the data is cleaned.
TEST_F(UpdateTool, ASkippedIndexIsNamedAndALaterRunCreatesItOnceTheDataIsClean) {
    test::TurnBackTo112(database);
    constexpr int kWrtId = 900001;
    // Two rows with the same WrtID are possible here because the database turned back to 1.12 has
    // no unique index on the table yet.
    exec("INSERT INTO \"tblwrt_probe\" (\"WrtID\") VALUES (?)", {kWrtId});
    exec("INSERT INTO \"tblwrt_probe\" (\"WrtID\") VALUES (?)", {kWrtId});
    // The system tables tell whether the index exists: 0 while it is skipped, 1 once it is
    // created.
    const QString indexCount = "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'tblwrt_probe_I1A'";

    {
        TfrmUpdate window;
        ASSERT_TRUE(window.FormActivate());
        services->messageBoxAnswers = {kOk};
        window.agbFortfahren->click();
        EXPECT_EQ(ini("DatabaseVersion"), "Klarion4 1.19");
        EXPECT_EQ(value(indexCount), "0");
        const QStringList log = logFile();
        // The skipped index does not fail its step, so all seven steps report success.
        EXPECT_EQ(log.count("  Update erfolgreich."), 7);
        EXPECT_TRUE(
            log.contains("    Von der Datenbank abgelehnt und übersprungen: Index \"tblwrt_probe_I1A\""));
        EXPECT_TRUE(log.contains("Der Updatevorgang ist mit Warnungen abgeschlossen."));
        EXPECT_FALSE(log.contains("Der Updatevorgang ist fehlerfrei abgeschlossen."));
        // Two spaces and a colon mark the line of the closing summary, which has to name the index
        // just once.
        EXPECT_EQ(log.filter("  Index \"tblwrt_probe_I1A\": ").size(), 1);
        ASSERT_EQ(services->messageBoxes.size(), 1u);
        EXPECT_TRUE(services->messageBoxes[0].text.contains("Index \"tblwrt_probe_I1A\""));
        window.FormClose();
    }

    // The next start sees what is missing and offers to repeat it; the
    // server still refuses while the rows are there.
    exec("DELETE FROM \"tblwrt_probe\" WHERE \"WrtID\" = ? ROWS 1", {kWrtId});
    // ROWS 1 has removed one of the two equal rows, so the index can now be built. The old warning
    // is cleared as well, so that the check for no boxes below speaks of the second run only.
    services->messageBoxes.clear();
    TfrmUpdate again;
    ASSERT_TRUE(again.FormActivate());
    EXPECT_EQ(buttons(again), kUpdateNeeded);
    EXPECT_TRUE(memo(again).contains("    Index \"tblwrt_probe_I1A\""));
    // The log file is appended to, so its length before the click separates the lines of the
    // second run from those of the first.
    const qsizetype before = logFile().size();
    again.agbFortfahren->click();
    EXPECT_EQ(value(indexCount), "1");
    const QStringList rerun = logFile().mid(before);
    EXPECT_TRUE(rerun.contains("  Wiederholen übersprungener Anweisungen..."));
    EXPECT_TRUE(rerun.contains("Der Updatevorgang ist fehlerfrei abgeschlossen."));
    EXPECT_TRUE(services->messageBoxes.empty());
    EXPECT_EQ(buttons(again), kCurrentOrDone);
}

// A database of the current version made before the index of the chambers by
// plant and number gets it from the tool, once.
TEST_F(UpdateTool, ACurrentDatabaseWithoutTheChamberIndexGetsItAndThenNeedsNothing) {
    exec("DROP INDEX \"tblanl_vk_AnlID_VKNummer\"");
    // The inner query sorts by position, so the list shows the order of the columns in the index
    // and not just which ones it has.
    const QString segments = "SELECT LIST(TRIM(RDB$FIELD_NAME)) FROM (SELECT RDB$FIELD_NAME FROM "
                             "RDB$INDEX_SEGMENTS WHERE RDB$INDEX_NAME = 'tblanl_vk_AnlID_VKNummer' ORDER BY "
                             "RDB$FIELD_POSITION)";
    repeatMissing("    Index \"tblanl_vk_AnlID_VKNummer\"");
    EXPECT_EQ(value(segments), "AnlID,VKNummer");
    expectNothingMissing();
    // A further start must leave the index as it is.
    EXPECT_EQ(value(segments), "AnlID,VKNummer");
}

// A current database whose dated maintenances carry only their dates (made
// before they carried the latest maintenance's values): a run adds the
// columns, the triggers that keep them and fills them, not the columns alone.
TEST_F(UpdateTool, ACurrentDatabaseWithOlderReadDatesGetsThemWholeAndThenNeedsNothing) {
    // The triggers are dropped or replaced before the columns, since Firebird refuses to drop a
    // column that a trigger still uses.
    for (const char* trigger : {"tblwrt_probe_Datum", "tblwrt_sonst_Datum", "tblwrt_anl_betreiber_Datum"})
        exec(QStringLiteral("DROP TRIGGER \"%1\"").arg(QString::fromLatin1(trigger)));
    // The maintenances' trigger as it was then.
    exec(
        R"(CREATE OR ALTER TRIGGER "tblwrt_Datum" FOR "tblwrt" ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
    DECLARE "D" DATE;
BEGIN
    IF (NOT INSERTING) THEN
        DELETE FROM "tblwrt_datum" WHERE "WrtID" = OLD."WrtID";
    IF (NOT DELETING) THEN BEGIN
        "D" = "DatumAusText"(NEW."Wartungstermin");
        IF ("D" IS NOT NULL) THEN
            INSERT INTO "tblwrt_datum" ("WrtID", "AnlID", "Datum") VALUES (NEW."WrtID", NEW."AnlID", :"D");
    END
END)");
    exec("ALTER TABLE \"tblwrt_datum\" DROP \"Wartungstermin\", DROP \"P_CSB\", DROP \"P_BSB5\", "
         "DROP \"Bewertung\", DROP \"Betreiber\", DROP \"MitBetreiber\"");
    // A maintenance of then.
    exec(
        "INSERT INTO \"tblwrt\" (\"WrtID\", \"AnlID\", \"Wartungstermin\") VALUES (900001, 1, '02.03.2024')");
    exec("INSERT INTO \"tblwrt_sonst\" (\"WrtID\", \"Bewertung\") VALUES (900001, 1)");
    repeatMissing("    Gelesene Datumswerte der Wartungen und Abfuhren");
    // Counts the dated rows whose copied values differ from the maintenance they come from. IS
    // DISTINCT FROM also counts a null against a value, which a plain <> would miss.
    const QString withoutValues =
        "SELECT COUNT(*) FROM \"tblwrt_datum\" d JOIN \"tblwrt\" w ON w.\"WrtID\" = d.\"WrtID\" "
        "JOIN \"tblwrt_sonst\" s ON s.\"WrtID\" = d.\"WrtID\" WHERE d.\"Wartungstermin\" IS DISTINCT FROM "
        "w.\"Wartungstermin\" OR d.\"Bewertung\" IS DISTINCT FROM s.\"Bewertung\"";
    // An empty table would give a count of zero below as well, so it has to be shown first that
    // there are rows.
    EXPECT_NE(value("SELECT COUNT(*) FROM \"tblwrt_datum\""), "0");
    EXPECT_EQ(value(withoutValues), "0");
    exec("UPDATE \"tblwrt_sonst\" SET \"Bewertung\" = 2 - \"Bewertung\"");
    EXPECT_EQ(value(withoutValues), "0");
    expectNothingMissing();
}

// A current database whose header asks for no page cache of its own, on a
// server with one cache for every attachment, is offered the cache, and a run
// writes it.
TEST_F(UpdateTool, ADatabaseWithoutItsPageCacheGetsItFromARun) {
    // As the server reads it when it opens the database again.
    const auto headerBuffers = [this] { return database.connectAdmin()->pageCache().headerBuffers; };
    // The connection is a temporary that ends with the statement, so the server can open the
    // database anew for the next read.
    database.connectAdmin()->setHeaderPageBuffers(0);
    if (!database.connectAdmin()->pageCache().shared)
        GTEST_SKIP() << "the server keeps a page cache per attachment";
    TfrmUpdate window;
    ASSERT_TRUE(window.FormActivate());
    EXPECT_EQ(buttons(window), kUpdateNeeded);
    EXPECT_TRUE(memo(window).contains("    Seitenpuffer der Datenbank (16384 Seiten)"));
    window.agbFortfahren->click();
    EXPECT_TRUE(logFile().contains("Der Updatevorgang ist fehlerfrei abgeschlossen."));
    EXPECT_TRUE(services->messageBoxes.empty());
    EXPECT_EQ(buttons(window), kCurrentOrDone);
    // The window's connection has to go first, or the server would keep the database open and not
    // read its header again.
    window.FormClose();
    EXPECT_EQ(headerBuffers(), store::kDatabasePageBuffers); // read when the server opens it again

    // A size the header asks for already is kept.
    database.connectAdmin()->setHeaderPageBuffers(4000);
    // 4000 pages are fewer than the 16384 the tool would set, yet the start finds nothing missing:
    // only a header without a size of its own calls for the change.
    TfrmUpdate again;
    ASSERT_TRUE(again.FormActivate());
    EXPECT_EQ(buttons(again), kCurrentOrDone);
    EXPECT_EQ(headerBuffers(), 4000);
}

TEST_F(UpdateTool, AVersionNoStepStartsFromIsReportedAndNothingChanges) {
    setVersion("Klarion4 1.11");
    TfrmUpdate window;
    // The start only sees that the version differs and goes on. That no step begins at 1.11 comes
    // out in the run itself.
    ASSERT_TRUE(window.FormActivate());
    EXPECT_FALSE(window.UpdateDB());
    // With no steps to count, the bar still ends full, at 100 of 100.
    EXPECT_EQ(window.aprFortschritt->maximum(), 100);
    EXPECT_EQ(window.aprFortschritt->value(), 100);
    const QStringList log = logFile();
    EXPECT_TRUE(log.contains("  Für die Datenbank-Version \"Klarion4 1.11\" ist kein Update vorgesehen."));
    EXPECT_TRUE(log.contains("Der Updatevorgang musste wegen Fehlern abgebrochen werden."));
    EXPECT_EQ(ini("DatabaseVersion"), "Klarion4 1.11");
}

TEST_F(UpdateTool, OtherConnectionsAreNamedAndTheUpdateRunsOnlyWhenTheUserSaysYes) {
    constexpr int kYes = 0x00004000, kNo = 0x00010000; // QMessageBox::Yes, No
    setVersion("Klarion4 1.18");
    TfrmUpdate window;
    ASSERT_TRUE(window.FormActivate());
    // Stays open to the end of the test, so both clicks below meet a second user of the database.
    const auto other = database.connectAdmin();
    services->messageBoxAnswers = {kNo};
    window.agbFortfahren->click();
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    // Refers to an entry of the recorded boxes, so it is read before the next click adds another
    // one.
    const auto& question = services->messageBoxes[0];
    EXPECT_EQ(question.defaultButton, kNo);
    EXPECT_EQ(question.buttons, kYes | kNo);
    // The text gives the number of the other connections and then, for each, the user, the address
    // and the time it was made.
    EXPECT_TRUE(question.text.contains(
        QRegularExpression("1 weiteren Verbindung\\(en\\) benutzt:\n  SYSDBA an 127\\.0\\.0\\.1 seit "
                           "\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d\n")))
        << question.text.toStdString();
    // After a no the window is as before: the update can still be started, nothing is logged and
    // the version is unchanged.
    EXPECT_EQ(buttons(window), kUpdateNeeded);
    EXPECT_TRUE(logFile().isEmpty());
    EXPECT_EQ(ini("DatabaseVersion"), "Klarion4 1.18");

    services->messageBoxAnswers = {kYes};
    window.agbFortfahren->click();
    // The second box is the question asked again. The run that follows adds none, although the
    // other connection is still open.
    EXPECT_EQ(services->messageBoxes.size(), 2u);
    EXPECT_EQ(ini("DatabaseVersion"), "Klarion4 1.19");
}

TEST_F(UpdateTool, TheAssociationCheckReplacesDefaultsAndOldCodesAfterConsent) {
    // Each state's default association under its own state, no old code as an id.
    for (int state = 1; state <= 16; ++state) {
        const int id = *dbupdate::StateDefaultAssociation(state);
        // Matching on the id moves an association that is already in the table to the wanted state
        // instead of failing on a duplicate key.
        exec("UPDATE OR INSERT INTO \"tbldef_verbaende\" (\"DefVerbaendeID\", \"DefBundeslaenderID\", "
             "\"Bezeichnung\") VALUES (?, ?, ?) MATCHING (\"DefVerbaendeID\")",
             {id, state, QString("Verband %1").arg(id)});
    }
    // Five of the six chambers are to be found. The sixth holds 254, which belongs to state 9, the
    // state of its plant. Of the five, the entry 4 has no replacement and keeps its value.
    const struct {
        int plant, state, chamber, association, expected;
    } chambers[] = {
        {1, 16, 11, 1, 453},                         // the default of another state
        {2, 15, 21, 134, 304}, {3, 9, 31, 40, 136},  // an old code
        {3, 9, 32, 4, 4},                            // neither: counted, kept
        {3, 9, 33, 2, 278},    {4, 9, 41, 254, 254}, // the default of its own state: never found
    };
    for (const auto& c : chambers) {
        // Plant 3 comes up three times; with MATCHING its second and third turn only write the
        // same state again.
        exec("UPDATE OR INSERT INTO \"tblanl_erlaubnis\" (\"AnlID\", \"DefBundeslaenderID\") VALUES (?, ?) "
             "MATCHING (\"AnlID\")",
             {c.plant, c.state});
        exec("INSERT INTO \"tblanl_vk\" (\"AnlVKID\", \"AnlID\", \"VKNummer\", \"DefVerbaendeID\") "
             "VALUES (?, ?, 1, ?)",
             {c.chamber, c.plant, c.association});
    }
    // Sorted by chamber id, which is also the order of the table above, so the list can be
    // compared with the expected values in one go.
    const auto associations = [&] {
        return value("SELECT LIST(\"DefVerbaendeID\") FROM (SELECT \"DefVerbaendeID\" FROM \"tblanl_vk\" "
                     "ORDER BY \"AnlVKID\")");
    };
    const QString before = associations();

    TfrmUpdate window;
    ASSERT_TRUE(window.FormActivate());
    // "&Nein": nothing changes, nothing after the count, the buttons as before.
    services->dialogAnswers = {sys::kDialogSecond};
    window.agbVerbaende->click();
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_EQ(services->dialogs[0].caption, "Klarion 4.0 Datenbank-Update  |  Defekte Verbandseinträge");
    EXPECT_EQ(services->dialogs[0].text,
              "Es sind bei 5 Vorklärungen inkorrekte Verbandseinträge gefunden worden.\n"
              "Sollen diese korrigiert werden?");
    // The count is logged even when the user declines, and it is then the last line.
    EXPECT_EQ(logFile().last(), "    ...fertig! (5 Einträge gefunden.)");
    EXPECT_EQ(logFile()[1], "Verbandscheck vom: 17.12.2026 (10:00:00)");
    EXPECT_EQ(associations(), before);
    EXPECT_EQ(buttons(window), kCurrentOrDone);

    services->dialogAnswers = {sys::kDialogFirst};
    window.agbVerbaende->click();
    EXPECT_EQ(logFile().last(), "    ...fertig!");
    // Joined from the table this reads 453,304,136,4,278,254.
    QStringList expected;
    for (const auto& c : chambers)
        expected << QString::number(c.expected);
    EXPECT_EQ(associations(), expected.join(','));
    EXPECT_EQ(buttons(window), kCurrentOrDone);

    // What the rule cannot repair is found again.
    services->dialogAnswers = {sys::kDialogSecond};
    window.agbVerbaende->click();
    EXPECT_EQ(services->dialogs.back().text.left(15),
              "Es sind bei 3 V"); // 4, and the codes 40 and 2 whose new ids are not in Bavaria
}

TEST_F(UpdateTool, WithoutDefectiveEntriesTheCheckSaysSoAndWritesNothing) {
    TfrmUpdate window;
    ASSERT_TRUE(window.FormActivate());
    // An answer is queued because the tool shows a dialog here too, which only says that nothing
    // was found.
    services->dialogAnswers = {sys::kDialogFirst};
    window.agbVerbaende->click();
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_EQ(services->dialogs[0].caption,
              "Klarion 4.0 Datenbank-Update  |  Keine defekten Verbandseinträge");
    EXPECT_EQ(logFile().last(), "    ...fertig! (0 Einträge gefunden.)");
}

TEST_F(UpdateTool, ASecondStartEndsAtOnceWithoutAWindow) {
    // A name made for this test keeps the guards from meeting those of another running program.
    const QString name = QUuid::createUuid().toString(QUuid::Id128);
    core::InstanceGuard first(name);
    // The first guard holds the name, so the second cannot claim it and StartProgram has to return
    // without building a window.
    ASSERT_TRUE(first.Claim());
    core::InstanceGuard second(name);
    // Compared as a difference, since other tests may have left top-level widgets behind.
    const auto windowsBefore = QApplication::topLevelWidgets().size();
    EXPECT_EQ(dbupdate::StartProgram(second), nullptr);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windowsBefore);
    EXPECT_TRUE(services->dialogs.empty());
}

// Needs no fixture: it looks at the files in the build's data folder, not at a program folder or a
// database.
TEST(UpdateScripts, AreDeliveredReadOnlyForOtherUsers) {
    for (const char* file :
         {"update/defanltypen.txt", "insert/defgemeinden.txt", "insert/defverbaende.txt"}) {
        const QFileInfo info(QString(K4_BUILD_DATEN_DIR "/scripts/") + file);
        ASSERT_TRUE(info.exists()) << file;
        EXPECT_TRUE(info.permission(QFile::ReadOther)) << file;
        EXPECT_FALSE(info.permission(QFile::WriteOther) || info.permission(QFile::WriteGroup)) << file;
    }
}

TEST_F(UpdateTool, TheWindowStaysWhileARunUsesTheConnection) {
    // One outstanding step is enough to have a run during which the window can be asked to close.
    setVersion("Klarion4 1.18");
    TfrmUpdate window;
    ASSERT_TRUE(window.FormActivate());
    // Stays empty if the timer never fires, so a run that handles no events is told apart from one
    // that refuses to close.
    std::optional<bool> closedDuringRun;
    // The run lets pending events through after every log line.
    QTimer::singleShot(0, &window, [&] { closedDuringRun = window.close(); });
    // The click returns only when the run is over, so the timer can fire only from within the run.
    window.agbFortfahren->click();
    ASSERT_TRUE(closedDuringRun.has_value());
    EXPECT_FALSE(*closedDuringRun);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ini("DatabaseVersion"), "Klarion4 1.19");
}

TEST_F(UpdateTool, ADatabaseThatCannotBeReadAtTheStartOfARunGivesTheButtonsBack) {
    // The database can be read at the start, so the window opens normally and the failure falls
    // into the run alone.
    setVersion("Klarion4 1.18");
    TfrmUpdate window;
    ASSERT_TRUE(window.FormActivate());
    {
        // The short connections of the version read find no database.
        const test::ScopedEnvironment elsewhere(
            "KLARION4_DATABASE", QDir(database.programFolder()).filePath("fehlt.fdb").toLocal8Bit());
        services->messageBoxAnswers = {kOk};
        window.agbFortfahren->click();
        ASSERT_EQ(services->messageBoxes.size(), 1u);
        EXPECT_TRUE(
            services->messageBoxes[0].text.startsWith("Die Version der Datenbank konnte nicht gelesen"));
        // The run ends before its first step: the buttons are back to their state before the click
        // and the busy cursor is gone.
        EXPECT_EQ(buttons(window), kUpdateNeeded);
        EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
    }
    EXPECT_EQ(ini("DatabaseVersion"), "Klarion4 1.18");
    // The environment is restored at the end of the block, so the same window can now carry out
    // the update.
    window.agbFortfahren->click();
    EXPECT_EQ(ini("DatabaseVersion"), "Klarion4 1.19");
}

TEST_F(UpdateTool, ALogFileThatCannotBeWrittenIsSaidOnceAndTheRunGoesOn) {
    // A folder of that name cannot be opened as a file, which makes every attempt to write the log
    // fail.
    ASSERT_TRUE(QDir().mkpath(sys::programPath("daten/UpdateOut.txt"))); // a folder in its place
    setVersion("Klarion4 1.18");
    TfrmUpdate window;
    ASSERT_TRUE(window.FormActivate());
    window.agbFortfahren->click();
    EXPECT_EQ(ini("DatabaseVersion"), "Klarion4 1.19");
    const QStringList shown = memo(window);
    // Many lines are logged in a run, but the failure is named with the first one only. The memo
    // is checked because there is no log file to read.
    EXPECT_EQ(shown.filter("Protokolldatei").size(), 1);
    EXPECT_TRUE(shown.contains("Der Updatevorgang ist fehlerfrei abgeschlossen."));
}

TEST_F(UpdateTool, TheStartProbesTheServerThenShowsTheWindowWithItsChecks) {
    // The guard is handed over unclaimed; that it is held afterwards shows that StartProgram
    // claims it.
    core::InstanceGuard guard(QUuid::createUuid().toString(QUuid::Id128));
    const std::unique_ptr<TfrmUpdate> window = dbupdate::StartProgram(guard);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(guard.isHeld());
    EXPECT_TRUE(window->isVisible());
    // The start checks have already run when the window is returned, without a call of
    // FormActivate by the test.
    EXPECT_EQ(memo(*window).first(), "  Version \"Klarion4 1.19\" vom 14.07.2010 gefunden.");
    EXPECT_EQ(buttons(*window), kCurrentOrDone);
}
