/*
 * Drives the plant window as a user would, with clicks, typed text, list picks and closing, and
 * checks the outcome in the widgets, in the rows read back over the admin connection and in the
 * dialogs the scripted services record. A plant is loaded on opening or on a change of plant and
 * written by the save button, the main window's save command, a change of plant or closing. Rows a
 * test changes by SQL must therefore be in place before the window loads that plant. Answers go
 * into the scripted services before the action that raises the dialog. The tests share the window
 * pointer and the main window's request for a plant, which ReBuildForm follows.
 */
#include "PlantFixture.h"
#include "PlantWindowFixture.h"

#include "plants/uFormAnlagen.h"

#include "core/uConfig.h"
#include "core/uMain.h"
#include "core/uMisc.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/sys/ProgramFolder.h"
#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpinEdit.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace k4::core;

using namespace k4;
using namespace k4::plants;

namespace {

// The address expected in a customer's lock row while this window holds the lock. The test with a
// foreign lock stores a different one, so the two cases stay distinguishable.
const QString kOwnAddress = "192.0.2.10";

// The helpers go through the window pointer or the recorded dialogs at the moment they are called.
// Those that use the window need it to be set first, by open() or by hand when the program opened
// it itself.
class PlantWindowTest : public PlantWindowFixture {
protected:
    // Gives null when the control is not a line edit. Callers that use the result directly must
    // name a line edit; the test of field kinds first tries the cast to a spin edit and comes here
    // for the rest.
    QLineEdit* edit(const QString& name) { return qobject_cast<QLineEdit*>(window->control(name)); }
    // The user picks an entry of a list.
    static void pick(QComboBox* list, int index) {
        list->setCurrentIndex(index);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is raised by hand. Without it, handlers tied to the user's choice would not run.
        Q_EMIT list->activated(index);
    }
    // Text that is no number gives 0, so a window without a plant id does not look like a stored
    // plant.
    int shownPlant() const { return window->aedAnlagenID->text().toInt(); }
    // Binds the plant id as the single parameter, so the statement needs exactly one placeholder;
    // a part number such as VKNummer is written into the text. The read uses the admin connection
    // and so sees what the window has committed.
    QString stored(const QString& sql, int anlId) { return valueOf(*admin, sql, {anlId}); }
    // Comparing or printing the captions instead of a bare count lets a failing test say which
    // dialog came up unexpectedly.
    QStringList dialogTitles() const {
        QStringList titles;
        for (const sys::DialogRequest& request : services->dialogs)
            titles << request.caption;
        return titles;
    }
};

// Filling the columns before the first dump gives each a value to lose: one that is loaded but not
// written, or written in another form, then shows as a difference between the dumps.
TEST_F(PlantWindowTest, LoadSaveLoadThroughTheWindowKeepsEveryColumn) {
    const int anlId = firstPlant(*admin);
    fillEveryColumn(*admin, anlId);
    const QMap<QString, QString> before = dumpPlant(*admin, anlId);

    open();
    ASSERT_EQ(shownPlant(), anlId);
    EXPECT_FALSE(window->AnlagenReadOnly);
    // The entry names the yearly number and the interval it leads to: 12 months / 0,5 = 24 months.
    EXPECT_EQ(window->cmbWartungshaeufigkeit->currentText(), "0,5 (alle 24 Monate)");
    EXPECT_EQ(qobject_cast<ui::SpinEdit*>(window->control("asePS2Pumpensumpfvolumen"))->valueText(), "2,85");
    // Each stage, treatment and the discharge show the kind page of their stored kind.
    auto kindPage = [&](const char* name) {
        return window->findChild<ui::PageControl*>(name)->currentIndex();
    };
    EXPECT_EQ(kindPage("apcBio1Kenndaten"), 3);
    EXPECT_EQ(kindPage("apcBio4Kenndaten"), 12);
    EXPECT_EQ(kindPage("apcWB1Kenndaten"), 4);
    EXPECT_EQ(kindPage("apcWB3Kenndaten"), 2);
    EXPECT_EQ(kindPage("apcEinleitung"), 4);
    // isHidden() asks whether the box itself was hidden. isVisible() would also be false merely
    // because the page holding it is not the current one.
    EXPECT_TRUE(window->chkBio1ASG->isHidden());
    // A successful save by this button is silent, unlike the main window's save command, which
    // confirms with a dialog. An empty dialog list thus also rules out a failure message.
    window->agbSpeichern->click();
    EXPECT_TRUE(services->dialogs.empty()) << dialogTitles().join(", ").toStdString();

    QMap<QString, QString> after = dumpPlant(*admin, anlId);
    // The lock row is the customer's, not the plant's: nothing of the plant tables changes.
    EXPECT_SAME_ROWS(before, after);
    // The second round starts from values the window wrote itself, so a conversion that drifts a
    // little with each load and save would show here.
    window->agbEinlesen->click();
    window->agbSpeichern->click();
    EXPECT_SAME_ROWS(before, dumpPlant(*admin, anlId));
}

// Stepping away from a plant saves it, so the edit needs no click on the save button. The test
// then comes back to the first plant to see the text loaded again from the database.
TEST_F(PlantWindowTest, StepsThroughThePlantsAndKeepsAnEditOfTheGeneralPages) {
    TfrmAnlagen& form = open();
    const int count = form.cmbAuswahl->count();
    // The pick further down uses index 3, and the steps need a first, a next and a last entry that
    // differ from each other.
    ASSERT_GE(count, 6);
    EXPECT_EQ(form.cmbAuswahl->currentIndex(), 0);
    EXPECT_FALSE(form.agbFirstAnlage->isEnabled());
    EXPECT_FALSE(form.agbPreviousAnlage->isEnabled());
    EXPECT_TRUE(form.agbNextAnlage->isEnabled());

    const int first = shownPlant();
    edit("edtOrt")->setText(QString::fromUtf8("Neustadt an der Weinstraße"));
    form.agbNextAnlage->click();
    EXPECT_EQ(form.cmbAuswahl->currentIndex(), 1);
    EXPECT_NE(shownPlant(), first);
    EXPECT_EQ(stored("SELECT \"Ort\" FROM \"tblanl\" WHERE \"AnlID\" = ?", first),
              QString::fromUtf8("Neustadt an der Weinstraße"));
    // The chooser shows the new text at once.
    EXPECT_EQ(form.cmbAuswahl->entryText(0, 2), QString::fromUtf8("Neustadt an der Weinstraße"));

    form.agbLastAnlage->click();
    EXPECT_EQ(form.cmbAuswahl->currentIndex(), count - 1);
    EXPECT_FALSE(form.agbNextAnlage->isEnabled());
    EXPECT_FALSE(form.agbLastAnlage->isEnabled());
    form.agbNextAnlage->click(); // disabled: nothing happens
    form.agbFirstAnlage->click();
    EXPECT_EQ(shownPlant(), first);
    EXPECT_EQ(edit("edtOrt")->text(), QString::fromUtf8("Neustadt an der Weinstraße"));

    // Picking a plant in the chooser selects it by its id after the refill.
    const QString target = form.cmbAuswahl->entryText(3, 5);
    // The id was taken from column 5 of the chooser before the pick. Leaving the plant saves it
    // and refills the list, so only the id, not the row number, tells whether the right plant is
    // shown.
    pick(form.cmbAuswahl, 3);
    EXPECT_EQ(QString::number(shownPlant()), target);
    EXPECT_EQ(form.cmbAuswahl->currentId(), target);
    EXPECT_TRUE(services->dialogs.empty());
}

TEST_F(PlantWindowTest, TheListsFollowTheFederalState) {
    TfrmAnlagen& form = open();
    // selectId() serves only to find the row that belongs to the id. The list is then put back, so
    // that pick() starts from the old state as a user's choice does. A failed ASSERT leaves just
    // this lambda, not the whole test.
    auto selectState = [&](const QString& id) {
        const int before = form.ccbBundesland->currentIndex();
        ASSERT_TRUE(form.ccbBundesland->selectId(id));
        const int index = form.ccbBundesland->currentIndex();
        form.ccbBundesland->setCurrentIndex(before);
        pick(form.ccbBundesland, index);
    };
    auto authorities = [&](const QString& state) {
        return valueOf(*admin, "SELECT COUNT(*) FROM \"tbldef_uwb\" WHERE \"DefBundeslaenderID\" = ?",
                       {state.toInt()})
            .toInt();
    };
    selectState("13");
    EXPECT_EQ(form.LastBundeslandID, 13);
    EXPECT_EQ(form.ccbUWB->count(), authorities("13"));
    EXPECT_EQ(form.ccbUWB->currentIndex(), 0);
    ASSERT_EQ(form.cmbWartungshaeufigkeit->count(), 6);
    // Takes the last of six entries, index 5. The next state offers five, indexes 0 to 4, so the
    // choice has no counterpart there and the list has to fall back to the first entry.
    form.cmbWartungshaeufigkeit->setCurrentIndex(5);

    selectState("10");
    EXPECT_EQ(form.LastBundeslandID, 10);
    EXPECT_EQ(form.ccbUWB->count(), authorities("10"));
    EXPECT_EQ(form.cmbWartungshaeufigkeit->count(), 5);
    EXPECT_EQ(form.cmbWartungshaeufigkeit->currentIndex(), 0);
    EXPECT_TRUE(form.control("dtpErlDatumGenehmigung")->isEnabled());

    selectState("9");
    EXPECT_FALSE(form.control("dtpErlDatumGenehmigung")->isEnabled());

    // Saving stores the chosen state and authority.
    const QString authority = form.ccbUWB->currentId();
    // The authority is read before the save and compared with the row afterwards, so the test does
    // not depend on which authority stands first for this state.
    form.agbSpeichern->click();
    EXPECT_EQ(
        stored("SELECT \"DefBundeslaenderID\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", shownPlant()),
        "9");
    EXPECT_EQ(stored("SELECT \"DefUWBID\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", shownPlant()),
              authority);
}

// An index of -1 means that the list has no entry for the stored id. Leaving a plant saves it, so
// a save that wrote only what the list shows would destroy the id although nobody touched the
// field.
TEST_F(PlantWindowTest, StoredIdsWithoutAnEntryAreKeptWhileBrowsing) {
    const int first = firstPlant(*admin);
    // An authority of another state and a frequency outside the list.
    run(*admin,
        "UPDATE \"tblanl_erlaubnis\" SET \"DefUWBID\" = (SELECT MAX(\"DefUWBID\") FROM \"tbldef_uwb\" WHERE "
        "\"DefBundeslaenderID\" <> \"tblanl_erlaubnis\".\"DefBundeslaenderID\"), \"Wartungshaeufigkeit\" = 5 "
        "WHERE \"AnlID\" = ?",
        {first});
    const QString authority =
        stored("SELECT \"DefUWBID\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", first);

    TfrmAnlagen& form = open();
    ASSERT_EQ(shownPlant(), first);
    EXPECT_EQ(form.ccbUWB->currentIndex(), -1);
    EXPECT_EQ(form.cmbWartungshaeufigkeit->currentIndex(), -1);
    form.agbNextAnlage->click();
    // The second plant's values are noted on its first showing. Next, previous, next leaves the
    // first plant twice and the second once; the comparison at the end also catches a kept id of
    // one plant being written to the other.
    const int second = shownPlant();
    const QString secondAuthority =
        stored("SELECT \"DefUWBID\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", second);
    const QString secondFrequency =
        stored("SELECT \"Wartungshaeufigkeit\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", second);
    form.agbPreviousAnlage->click();
    form.agbNextAnlage->click();

    EXPECT_EQ(stored("SELECT \"DefUWBID\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", first), authority);
    EXPECT_EQ(stored("SELECT \"Wartungshaeufigkeit\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", first),
              "5");
    EXPECT_EQ(stored("SELECT \"DefUWBID\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", second),
              secondAuthority);
    EXPECT_EQ(stored("SELECT \"Wartungshaeufigkeit\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", second),
              secondFrequency);
}

TEST_F(PlantWindowTest, APlantLockedByAnotherWorkstationOpensReadOnlyAndWritesNothing) {
    const int first = firstPlant(*admin);
    const int customer = stored("SELECT \"KundenID\" FROM \"tblanl\" WHERE \"AnlID\" = ?", first).toInt();
    // The lock sits in the customer's row, not in the plant's. It must be there before open(),
    // because the window decides on read-only while it loads the plant.
    run(*admin,
        "UPDATE \"tblkunden\" SET \"IPAdresse\" = '192.0.2.99', \"LockAn\" = 1 WHERE \"KundenID\" = ?",
        {customer});
    const QMap<QString, QString> before = dumpPlant(*admin, first);
    // Opening the window already raises the message, so its answer has to be queued beforehand.
    services->dialogAnswers = {1};

    TfrmAnlagen& form = open();
    ASSERT_EQ(shownPlant(), first);
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_TRUE(services->dialogs[0].caption.endsWith("Anlagendaten nicht editierbar"));
    EXPECT_TRUE(
        services->dialogs[0].text.startsWith("Die Anlagendaten werden zur Zeit von einem anderen Benutzer"));
    EXPECT_TRUE(form.AnlagenReadOnly);
    EXPECT_FALSE(form.agbSpeichern->isEnabled());
    EXPECT_TRUE(form.isReadOnly());
    EXPECT_EQ(form.widget()->palette().color(QPalette::Window), QColor(128, 0, 0));

    edit("edtStrasse")->setText("Geänderte Straße");
    edit("edtErlaubnisnummer")->clear(); // not even checked while read-only
    // True here means that the caller may go on, not that something was written. If a read-only
    // plant returned false, neither closing nor a change of plant would be possible.
    EXPECT_TRUE(form.SavePlant());
    EXPECT_TRUE(form.close());
    EXPECT_SAME_ROWS(before, dumpPlant(*admin, first));
    // The window must leave a lock it does not hold: on closing, the other workstation's address
    // and flag are still in the row.
    EXPECT_EQ(valueOf(*admin,
                      "SELECT \"IPAdresse\" || '/' || \"LockAn\" FROM \"tblkunden\" WHERE \"KundenID\" = ?",
                      {customer}),
              "192.0.2.99/1");
}

// The lock row is read as address and flag joined by a slash. A free row reads "-/0", one held by
// this window has its own address and 1.
TEST_F(PlantWindowTest, TheLockIsTakenOnLoadAndReleasedWhenThePlantChanges) {
    TfrmAnlagen& form = open();
    const int first = shownPlant();
    const int customer = stored("SELECT \"KundenID\" FROM \"tblanl\" WHERE \"AnlID\" = ?", first).toInt();
    auto lockRow = [&](int id) {
        return valueOf(*admin,
                       "SELECT \"IPAdresse\" || '/' || \"LockAn\" FROM \"tblkunden\" WHERE \"KundenID\" = ?",
                       {id});
    };
    EXPECT_EQ(lockRow(customer), kOwnAddress + "/1");
    // Step to a plant of another customer: the first lock row is free again.
    int index = 1;
    // Plants of the same customer share one lock row, so stepping between them could not show a
    // release. The loop looks for the first entry with another customer; the ASSERT after it stops
    // the test if there is none.
    while (index < form.cmbAuswahl->count() &&
           stored("SELECT \"KundenID\" FROM \"tblanl\" WHERE \"AnlID\" = ?",
                  form.cmbAuswahl->entryText(index, 5).toInt())
                   .toInt() == customer)
        ++index;
    ASSERT_LT(index, form.cmbAuswahl->count());
    pick(form.cmbAuswahl, index);
    EXPECT_EQ(lockRow(customer), "-/0");
    const int other = stored("SELECT \"KundenID\" FROM \"tblanl\" WHERE \"AnlID\" = ?", shownPlant()).toInt();
    EXPECT_EQ(lockRow(other), kOwnAddress + "/1");
    // Closing is the second way to give a lock back, besides the change of plant checked above.
    EXPECT_TRUE(form.close());
    EXPECT_EQ(lockRow(other), "-/0");
}

// The street belongs to tblanl, while the trigger refuses updates of tblanl_eigentuemer. An
// unchanged dump therefore shows that a failure in one table also leaves the others unwritten. The
// trigger fires although no owner field was edited, as the save updates that row too.
TEST_F(PlantWindowTest, AFailingStatementLeavesTheDatabaseUnchangedAndKeepsTheEdits) {
    const int first = firstPlant(*admin);
    run(*admin, "CREATE EXCEPTION \"PlantTestRefused\" 'refused by the test'");
    run(*admin, "CREATE TRIGGER \"tblanl_eigentuemer_refuse\" FOR \"tblanl_eigentuemer\" BEFORE UPDATE AS "
                "BEGIN EXCEPTION \"PlantTestRefused\"; END");
    const QMap<QString, QString> before = dumpPlant(*admin, first);
    // One answer for each attempt that fails: the save button, the step to the next plant and the
    // closing. The count of three dialogs is checked after the last one.
    services->dialogAnswers = {1, 1, 1};

    TfrmAnlagen& form = open();
    edit("edtStrasse")->setText("Neue Straße 1");
    form.agbSpeichern->click();
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_TRUE(services->dialogs[0].caption.endsWith("Anlage nicht gespeichert"));
    EXPECT_TRUE(services->dialogs[0].text.contains("nicht gespeichert"));
    EXPECT_SAME_ROWS(before, dumpPlant(*admin, first));
    EXPECT_EQ(edit("edtStrasse")->text(), "Neue Straße 1");

    // Neither a change of plant nor closing goes on past the failed save.
    form.agbNextAnlage->click();
    EXPECT_EQ(shownPlant(), first);
    EXPECT_FALSE(form.close());
    EXPECT_SAME_ROWS(before, dumpPlant(*admin, first));
    EXPECT_EQ(services->dialogs.size(), 3u);

    // With the trigger gone, closing saves again. The street typed before the first failure
    // reaches the row without being entered anew, which proves that the window kept it.
    run(*admin, "DROP TRIGGER \"tblanl_eigentuemer_refuse\"");
    EXPECT_TRUE(form.close());
    EXPECT_EQ(stored("SELECT \"Strasse\" FROM \"tblanl\" WHERE \"AnlID\" = ?", first), "Neue Straße 1");
}

TEST_F(PlantWindowTest, ThePermitNumberMustBeGivenAndNotBelongToAnotherPlant) {
    TfrmAnlagen& form = open();
    const int first = shownPlant();
    const QString own = edit("edtErlaubnisnummer")->text();
    const QString others = form.cmbAuswahl->entryText(1, 0);
    struct Case {
        QString typed;
        QString message; // empty: saved
    };
    // The cases run one after the other in the same window, so their order counts. The plant's own
    // number must pass the check for duplicates, and the last case leaves NEU-4711 stored, which
    // the end of the test relies on.
    const Case cases[] = {{"", "Bitte eine Erlaubnisnummer vergeben."},
                          {others, "Die eingegebene Erlaubnisnummer ist bereits vorhanden."},
                          {own, ""},
                          {"NEU-4711", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        services->dialogs.clear();
        services->dialogAnswers = {1};
        edit("edtErlaubnisnummer")->setText(c.typed);
        form.agbSpeichern->click();
        const QString storedNumber =
            stored("SELECT \"ErlaubnisNr\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", first);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(services->dialogs.empty());
            EXPECT_EQ(storedNumber, c.typed);
            // A save refills the chooser, whose column 0 holds the permit number; the plant must
            // stay selected by its id even when that number has just changed.
            EXPECT_EQ(form.cmbAuswahl->currentId().toInt(), first);
        } else {
            ASSERT_EQ(services->dialogs.size(), 1u);
            EXPECT_EQ(services->dialogs[0].text, c.message);
            EXPECT_NE(storedNumber, c.typed);
        }
    }
    // A refused check keeps the plant shown when another one is picked.
    services->dialogs.clear();
    services->dialogAnswers = {1};
    edit("edtErlaubnisnummer")->clear();
    // The user's choice has already moved the chooser when the check refuses, so the window has to
    // stay with the first plant. One dialog shows that the check ran once for the pick.
    pick(form.cmbAuswahl, 2);
    EXPECT_EQ(shownPlant(), first);
    EXPECT_EQ(services->dialogs.size(), 1u);
    EXPECT_EQ(stored("SELECT \"ErlaubnisNr\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", first),
              "NEU-4711");
}

// The first entry is shown both for NULL and for a stored first entry, so the display cannot tell
// them apart. The window must remember that the field was NULL and write that back as long as the
// user leaves the list alone.
TEST_F(PlantWindowTest, AStoredNullListIndexShowsTheFirstEntryAndStaysNullWhileBrowsing) {
    const int plant = firstPlant(*admin);
    const struct {
        const char* table;
        const char* column;
        const char* where;
        const char* control;
    } lists[] = {
        {"tblanl", "Wartungsvertrag", "", "cmbWartungsvertrag"},
        {"tblanl_erlaubnis", "ErlZusReinigungsklasse", "", "cmbErlZusReinigungsklasse"},
        {"tblanl_weitgb", "Verfahren", " AND \"WeitgbNummer\" = 1", "cmbWB1Verfahren"},
        {"tblanl_vk", "Art", " AND \"VKNummer\" = 1", "cmbVK1Art"},
        {"tblanl_vk", "Abfuhrzyklus", " AND \"VKNummer\" = 2", "cmbVK2FAbfuhrz"},
    };
    // Turns NULL into a visible word, so that it cannot be confused with an empty text or with the
    // index 0 that the list shows for it.
    auto storedValue = [&](const auto& list) {
        return stored(
            QStringLiteral("SELECT COALESCE(CAST(\"%1\" AS VARCHAR(10)), 'NULL') FROM \"%2\" "
                           "WHERE \"AnlID\" = ?%3")
                .arg(QLatin1String(list.column), QLatin1String(list.table), QLatin1String(list.where)),
            plant);
    };
    for (const auto& list : lists)
        run(*admin,
            QStringLiteral("UPDATE \"%1\" SET \"%2\" = NULL WHERE \"AnlID\" = ?%3")
                .arg(QLatin1String(list.table), QLatin1String(list.column), QLatin1String(list.where)),
            {plant});
    TfrmAnlagen& form = open(plant);
    for (const auto& list : lists) {
        SCOPED_TRACE(list.control);
        auto* box = window->findChild<QComboBox*>(QString::fromLatin1(list.control));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->currentIndex(), 0);
    }
    // Saving and stepping to another plant and back write the untouched lists back as stored.
    edit("edtStrasse")->setText("Am Klärwerk");
    form.agbSpeichern->click();
    form.cmbAuswahl->selectId(QString::number(plant));
    form.agbNextAnlage->click();
    EXPECT_NE(shownPlant(), plant);
    // Asks for the plant the way the main window does: the id goes into SelectedAnlID and
    // ReBuildForm() loads it. The order matters, because the request is read during the rebuild.
    main->SelectedAnlID = QString::number(plant);
    form.ReBuildForm();
    ASSERT_EQ(shownPlant(), plant);
    for (const auto& list : lists) {
        SCOPED_TRACE(list.control);
        EXPECT_EQ(window->findChild<QComboBox*>(QString::fromLatin1(list.control))->currentIndex(), 0);
        EXPECT_EQ(storedValue(list), "NULL");
    }
    EXPECT_EQ(stored("SELECT \"Strasse\" FROM \"tblanl\" WHERE \"AnlID\" = ?", plant), "Am Klärwerk");
    EXPECT_EQ(dialogTitles(), QStringList());
}

TEST_F(PlantWindowTest, APlantLackingAPartRowIsEditableAndItsSaveCreatesTheRow) {
    const struct {
        const char* part; // the rows the database lacks
        const char* where;
        const char* control; // a field of that part the user fills
        const char* column;
        const char* dateColumn; // a date of the part, stored as "no date"; empty: none
    } cases[] = {
        {"tblanl_eigentuemer", "", "edtEigFirma", "Firma", ""},
        {"tblanl_intern", "", "edtIntBezeichnung1", "IntBezeichnung1", ""},
        {"tblanl_bio", " AND \"BioNummer\" = 3", "edtBio3Hersteller", "Hersteller", "BioGueltigBis"},
    };
    TfrmAnlagen& form = open(firstPlant(*admin));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        // The loop variable is a reference, so its distance from the start of the array is the
        // case number; a copy would break this. Adding 1 gives the chooser rows 1, 2 and 3 and
        // leaves out row 0. Column 5 holds the plant id.
        const int plant = form.cmbAuswahl->entryText(static_cast<int>(&c - cases) + 1, 5).toInt();
        const QString where = QStringLiteral(" FROM \"%1\" WHERE \"AnlID\" = ?%2")
                                  .arg(QLatin1String(c.part), QLatin1String(c.where));
        // The condition starts with FROM, so the same text serves the DELETE here and the SELECTs
        // below. The row has to go before the rebuild, which then finds the part missing.
        run(*admin, QStringLiteral("DELETE") + where, {plant});
        services->dialogs.clear();
        main->SelectedAnlID = QString::number(plant);
        form.ReBuildForm();
        ASSERT_EQ(shownPlant(), plant);
        // A missing part row counts as an empty part, not as a failed load. A value that cannot be
        // read, by contrast, makes the plant read-only.
        EXPECT_FALSE(form.AnlagenReadOnly);
        EXPECT_EQ(edit(QString::fromLatin1(c.control))->text(), "");
        edit(QString::fromLatin1(c.control))->setText("Neu angelegt");
        form.agbSpeichern->click();
        EXPECT_EQ(dialogTitles(), QStringList());
        EXPECT_EQ(stored(QStringLiteral("SELECT \"%1\"").arg(QLatin1String(c.column)) + where, plant),
                  "Neu angelegt");
        if (*c.dateColumn) {
            EXPECT_EQ(stored(QStringLiteral("SELECT \"%1\"").arg(QLatin1String(c.dateColumn)) + where, plant),
                      "01.01.2000");
        }
    }
}

TEST_F(PlantWindowTest, FieldsCarryTheirHintsAndStandInTheirGroups) {
    open(firstPlant(*admin));
    const std::pair<const char*, const char*> hints[] = {
        {"chkIstAktiv", "Neue Wartungen können nur bei aktiven Anlagen angelegt werden"},
        {"edtErlaubnisnummer", "Sollte keine eigenständige Erlaubnis-Nr. vorliegen, so ist das Aktenzeichen "
                               "der UWB hier nochmals einzutragen"},
        {"dtpDatumNaechsteWartung", "Datum eingeben"},
    };
    for (const auto& [name, hint] : hints)
        EXPECT_EQ(window->control(QString::fromLatin1(name))->toolTip(), QString::fromUtf8(hint)) << name;

    // Looks at the direct parent only and gives an empty title when that is not a group box. A
    // control standing in a further container inside the group would therefore not match.
    auto groupOf = [this](const QString& name) {
        QWidget* control = window->findChild<QWidget*>(name);
        auto* group = control ? qobject_cast<QGroupBox*>(control->parentWidget()) : nullptr;
        return group ? group->title() : QString();
    };
    EXPECT_EQ(groupOf("dtpDatumNaechsteWartung"), "Datum der nächsten Wartung");
    EXPECT_EQ(groupOf("lblDatumNaechsteWartung"), "Datum der nächsten Wartung");
    auto* nextDate = window->findChild<QLabel*>("lblDatumNaechsteWartung");
    ASSERT_NE(nextDate, nullptr);
    EXPECT_EQ(nextDate->text(), "Nächstes Datum");
    // The chamber number fills the placeholder in the name: chkVK%1Haeuslich becomes
    // chkVK1Haeuslich and chkVK12Haeuslich. Six names with two chambers make twelve checks.
    for (const char* source : {"chkVK%1Haeuslich", "cmbVK%1Haeuslich", "chkVK%1Gewerblich",
                               "cmbVK%1Gewerblich", "aseVK%1Plaetze", "aseVK%1Mitarbeiter"})
        for (int chamber : {1, 12})
            EXPECT_EQ(groupOf(QString::fromLatin1(source).arg(chamber)), "Abwasserherkunft") << source;
    EXPECT_EQ(groupOf("aseVK1EW"), "");
}

TEST_F(PlantWindowTest, OpensThePlantTheMainWindowAsksForAndShowsAPartlyLoadablePlantReadOnly) {
    const int requested = plantByPermit(*admin, "MZG-2004-078");
    main->SelectedAnlID = QString::number(requested);
    TfrmAnlagen& form = open();
    EXPECT_TRUE(main->AnlagenOpen);
    EXPECT_EQ(shownPlant(), requested);
    // The request is used up when it has been followed and becomes a single blank. Left in place,
    // it would pull a later rebuild back to this plant.
    EXPECT_EQ(main->SelectedAnlID, " ");
    EXPECT_EQ(form.cmbAuswahl->currentId().toInt(), requested);
    EXPECT_EQ(form.LastBundeslandID, 10);

    // A plant whose date is no date stops loading: read-only with a message, nothing of it written.
    const int broken = plantByPermit(*admin, "LA-2007-233");
    run(*admin,
        "UPDATE \"tblanl_bio\" SET \"BioGueltigBis\" = 'bald' WHERE \"AnlID\" = ? AND \"BioNummer\" = 3",
        {broken});
    const QMap<QString, QString> before = dumpPlant(*admin, broken);
    services->dialogAnswers = {1};
    main->SelectedAnlID = QString::number(broken);
    form.ReBuildForm();
    EXPECT_EQ(shownPlant(), broken);
    EXPECT_TRUE(form.AnlagenReadOnly);
    ASSERT_EQ(services->dialogs.size(), 1u);
    // The message has to carry the offending text itself, so that the user can find the wrong
    // value.
    EXPECT_TRUE(services->dialogs[0].text.contains("bald"));
    // The loading flag must be cleared even when loading breaks off in the middle. The step to the
    // next plant then shows that read-only belongs to the broken plant and does not stick to the
    // window.
    EXPECT_FALSE(form.AnlagenLoading);
    form.agbNextAnlage->click();
    EXPECT_FALSE(form.AnlagenReadOnly);
    EXPECT_SAME_ROWS(before, dumpPlant(*admin, broken));

    EXPECT_TRUE(form.close());
    QApplication::processEvents();
    EXPECT_FALSE(main->AnlagenOpen);
}

} // namespace

TEST_F(PlantWindowTest, TheReportButtonShowsThePlantReportOfTheStoredPlant) {
    TfrmAnlagen& form = open();
    ASSERT_TRUE(form.agbReportAnlagen->isEnabled());
    bool previewShown = false;
    // The click below does not return while the modal preview is open. The timer is set first,
    // fires inside the preview's own event loop and closes it; set after the click, it would never
    // get its turn.
    QTimer::singleShot(0, [&] {
        if (QWidget* preview = QApplication::activeModalWidget()) {
            previewShown = true;
            preview->close();
        }
    });
    form.agbReportAnlagen->click();
    EXPECT_TRUE(previewShown);
    EXPECT_TRUE(services->dialogs.empty());
}

TEST_F(PlantWindowTest, ALogoThatCannotBeOpenedEndsThePlantReportAsEveryReport) {
    TfrmAnlagen& form = open();
    const QString images = k4::sys::programPath("daten/img");
    // Removing the link leaves the shared images alone. The real folder created in its place is
    // empty, so the path exists but holds no logo.
    QFile::remove(images); // the test folder's link to the shared images
    ASSERT_TRUE(QDir().mkpath(images));
    services->messageBoxAnswers.push_back(0x400);
    bool previewShown = false;
    // Fires repeatedly, not once, so that a preview opening at any moment would be noticed and
    // closed instead of blocking the test.
    QTimer preview;
    QObject::connect(&preview, &QTimer::timeout, [&previewShown] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            previewShown = true;
            modal->close();
        }
    });
    preview.start(10);
    form.agbReportAnlagen->click();
    EXPECT_FALSE(previewShown);
    ASSERT_EQ(services->messageBoxes.size(), 1u);
    EXPECT_TRUE(services->messageBoxes[0].text.startsWith("Die Logo-Datei"));
}

TEST_F(PlantWindowTest, ReadingAgainDropsEditsAndEnterClosesWithASaveAndThePosition) {
    TfrmAnlagen& form = open();
    const int first = shownPlant();
    const QString street = edit("edtStrasse")->text();
    edit("edtStrasse")->setText("Verworfen");
    // Reading again neither saves nor asks: the typed street is gone and the stored one is back.
    form.agbEinlesen->click();
    EXPECT_EQ(edit("edtStrasse")->text(), street);
    EXPECT_EQ(shownPlant(), first);
    EXPECT_FALSE(form.AnlagenReadOnly);

    edit("edtStrasse")->setText("Am Klärwerk 3");
    form.move(40, 30);
    QTest::keyClick(edit("edtStrasse"), Qt::Key_Return);
    QApplication::processEvents();
    // Closing may have deleted the window or merely hidden it; both count as closed. The pointer
    // becomes null on deletion, so it is tested before it is used.
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    EXPECT_EQ(stored("SELECT \"Strasse\" FROM \"tblanl\" WHERE \"AnlID\" = ?", first), "Am Klärwerk 3");
    // A fresh object has to load the position from storage, which proves that closing wrote it and
    // did not just keep it in memory.
    TConfiguration configuration;
    configuration.Load();
    EXPECT_EQ(configuration.AnlagenX, "40");
    EXPECT_EQ(configuration.AnlagenY, "30");
}

TEST_F(PlantWindowTest, CtrlAOpensTheWindowOnceAndTheMainSaveCommandWritesThePlant) {
    main->activateWindow();
    // A shortcut works only in the active window, so the key must wait until the main window
    // really has become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QTest::keyClick(main.get(), Qt::Key_A, Qt::ControlModifier);
    QApplication::processEvents();
    // The program opened this window itself, not open(). The pointer is set by hand because
    // shownPlant() and edit() below depend on it.
    window = dynamic_cast<TfrmAnlagen*>(main->FindChildWindow(ChildWindow::Anlagen));
    ASSERT_NE(window.data(), nullptr);
    EXPECT_TRUE(main->AnlagenOpen);
    EXPECT_EQ(window->windowTitle(), "Klarion 4.0  |  Anlagen");
    QTest::keyClick(main.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(main->mdiMain->subWindowList().size(), 1);

    const int first = shownPlant();
    edit("edtStrasse")->setText("Über das Menü gespeichert");
    services->dialogAnswers = {1};
    // The main window's save command works on the active child window, so the plant window is made
    // active first.
    main->mdiMain->setActiveSubWindow(window);
    main->menuItem("Speichern1")->trigger();
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_TRUE(services->dialogs[0].caption.endsWith("Daten gespeichert"));
    EXPECT_EQ(services->dialogs[0].text, "Anlagendaten gespeichert.");
    EXPECT_EQ(stored("SELECT \"Strasse\" FROM \"tblanl\" WHERE \"AnlID\" = ?", first),
              "Über das Menü gespeichert");
    EXPECT_EQ(window->cmbAuswahl->currentId().toInt(), first);
}

TEST_F(PlantWindowTest, TheNotesAndLinkHeadingsStandOnTheirPages) {
    TfrmAnlagen& form = open();
    const std::pair<const char*, const char*> notes[] = {
        {"atsIntern", "Die Daten auf dieser Seite werden nicht exportiert."},
        {"atsIntern", "Interner Dateilink 1"},
        {"atsIntern", "Interner Dateilink 5"},
        {"atsVKs", "Die Anmerkungen werden nicht exportiert."}};
    for (const auto& [page, text] : notes) {
        bool shown = false;
        // The headings are found by their text. findChildren() also descends into nested
        // containers, so a label may stand at any depth of its page.
        for (const QLabel* label : form.findChild<QWidget*>(page)->findChildren<QLabel*>())
            shown = shown || label->text() == QString::fromUtf8(text);
        EXPECT_TRUE(shown) << page << ": " << text;
    }
}

// An emptied number field is stored as NULL, an emptied text field as an empty text. Numbers are
// typed and shown with a decimal comma.
TEST_F(PlantWindowTest, FieldsWriteTheirValuesAsTheirKindSays) {
    TfrmAnlagen& form = open();
    const int first = shownPlant();
    auto spin = [&](const QString& name) { return qobject_cast<ui::SpinEdit*>(form.control(name)); };
    struct Case {
        QString control;
        QString typed;
        QString sql;
        QString stored; // "<NULL>" for NULL
    };
    const Case cases[] = {
        {"aseErlNGes", "12,5", "SELECT \"ErlNGes\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", "12,5"},
        {"aseErlBSB5", "", "SELECT \"ErlBSB5\" FROM \"tblanl_erlaubnis\" WHERE \"AnlID\" = ?", "<NULL>"},
        {"asePS3Schacht", "",
         "SELECT \"SchachtDN\" FROM \"tblanl_ps\" WHERE \"AnlID\" = ? AND \"PSNummer\" = 3", "<NULL>"},
        {"asePS2Schacht", "800",
         "SELECT \"SchachtDN\" FROM \"tblanl_ps\" WHERE \"AnlID\" = ? AND \"PSNummer\" = 2", "800"},
        {"edtPLZ", "", "SELECT \"PLZ\" FROM \"tblanl\" WHERE \"AnlID\" = ?", ""},
    };
    for (const Case& c : cases) {
        if (ui::SpinEdit* field = spin(c.control))
            field->setValueText(c.typed);
        else
            edit(c.control)->setText(c.typed);
    }
    form.agbSpeichern->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control.toStdString());
        // Reads the field itself instead of using stored(), because only isNull() separates NULL
        // from an empty text. The transaction merely reads and needs no commit.
        db::Transaction transaction(*admin);
        const db::Dataset data = db::select(transaction, c.sql, {first});
        const db::Field field = data.field(0, 0);
        const QString value = field.isNull() ? QStringLiteral("<NULL>") : field.asString();
        EXPECT_EQ(value, c.stored);
    }
    form.agbEinlesen->click();
    EXPECT_EQ(spin("aseErlNGes")->valueText(), "12,5");
    EXPECT_EQ(spin("asePS2Pumpensumpfvolumen")->decimals(), 2);
    EXPECT_EQ(spin("aseErlBSB5")->valueText(), "");
}

TEST_F(PlantWindowTest, StoredCoordinatesTheMaskCannotShowAreKeptWhileBrowsing) {
    const int first = firstPlant(*admin);
    // Longer than the seven digit positions, with characters the mask refuses,
    // and degrees in another notation.
    run(*admin,
        "UPDATE \"tblanl\" SET \"Rechtswert\" = '35123456789', \"Hochwert\" = '5.712.345', "
        "\"Breitengrad\" = '48 49 12.5' WHERE \"AnlID\" = ?",
        {first});
    // Joins three columns for a single comparison. In SQL one NULL would make the whole result
    // NULL; the update above gives all three a value.
    const QString sql =
        "SELECT \"Rechtswert\" || '|' || \"Hochwert\" || '|' || \"Breitengrad\" FROM \"tblanl\" "
        "WHERE \"AnlID\" = ?";
    run(*admin,
        "UPDATE \"tblanl_vk\" SET \"Rechtswert\" = '35123456789' WHERE \"AnlID\" = ? AND \"VKNummer\" = 1",
        {first});
    const QString chamberSql =
        "SELECT \"Rechtswert\" FROM \"tblanl_vk\" WHERE \"AnlID\" = ? AND \"VKNummer\" = 1";
    const QString before = stored(sql, first);

    TfrmAnlagen& form = open();
    ASSERT_EQ(shownPlant(), first);
    form.agbNextAnlage->click(); // saves the first plant
    form.agbPreviousAnlage->click();
    EXPECT_EQ(stored(sql, first), before);
    EXPECT_EQ(stored(chamberSql, first), "35123456789");

    // A field the user types into writes what it shows.
    auto* easting = qobject_cast<ui::MaskEdit*>(form.control("meeRechtswert"));
    ASSERT_NE(easting, nullptr);
    // The field can take the focus only on the page that is shown. selectAll() makes the typed
    // digits replace the old content, and 3600001 fills the seven positions exactly.
    form.apcAnlagen->setCurrentIndex(0);
    easting->setFocus();
    easting->selectAll();
    QTest::keyClicks(easting, "3600001");
    form.agbSpeichern->click();
    EXPECT_EQ(stored("SELECT \"Rechtswert\" FROM \"tblanl\" WHERE \"AnlID\" = ?", first), "3600001");
    // What is kept is decided field by field: typing into one coordinate must not make the save
    // rewrite its neighbour from the mask.
    EXPECT_EQ(stored("SELECT \"Hochwert\" FROM \"tblanl\" WHERE \"AnlID\" = ?", first), "5.712.345");
}

TEST_F(PlantWindowTest, ARecomputedPumpRunTimeReplacesTheStoredOne) {
    const int first = firstPlant(*admin);
    run(*admin, "UPDATE \"tblanl_ps\" SET \"Pumpenlaufzeit\" = 99.5 WHERE \"AnlID\" = ? AND \"PSNummer\" = 2",
        {first});
    TfrmAnlagen& form = open();
    auto spin = [&](const QString& name) { return qobject_cast<ui::SpinEdit*>(form.control(name)); };
    // The stored 99,5 is no result of the plant's own figures, so seeing it shows that loading
    // keeps the stored run time and does not compute it anew.
    ASSERT_EQ(spin("edtPS2Pumpenlaufzeit")->valueText(), "99,5");

    spin("asePS2Pumpensumpfvolumen")->setValueText("2");
    spin("asePS2Pumpenleistung")->setValueText("8");
    // The new inputs give 2 / 8 * 60 = 15. The save must write this and not the 99,5 remembered
    // from loading.
    ASSERT_EQ(spin("edtPS2Pumpenlaufzeit")->text(), "15");
    form.agbSpeichern->click();
    EXPECT_EQ(stored("SELECT \"Pumpenlaufzeit\" FROM \"tblanl_ps\" WHERE \"AnlID\" = ? AND \"PSNummer\" = 2",
                     first),
              "15");
}

TEST_F(PlantWindowTest, TheRemarksOfAFurtherTreatmentAreWritten) {
    TfrmAnlagen& form = open();
    const int first = shownPlant();
    auto* remarks = form.findChild<ui::NotesMemo*>("memWB2Anmerkungen");
    ASSERT_NE(remarks, nullptr);
    // The text has two lines, so the test also shows that the line break comes back unchanged from
    // the database. The 2 in the control's name corresponds to WeitgbNummer 2.
    remarks->setText("Filter gereinigt\nnächste Prüfung im Mai");
    form.agbSpeichern->click();
    EXPECT_EQ(
        stored("SELECT \"Anmerkungen\" FROM \"tblanl_weitgb\" WHERE \"AnlID\" = ? AND \"WeitgbNummer\" = 2",
               first),
        "Filter gereinigt\nnächste Prüfung im Mai");
    form.agbEinlesen->click();
    EXPECT_EQ(remarks->text(), "Filter gereinigt\nnächste Prüfung im Mai");
}
