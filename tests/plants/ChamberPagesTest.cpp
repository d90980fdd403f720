/*
 * Drives the plant window through its widgets against a test database and checks what the chamber
 * pages load, show, save and refuse. A typical test prepares rows through the admin connection,
 * opens the window on a plant, edits widgets by object name, presses save or reload, and then
 * compares both the widgets and the stored rows. Message boxes, file choices and shell launches go
 * through the scripted services, so answers are queued before the action that asks for them and
 * the requests are inspected afterwards. Modal removal dialogs need their driver armed before the
 * click that opens them.
 */
#include "PlantFixture.h"
#include "PlantWindowFixture.h"

#include "plants/RemovalGrid.h"
#include "plants/uFormAnlagen.h"
#include "plants/uFormFKSDialog.h"

#include "core/uMain.h"
#include "core/uMisc.h"

#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpinEdit.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace k4::core;

using namespace k4;
using namespace k4::plants;

namespace {

// Adds lookups for numbered chamber widgets and for stored values to the window fixture. The
// widget helpers search below the window, so they work only after a test has called open(); the
// database helpers can be used before that.
class ChamberPagesTest : public PlantWindowFixture {
protected:
    // The expectation is not fatal: a wrong name is reported, but null is still returned and the
    // caller's next dereference would crash. The printed name then tells which widget was meant.
    template <typename T> T* find(const QString& name) const {
        T* widget = window->findChild<T*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    ui::SpinEdit* spin(const QString& name) const { return find<ui::SpinEdit>(name); }
    // Values are compared as text, so numbers are expected with a decimal comma, as in "3,75", and
    // NULL reads as an empty string.
    QString stored(const QString& sql, const db::Params& params) { return valueOf(*admin, sql, params); }
    // The column name is pasted into the statement because an identifier cannot be a bound
    // parameter; the plant and chamber number are bound. Pass only literal column names.
    QString chamberValue(int anlId, int number, const char* column) {
        return stored(
            QStringLiteral("SELECT \"%1\" FROM \"tblanl_vk\" WHERE \"AnlID\" = ? AND \"VKNummer\" = ?")
                .arg(QLatin1String(column)),
            {anlId, number});
    }
    // Picks the plant with the most maintenance rows, so tests on maintenance data have something
    // to update. With no rows at all the text is empty and toInt() gives 0.
    int plantWithMaintenances() {
        return stored(QStringLiteral("SELECT FIRST 1 \"AnlID\" FROM \"tblwrt\" GROUP BY \"AnlID\" "
                                     "ORDER BY COUNT(*) DESC"),
                      {})
            .toInt();
    }
    // Without an ORDER BY the database decides which matching plant comes back, so tests must not
    // rely on a particular one. No match gives 0, which callers check before they open the window.
    int plantWithRemovalsInChamber1() {
        return stored("SELECT FIRST 1 v.\"AnlID\" FROM \"tblanl_vk_faekal\" f JOIN \"tblanl_vk\" v ON "
                      "v.\"AnlVKID\" = f.\"AnlVKID\" AND v.\"VKNummer\" = 1",
                      {})
            .toInt();
    }
    RemovalGrid* grid(int number) const {
        return find<RemovalGrid>(QStringLiteral("asgVK%1Faekal").arg(number));
    }
    // Removal rows carry only the key of their chamber row, so the plant and chamber number have
    // to be reached through the join.
    int removalsOf(int anlId, int number) {
        return stored(QStringLiteral(
                          "SELECT COUNT(*) FROM \"tblanl_vk_faekal\" f JOIN \"tblanl_vk\" v ON "
                          "v.\"AnlVKID\" = f.\"AnlVKID\" WHERE v.\"AnlID\" = ? AND v.\"VKNummer\" = ?"),
                      {anlId, number})
            .toInt();
    }
    // Runs `drive` on the modal dialog as soon as it is shown.
    static void whenDialogShows(std::function<void(TfrmFKSDialog&)> drive) {
        // Call this before the click that opens the dialog. The click does not return while the
        // dialog is modal, and the zero timer fires from the event loop running at that time. The
        // function object is copied into the timer, but anything it captured by reference must
        // live until then.
        QTimer::singleShot(0, [drive] {
            auto* dialog = qobject_cast<TfrmFKSDialog*>(QApplication::activeModalWidget());
            // A fatal assertion only leaves this lambda, not the test, so a dialog that never
            // appeared is reported here and the test goes on.
            ASSERT_NE(dialog, nullptr);
            drive(*dialog);
        });
    }
    QStringList captions() const {
        QStringList titles;
        // Keeps the part after the last "|  " of each caption, so tests need not repeat what
        // precedes it. A caption without that separator is kept whole. The list covers every
        // request since the dialogs were last cleared.
        for (const sys::DialogRequest& request : services->dialogs)
            titles << request.caption.section(QStringLiteral("|  "), -1);
        return titles;
    }
};

TEST_F(ChamberPagesTest, ChamberFieldsAreSavedWithTheirVolumesAndReloaded) {
    const int plant = firstPlant(*admin);
    TfrmAnlagen& form = open(plant);
    find<QLineEdit>("edtVK4Bezeichnung")->setText("Grube");
    spin("aseVK4Kammer1")->setValueText("1,5");
    // An empty compartment counts as zero in the sum: 1,5 + 0 + 2 + 0,25 gives the 3,750 expected
    // below. It must also be stored as NULL rather than as 0.
    spin("aseVK4Kammer2")->setValueText("");
    spin("aseVK4Kammer3")->setValueText("2");
    spin("aseVK4Kammer4")->setValueText("0,25");
    EXPECT_EQ(find<QLineEdit>("edtVK4Gesamtgroesse")->text(), "3,750");
    find<QLineEdit>("edtVK4Strasse")->setText("Am Teich");
    find<ui::NotesMemo>("memVK4Anmerkungen")->setText("Deckel klemmt");
    find<QCheckBox>("chkVK4Gewerblich")->setChecked(true);
    spin("aseVK4Plaetze")->setValueText("40");
    find<QComboBox>("cmbVK4FAbfuhrz")->setCurrentIndex(2);
    // Gives the other eleven chambers a known volume of 1 each, so the plant total does not depend
    // on the test data: 11 + 3,75 = 14,75.
    for (int n = 1; n <= 12; ++n)
        if (n != 4)
            for (int k = 1; k <= 4; ++k)
                spin(QStringLiteral("aseVK%1Kammer%2").arg(n).arg(k))->setValueText(k == 1 ? "1" : "");
    EXPECT_EQ(find<QLineEdit>("edtGesamtgroesseVK")->text(), "14,75");

    form.agbSpeichern->click();
    EXPECT_EQ(chamberValue(plant, 4, "Bezeichnung"), "Grube");
    EXPECT_EQ(chamberValue(plant, 4, "Groesse_VK1"), "1,5");
    EXPECT_EQ(chamberValue(plant, 4, "Groesse_VK2"), ""); // NULL
    EXPECT_EQ(chamberValue(plant, 4, "Groesse_VK"), "3,75");
    EXPECT_EQ(chamberValue(plant, 4, "Strasse"), "Am Teich");
    EXPECT_EQ(chamberValue(plant, 4, "Anmerkungen"), "Deckel klemmt");
    EXPECT_EQ(chamberValue(plant, 4, "Plaetze"), "40");
    EXPECT_EQ(chamberValue(plant, 4, "Abfuhrzyklus"), "2");
    // The total is stored as a number, decimals included.
    EXPECT_EQ(stored("SELECT \"GesamtgroesseVK\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {plant}), "14,75");

    // Reloading replaces what was typed with what the database holds, so the checks below cover
    // the load path and not just leftovers in the widgets.
    form.agbEinlesen->click();
    auto* tabs = find<ui::PageControl>("apcVKs");
    // Tab indexes start at 0 and chamber numbers at 1, so index 3 is chamber 4. A stored name is
    // appended in brackets and quotes; a chamber without one shows just its number.
    EXPECT_EQ(tabs->tabText(3), " 4. VK [\"Grube\"]");
    EXPECT_EQ(tabs->tabText(4), " 5. VK ");
    // Typed as 1,5 and stored as a number, the volume comes back with three decimals.
    EXPECT_EQ(spin("aseVK4Kammer1")->valueText(), "1,500");
    EXPECT_EQ(spin("aseVK4Kammer2")->valueText(), "");
    EXPECT_EQ(find<QLineEdit>("edtVK4Gesamtgroesse")->text(), "3,750");
    // The number of places is editable because the commercial box was ticked before the save and
    // has been loaded again.
    EXPECT_TRUE(spin("aseVK4Plaetze")->isEnabled());
    // Chamber 5 keeps whatever the test data holds, so this only rules out an enabled field beside
    // an unticked box.
    EXPECT_FALSE(spin("aseVK5Plaetze")->isEnabled() && !find<QCheckBox>("chkVK5Gewerblich")->isChecked());
    EXPECT_EQ(find<QComboBox>("cmbVK4FAbfuhrz")->currentIndex(), 2);
}

TEST_F(ChamberPagesTest, StoredValuesOutsideTheListsAndAMissingChamberRowAreKeptAsStored) {
    const int plant = firstPlant(*admin);
    // Art 9 and municipality 999999 have no entry in their lists, and both usage flags are off.
    // This sets up values that the widgets cannot display.
    run(*admin,
        "UPDATE \"tblanl_vk\" SET \"Art\" = 9, \"DefGemeindenID\" = 999999, \"KundeIdentisch\" = 1, "
        "\"Haeuslich\" = 0, \"Gewerblich\" = 0 WHERE \"AnlID\" = ? AND \"VKNummer\" = 2",
        {plant});
    // Leaves the plant with eleven chamber rows, so page 12 has no record behind it.
    run(*admin, "DELETE FROM \"tblanl_vk\" WHERE \"AnlID\" = ? AND \"VKNummer\" = 12", {plant});
    TfrmAnlagen& form = open(plant);
    EXPECT_EQ(find<QComboBox>("cmbVK2Art")->currentIndex(), -1);
    EXPECT_EQ(find<ui::ColumnComboBox>("ccbVK2Gemeinde")->currentId(), "");
    EXPECT_TRUE(find<ui::ColumnComboBox>("ccbVK2Kunde")->isHidden());
    // Reads as an implication: if the customer list of chamber 3 is hidden, its identical-customer
    // box must be ticked. It holds for either stored value.
    EXPECT_FALSE(find<ui::ColumnComboBox>("ccbVK3Kunde")->isHidden() &&
                 !find<QCheckBox>("chkVK3KundeIdentisch")->isChecked());
    // With the identical-customer flag set, the operator shown for the chamber is the customer of
    // the plant itself.
    EXPECT_EQ(find<QLineEdit>("aedVK2WrtAnlVkBetreiberID")->text(), form.aedKundenID->text());
    EXPECT_FALSE(find<QComboBox>("cmbVK2Haeuslich")->isEnabled());
    EXPECT_FALSE(spin("aseVK2Mitarbeiter")->isEnabled());
    EXPECT_EQ(find<QLineEdit>("aedAnlagenVK12ID")->text(), "");

    form.agbSpeichern->click();
    EXPECT_TRUE(form.isVisible());
    // The two unlisted values are saved differently. Art is written as the list index, which is -1
    // without a selection, while the municipality key goes back as the stored 999999.
    EXPECT_EQ(chamberValue(plant, 2, "Art"), "-1");
    EXPECT_EQ(chamberValue(plant, 2, "DefGemeindenID"), "999999");
    // Still eleven rows: saving does not create a record for the chamber that had none.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM \"tblanl_vk\" WHERE \"AnlID\" = ?", {plant}), "11");
}

TEST_F(ChamberPagesTest, TheActiveFlagReachesEveryMaintenanceOfThePlantAndWarnsOnce) {
    const int plant = plantWithMaintenances();
    // The number of maintenance rows for chamber 3 is taken first; finding the same number with
    // the new flag after a save proves that each of them was updated.
    const QString rows =
        stored("SELECT COUNT(*) FROM \"tblwrt_vk\" WHERE \"AnlID\" = ? AND \"VKNummer\" = 3", {plant});
    ASSERT_GT(rows.toInt(), 0);
    // The box has to start ticked, because setChecked() signals only a real change. With a stored
    // 0 the first pass, which switches it off, would raise no warning.
    run(*admin, "UPDATE \"tblanl_vk\" SET \"IstAktiv\" = 1 WHERE \"AnlID\" = ? AND \"VKNummer\" = 3",
        {plant});
    TfrmAnlagen& form = open(plant);
    EXPECT_TRUE(services->dialogs.empty()); // loading sets the boxes silently
    auto* active = find<QCheckBox>("chkVK3IstAktiv");
    const QString warning = "Vorklärungen aktivieren/deaktivieren";
    // Off comes first and on second, so each pass flips the state left by the one before and must
    // warn exactly once.
    for (const bool on : {false, true}) {
        services->dialogs.clear();
        services->dialogAnswers = {1};
        active->setChecked(on);
        EXPECT_EQ(captions(), QStringList({warning}));
        form.agbSpeichern->click();
        EXPECT_EQ(stored("SELECT COUNT(*) FROM \"tblwrt_vk\" WHERE \"AnlID\" = ? AND \"VKNummer\" = 3 AND "
                         "\"IstAktiv\" = ?",
                         {plant, on ? 1 : 0}),
                  rows);
        EXPECT_EQ(chamberValue(plant, 3, "IstAktiv"), on ? "1" : "0");
    }
    // Chamber 1 cannot be switched off.
    EXPECT_FALSE(find<QCheckBox>("chkVK1IstAktiv")->isEnabled());
}

TEST_F(ChamberPagesTest, AFailingChamberStatementRollsBackTheWholeSave) {
    const int plant = plantWithMaintenances();
    // The exception has to exist before the trigger that raises it can be created. From then on
    // any update of a maintenance chamber row fails, which breaks the save partway through.
    run(*admin, "CREATE EXCEPTION \"ChamberTestRefused\" 'refused by the test'");
    run(*admin, "CREATE TRIGGER \"tblwrt_vk_refuse\" FOR \"tblwrt_vk\" BEFORE UPDATE AS "
                "BEGIN EXCEPTION \"ChamberTestRefused\"; END");
    // Taken before the window opens, so the later comparison would show any row of the plant that
    // the failed save left changed.
    const QMap<QString, QString> before = dumpPlant(*admin, plant);
    services->dialogAnswers = {1, 1};
    TfrmAnlagen& form = open(plant);
    // One edit belongs to the plant and the next to a chamber, so a save that kept either of them
    // would show up in the dump.
    qobject_cast<QLineEdit*>(form.control("edtStrasse"))->setText("Neue Straße 9");
    find<QLineEdit>("edtVK2Hersteller")->setText("Betonwerk");
    form.agbSpeichern->click();
    // Fatal because the next line reads the last dialog, which must not be done on an empty list.
    ASSERT_FALSE(services->dialogs.empty());
    EXPECT_TRUE(services->dialogs.back().caption.endsWith("Anlage nicht gespeichert"));
    EXPECT_SAME_ROWS(before, dumpPlant(*admin, plant));
    // The rollback concerns the database only; the user's input stays in the window.
    EXPECT_EQ(find<QLineEdit>("edtVK2Hersteller")->text(), "Betonwerk");
}

TEST_F(ChamberPagesTest, KindPagesFollowTheChosenKindsAndTheClosedCesspitHidesItsPages) {
    TfrmAnlagen& form = open(firstPlant(*admin));
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
    // user. The helper emits it so that handlers on that signal run too.
    auto pick = [](QComboBox* list, int index) {
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    };
    // The array starts at 0 while widget names start at 1, so element 1 steers apcBio2Kenndaten.
    // In each of these lists the chosen index is also the index of the page shown.
    pick(form.ccbBioVerfahren[1], 4);
    EXPECT_EQ(find<ui::PageControl>("apcBio2Kenndaten")->currentIndex(), 4);
    pick(qobject_cast<QComboBox*>(form.control("cmbWB2Verfahren")), 3);
    EXPECT_EQ(find<ui::PageControl>("apcWB2Kenndaten")->currentIndex(), 3);
    pick(qobject_cast<QComboBox*>(form.control("cmbAbleitungIn")), 4);
    EXPECT_EQ(find<ui::PageControl>("apcEinleitung")->currentIndex(), 4);

    // Kind 0 of the first stage is the one that offers the closed cesspit box; picking kind 2
    // further down hides the box again.
    pick(form.ccbBioVerfahren[0], 0);
    EXPECT_FALSE(form.chkBio1ASG->isHidden());
    form.chkBio1ASG->setChecked(true);
    auto* stages = find<ui::PageControl>("apcBiologisch");
    EXPECT_FALSE(stages->isPageVisible(1));
    EXPECT_FALSE(stages->isPageVisible(3));
    EXPECT_TRUE(stages->isPageVisible(0));
    // Pages are found by widget and converted to an index, so the check does not depend on the
    // order of the tabs.
    for (const char* page : {"atsWeitgB", "atsProbenahmeschacht", "atsEinleitung", "atsPufferbehaelter"})
        EXPECT_FALSE(form.apcAnlagen->isPageVisible(form.apcAnlagen->indexOf(find<QWidget>(page)))) << page;
    EXPECT_FALSE(find<QLabel>("lblVK7ASG")->isHidden());
    form.agbSpeichern->click();
    // The closed cesspit is a value of the plant, kept in every chamber row.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM \"tblanl_vk\" WHERE \"AnlID\" = ? AND \"AbflusslSammelgr\" = 1",
                     {form.aedAnlagenID->text().toInt()}),
              "12");

    // Leaving kind 0 must undo everything the box caused: the tick is removed, the box and the
    // chamber label disappear, and stage pages are visible again.
    pick(form.ccbBioVerfahren[0], 2);
    EXPECT_EQ(find<ui::PageControl>("apcBio1Kenndaten")->currentIndex(), 2);
    EXPECT_FALSE(form.chkBio1ASG->isChecked());
    EXPECT_TRUE(form.chkBio1ASG->isHidden());
    EXPECT_TRUE(stages->isPageVisible(2));
    EXPECT_TRUE(find<QLabel>("lblVK7ASG")->isHidden());
}

TEST_F(ChamberPagesTest, PumpRunTimesSeparatorInfiltrationAndUndoFollowTheUser) {
    TfrmAnlagen& form = open(firstPlant(*admin));
    auto* infiltration = form.control("rgrEinleitungGrundwasser")->findChild<QButtonGroup*>();
    const std::pair<int, QStringList> enabled[] = {
        {0, {"aseEinlGrundwGrabenAnzStraenge", "aseEinlGrundwGrabenGesamtlaenge"}},
        {1, {"aseEinlGrundwSchachtDurchm", "aseEinlGrundwSchachtVersicker"}},
        {2, {"aseEinlGrundwMuldeVersicker"}}};
    // All five fields are checked for each choice, not just the matching ones, so a field left
    // enabled by the previous choice is caught as well.
    for (const auto& [choice, fields] : enabled) {
        infiltration->button(choice)->click();
        for (const char* field :
             {"aseEinlGrundwGrabenAnzStraenge", "aseEinlGrundwGrabenGesamtlaenge",
              "aseEinlGrundwSchachtDurchm", "aseEinlGrundwSchachtVersicker", "aseEinlGrundwMuldeVersicker"})
            EXPECT_EQ(form.control(field)->isEnabled(), fields.contains(QLatin1String(field)))
                << choice << " " << field;
    }

    // Volume, capacity and the run time as the field shows it.
    const std::array<const char*, 3> runTimes[] = {
        {"1,5", "12", "7,5"}, {"2", "8", "15"}, {"1,5", "", "0"}, {"1,5", "0", "0"}};
    // The run time is volume divided by capacity times 60: 1,5 / 12 * 60 = 7,5 and 2 / 8 * 60 =
    // 15. An empty or zero capacity gives 0 instead of a division by zero.
    for (const auto& [volume, capacity, minutes] : runTimes) {
        spin("asePS2Pumpensumpfvolumen")->setValueText(volume);
        spin("asePS2Pumpenleistung")->setValueText(capacity);
        EXPECT_EQ(spin("edtPS2Pumpenlaufzeit")->valueText(), minutes) << volume << " / " << capacity;
    }

    auto* separator = find<QComboBox>("cmbVK6Abscheider");
    spin("aseVK6Nenngroesse")->setValueText("8");
    separator->setCurrentIndex(1);
    Q_EMIT separator->activated(1);
    EXPECT_TRUE(spin("aseVK6Nenngroesse")->isEnabled());
    separator->setCurrentIndex(0);
    Q_EMIT separator->activated(0);
    EXPECT_FALSE(spin("aseVK6Nenngroesse")->isEnabled());
    // Choosing no separator only disables the nominal size; the number entered earlier is kept.
    EXPECT_EQ(spin("aseVK6Nenngroesse")->valueText(), "8");

    // Each UNDO button reverts the notes field of its own page only.
    for (const char* notes : {"memWB1Anmerkungen", "memWB2Anmerkungen", "memVK3Anmerkungen"})
        find<ui::NotesMemo>(notes)->setText("alt");
    form.apcAnlagen->setCurrentIndex(form.apcAnlagen->indexOf(find<QWidget>("atsWeitgB")));
    for (const char* notes : {"memWB1Anmerkungen", "memWB2Anmerkungen", "memVK3Anmerkungen"}) {
        auto* memo = find<ui::NotesMemo>(notes);
        // The cursor goes to the end so that the typed text follows the existing "alt" and gives
        // "alt neu".
        memo->moveCursor(QTextCursor::End);
        // Real key events are used because the undo buttons take back user edits; the text set
        // beforehand is the state they return to.
        QTest::keyClicks(memo, " neu");
    }
    find<QPushButton>("AdvGlowButton2")->click();
    EXPECT_EQ(find<ui::NotesMemo>("memWB2Anmerkungen")->text(), "alt");
    EXPECT_EQ(find<ui::NotesMemo>("memWB1Anmerkungen")->text(), "alt neu");
    find<QPushButton>("agbVK3Undo")->click();
    EXPECT_EQ(find<ui::NotesMemo>("memVK3Anmerkungen")->text(), "alt");
    // A second press brings the reverted text back, so the button toggles between the two states.
    find<QPushButton>("agbVK3Undo")->click();
    EXPECT_EQ(find<ui::NotesMemo>("memVK3Anmerkungen")->text(), "alt neu");
}

TEST_F(ChamberPagesTest, FileLinksOpenOnlyExistingFilesAndNeverRunPrograms) {
    QTemporaryDir folder;
    const QString document = folder.filePath("Lageplan.pdf");
    const QString program = folder.filePath("start.sh");
    for (const QString& path : {document, program}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    TfrmAnlagen& form = open(firstPlant(*admin));
    auto* path = qobject_cast<QLineEdit*>(form.control("edtIntDatei2"));
    auto* title = qobject_cast<QLineEdit*>(form.control("edtIntBezeichnung2"));

    // The empty second answer stands for a cancelled file choice, which must leave the path
    // entered by the first one untouched.
    services->fileAnswers = {document, QString()};
    find<QPushButton>("agbIntSelect2")->click();
    EXPECT_EQ(path->text(), document);
    find<QPushButton>("agbIntSelect2")->click(); // cancelled
    EXPECT_EQ(path->text(), document);
    find<QPushButton>("agbIntOpen2")->click();
    ASSERT_EQ(services->shellOpened.size(), 1u);
    EXPECT_EQ(services->shellOpened[0], document);

    services->dialogAnswers = {1, 1, 1};
    // The order matches the captions below: a missing file, an existing program and a folder. The
    // folder counts as not found because a link has to lead to a file.
    for (const QString& refused : {folder.filePath("fehlt.pdf"), program, folder.path()}) {
        path->setText(refused);
        find<QPushButton>("agbIntOpen2")->click();
    }
    EXPECT_EQ(services->shellOpened.size(), 1u);
    EXPECT_EQ(captions(),
              QStringList({"Datei nicht gefunden", "Datei nicht geöffnet", "Datei nicht gefunden"}));

    title->setText("Lageplan");
    // Deleting clears the title and the path of the link; the file on disk must survive.
    find<QPushButton>("agbIntDelete2")->click();
    EXPECT_EQ(title->text(), "");
    EXPECT_EQ(path->text(), "");
    EXPECT_TRUE(QFile::exists(document));
}

TEST_F(ChamberPagesTest, FileLinksOpenByWhatTheFileIsNotByItsExecuteBit) {
    // All three files get the execute bit, so only their kind can explain why the PDF opens while
    // the shell script and the HTML page are refused.
    const struct {
        const char* name;
        QByteArray content;
        bool opened;
    } cases[] = {
        {"bescheid.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n", true},
        {"abfuhr.sh", "#!/bin/sh\necho abgefahren\n", false},
        {"lageplan.html", "<!DOCTYPE html><html><body><script>x()</script></body></html>\n", false},
    };
    QTemporaryDir folder;
    TfrmAnlagen& form = open(firstPlant(*admin));
    auto* path = qobject_cast<QLineEdit*>(form.control("edtIntDatei1"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder.filePath(QString::fromLatin1(c.name));
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write(c.content);
        // Closing flushes the buffered content to disk; otherwise the window could examine an
        // empty file.
        written.close();
        // Files on a network share often carry the execute bit whatever they hold.
        written.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The services collect requests over the whole test, so each case starts with an empty
        // list and its own single answer.
        services->shellOpened.clear();
        services->dialogAnswers = {1};
        path->setText(file);
        find<QPushButton>("agbIntOpen1")->click();
        EXPECT_EQ(services->shellOpened, c.opened ? std::vector<QString>{file} : std::vector<QString>{});
        // A refusal must be explained by a message, and a successful opening must show none.
        EXPECT_EQ(services->dialogs.empty(), c.opened);
        services->dialogs.clear();
    }
}

TEST_F(ChamberPagesTest, ARemovalIsCreatedPassesItsFiveStatesAndIsDeleted) {
    const int plant = firstPlant(*admin);
    TfrmAnlagen& form = open(plant);
    const int before = removalsOf(plant, 2);
    auto* tabs = find<ui::PageControl>("apcVKs");
    tabs->setCurrentIndex(1);
    // Remembers the loaded volume before it is overwritten, to show later that creating the
    // removal discards unsaved input.
    const QString storedVolume = spin("aseVK2Kammer1")->valueText();
    spin("aseVK2Kammer1")->setValueText("1,5");
    spin("aseVK2Kammer2")->setValueText("4");
    spin("aseVK2Kammer3")->setValueText("2,25");
    // Answers are button codes: in these tests 7 declines, 2 cancels and 1 accepts.
    services->dialogAnswers = {7}; // do not save the plant first
    whenDialogShows([](TfrmFKSDialog& dialog) {
        EXPECT_EQ(dialog.dtpSolltermin->date(), QDate(2026, 12, 17));
        dialog.dtpSolltermin->setDate(QDate(2030, 3, 5));
        // The boxes count from 0, so compartments 1 and 3 are ticked. Compartment 2 stays out
        // although 4 was typed for it.
        dialog.chkKammer[0]->setChecked(true);
        dialog.chkKammer[2]->setChecked(true);
        dialog.agbFKSNeu->click();
    });
    // The button of any chamber page adds to the chamber whose page is shown.
    find<QPushButton>("agbVK7FNeu")->click();
    EXPECT_EQ(captions(), QStringList({"Neue Fäkalschlammabfuhr erstellen"}));
    ASSERT_EQ(removalsOf(plant, 2), before + 1);
    EXPECT_EQ(form.aedAnlagenID->text().toInt(), plant);

    RemovalGrid* removals = grid(2);
    ASSERT_EQ(removals->removalCount(), before + 1);
    EXPECT_EQ(removals->cellText(0, 1), "05.03.2030"); // the latest planned date comes first
    // Rows 1 to 4 hold the compartments and row 5 their sum. The ticked ones take the typed
    // volumes, the others zero: 1,5 + 2,25 = 3,75.
    const QStringList amounts = {"1,500", "0,000", "2,250", "0,000", "3,750"};
    for (int row = 1; row <= 5; ++row)
        EXPECT_EQ(removals->cellText(row, 1), amounts[row - 1]);
    EXPECT_EQ(removals->cellText(7, 1), "zu bestellen");
    EXPECT_EQ(spin("aseVK2Kammer1")->valueText(), storedVolume); // the unsaved volumes are gone
    // The record key is kept so that the removal can be found in the database after reloads and
    // after its deletion.
    const int key = removals->cellText(RemovalGrid::kKeyRow, 1).toInt();

    // The new removal starts in state 0, so these four rounds complete the five states. The code
    // stored is the position of the chosen text in statusTexts().
    for (int code = 1; code <= 4; ++code) {
        grid(2)->setCellText(RemovalGrid::kStatusRow, 1, RemovalGrid::statusTexts()[code]);
        grid(2)->setCellText(RemovalGrid::kAbgefahrenRow, 1, "2,5");
        grid(2)->setCellText(9, 1, "12.03.2030");
        form.agbSpeichern->click();
        EXPECT_EQ(stored("SELECT \"Status\" FROM \"tblanl_vk_faekal\" WHERE \"AnlVKFaekalID\" = ?", {key}),
                  QString::number(code));
        form.agbEinlesen->click();
        EXPECT_EQ(grid(2)->cellText(RemovalGrid::kStatusRow, 1), RemovalGrid::statusTexts()[code]);
    }
    EXPECT_EQ(grid(2)->cellText(RemovalGrid::kAbgefahrenRow, 1), "2,500");
    // Here the database itself turns the amount into text, with a decimal point and four places,
    // unlike the comma format read elsewhere. Kammer3 still holds the 2,25 taken over at creation.
    EXPECT_EQ(stored("SELECT \"AbfuhrErfolgt\" || '/' || \"Kammer3\" FROM \"tblanl_vk_faekal\" WHERE "
                     "\"AnlVKFaekalID\" = ?",
                     {key}),
              "12.03.2030/2.2500");

    services->dialogs.clear();
    // Both questions carry the same caption, which is why it is expected twice: first whether to
    // save the plant, then whether to delete.
    services->dialogAnswers = {7, 1}; // no save first; yes, delete
    find<QPushButton>("agbVK2FLoeschen")->click();
    EXPECT_EQ(captions(), QStringList({"Fäkalschlammabfuhr löschen", "Fäkalschlammabfuhr löschen"}));
    EXPECT_EQ(removalsOf(plant, 2), before);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM \"tblanl_vk_faekal\" WHERE \"AnlVKFaekalID\" = ?", {key}), "0");
}

TEST_F(ChamberPagesTest, AChamberWithoutRemovalsDeletesNothingAndCancelStoresNothing) {
    const int plant = firstPlant(*admin);
    // Empties chamber 5 whatever the test data holds, so the counts of zero below are certain.
    run(*admin,
        "DELETE FROM \"tblanl_vk_faekal\" WHERE \"AnlVKID\" IN (SELECT \"AnlVKID\" FROM \"tblanl_vk\" WHERE "
        "\"AnlID\" = ? AND \"VKNummer\" = 5)",
        {plant});
    open(plant);
    EXPECT_EQ(grid(5)->removalCount(), 0);
    // An empty grid keeps its label column and one data column, and the latter is hidden by a
    // width of 0.
    EXPECT_EQ(grid(5)->columnCount(), 2);
    EXPECT_EQ(grid(5)->gridColumnWidth(1), 0);
    services->dialogAnswers = {1, 2};
    find<QPushButton>("agbVK5FLoeschen")->click();
    // New removals go to the chamber whose page is shown, so page index 4 has to be in front for
    // chamber 5.
    find<ui::PageControl>("apcVKs")->setCurrentIndex(4);
    // No dialog driver is armed because cancelling this question must end the action before the
    // removal dialog opens.
    find<QPushButton>("agbVK5FNeu")->click(); // "&Abbrechen" at the question
    EXPECT_EQ(captions(),
              QStringList({"Keine Fäkalschlammabfuhr gelöscht", "Neue Fäkalschlammabfuhr erstellen"}));
    EXPECT_EQ(removalsOf(plant, 5), 0);
}

TEST_F(ChamberPagesTest, AnInvalidRemovalDateIsRefusedAndNeverWritten) {
    const int plant = plantWithRemovalsInChamber1();
    ASSERT_GT(plant, 0);
    TfrmAnlagen& form = open(plant);
    RemovalGrid* removals = grid(1);
    ASSERT_GT(removals->removalCount(), 0);
    const QString planned = removals->cellText(0, 1);
    const int key = removals->cellText(RemovalGrid::kKeyRow, 1).toInt();
    services->dialogAnswers = {1, 1};
    // One text has the form of a date but names a day that does not exist, the other is no date at
    // all. Each must bring its own message and put the former date back into the cell.
    for (const char* wrong : {"31.02.2031", "morgen"}) {
        removals->item(0, 1)->setText(QString::fromLatin1(wrong)); // as the cell editor hands it over
        EXPECT_EQ(removals->cellText(0, 1), planned);
    }
    EXPECT_EQ(captions(), QStringList({"Ungültiges Datum", "Ungültiges Datum"}));
    // A valid date entered the same way is accepted, which shows that the refusals left the cell
    // editable.
    removals->item(0, 1)->setText("01.06.2031");
    form.agbSpeichern->click();
    EXPECT_EQ(stored("SELECT \"SollTermin\" FROM \"tblanl_vk_faekal\" WHERE \"AnlVKFaekalID\" = ?", {key}),
              "01.06.2031");
    form.agbEinlesen->click();
    EXPECT_EQ(form.AnlagenReadOnly, false);
}

TEST_F(ChamberPagesTest, ARemovalDateThatIsNoDateLoadsThePlantEditable) {
    const int plant = stored("SELECT FIRST 1 v.\"AnlID\" FROM \"tblanl_vk_faekal\" f JOIN \"tblanl_vk\" v ON "
                             "v.\"AnlVKID\" = f.\"AnlVKID\"",
                             {})
                          .toInt();
    // The planned date is kept as text, so the column accepts a word. Such a value must neither
    // raise a message on loading nor make the plant read-only.
    run(*admin,
        "UPDATE \"tblanl_vk_faekal\" SET \"SollTermin\" = 'bald' WHERE \"AnlVKID\" IN (SELECT \"AnlVKID\" "
        "FROM "
        "\"tblanl_vk\" WHERE \"AnlID\" = ?)",
        {plant});
    services->dialogAnswers = {1};
    TfrmAnlagen& form = open(plant);
    EXPECT_EQ(captions(), QStringList());
    EXPECT_FALSE(form.AnlagenReadOnly);
}

TEST_F(ChamberPagesTest, TheAmountTakenAwayIsEditedAsANumberAndACellThatCannotBeWrittenStopsTheSave) {
    const int plant = plantWithRemovalsInChamber1();
    ASSERT_GT(plant, 0);
    TfrmAnlagen& form = open(plant);
    RemovalGrid* removals = grid(1);
    ASSERT_GT(removals->removalCount(), 0);
    const int key = removals->cellText(RemovalGrid::kKeyRow, 1).toInt();
    // The cast makes the database write the number as text, so amounts are expected as "1.2500"
    // rather than with a comma.
    auto removalValue = [&](const char* column) {
        return stored(QStringLiteral("SELECT CAST(\"%1\" AS VARCHAR(40)) FROM \"tblanl_vk_faekal\" WHERE "
                                     "\"AnlVKFaekalID\" = ?")
                          .arg(QLatin1String(column)),
                      {key});
    };

    // The editor of the amount takes a number with a decimal comma and nothing else.
    removals->setCurrentCell(RemovalGrid::kAbgefahrenRow, 1);
    removals->editItem(removals->item(RemovalGrid::kAbgefahrenRow, 1));
    // Qt places a cell editor inside the viewport of the grid, so it exists there only after
    // editItem().
    auto* editor = removals->viewport()->findChild<ui::SpinEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // The editor drops the four letters and keeps "1,25". The old content was selected first, so
    // it is replaced rather than extended.
    QTest::keyClicks(editor, "viel1,25");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor commits from the event loop
    EXPECT_EQ(removals->cellText(RemovalGrid::kAbgefahrenRow, 1), "1,25");
    form.agbSpeichern->click();
    EXPECT_EQ(removalValue("Abgefahren"), "1.2500");

    // An amount that reached the cell some other way stops the whole save and names the cell.
    const QString status = removalValue("Status");
    const QString maker = chamberValue(plant, 1, "Hersteller");
    find<QLineEdit>("edtVK1Hersteller")->setText("Nicht gespeichert");
    // Chooses a state that differs from the stored one: 3 if that is 4, otherwise 4. Only then
    // does an unchanged status after the save prove that nothing was written.
    removals->setCellText(RemovalGrid::kStatusRow, 1, RemovalGrid::statusTexts()[status == "4" ? 3 : 4]);
    // Setting the cell directly bypasses the number editor, which would have dropped the letters.
    removals->setCellText(RemovalGrid::kAbgefahrenRow, 1, "viel");
    services->dialogAnswers = {1};
    form.agbSpeichern->click();
    ASSERT_EQ(captions(), QStringList({"Anlage nicht gespeichert"}));
    const QString message = services->dialogs[0].text;
    // The message has to lead the user to the cell, so it must name the chamber, the column and
    // the row label.
    for (const char* named : {"Vorklärung 1", "Spalte 1", "\"abgefahrene Menge [m³]\""})
        EXPECT_TRUE(message.contains(QString::fromUtf8(named))) << message.toStdString();
    EXPECT_EQ(removalValue("Status"), status);
    EXPECT_EQ(chamberValue(plant, 1, "Hersteller"), maker);
    EXPECT_EQ(find<QLineEdit>("edtVK1Hersteller")->text(), "Nicht gespeichert");
}

TEST_F(ChamberPagesTest, RemovalDatesAsTheImportWritesThemOrNoDateAtAllKeepTheColumnsOtherEdits) {
    const int plant = plantWithRemovalsInChamber1();
    ASSERT_GT(plant, 0);
    // The first text is a date without a leading zero in the month, the second no date. Both must
    // be shown and saved back exactly as they are.
    for (const char* dateText : {"01.7.2011", "bald"}) {
        SCOPED_TRACE(dateText);
        // The status is reset to 0 in each pass, so the change to 1 further down is a real edit.
        run(*admin,
            "UPDATE \"tblanl_vk_faekal\" SET \"AbfuhrBestellt\" = ?, \"Status\" = 0 WHERE \"AnlVKID\" IN "
            "(SELECT \"AnlVKID\" FROM \"tblanl_vk\" WHERE \"AnlID\" = ? AND \"VKNummer\" = 1)",
            {QString::fromLatin1(dateText), plant});
        services->dialogs.clear();
        // The window is opened in the first pass and reused in the second, where only the reload
        // below brings in the newly written row.
        TfrmAnlagen& form = window ? *window : open(plant);
        form.agbEinlesen->click();
        RemovalGrid* removals = grid(1);
        ASSERT_GT(removals->removalCount(), 0);
        EXPECT_EQ(removals->cellText(8, 1), QString::fromLatin1(dateText));
        const int key = removals->cellText(RemovalGrid::kKeyRow, 1).toInt();
        removals->setCellText(RemovalGrid::kStatusRow, 1, RemovalGrid::statusTexts()[1]);
        form.agbSpeichern->click();
        EXPECT_EQ(captions(), QStringList());
        // Both columns are read in one value, for example "1/01.7.2011": the status edit arrived
        // and the odd date beside it was not touched.
        EXPECT_EQ(stored("SELECT \"Status\" || '/' || \"AbfuhrBestellt\" FROM \"tblanl_vk_faekal\" WHERE "
                         "\"AnlVKFaekalID\" = ?",
                         {key}),
                  QStringLiteral("1/") + QString::fromLatin1(dateText));
    }
}

TEST_F(ChamberPagesTest, TheClosedMunicipalityAndAssociationListsShowEveryVisibleColumn) {
    open(firstPlant(*admin));
    for (int chamber : {1, 12}) {
        SCOPED_TRACE(chamber);
        auto* municipalities = find<ui::ColumnComboBox>(QStringLiteral("ccbVK%1Gemeinde").arg(chamber));
        auto* associations = find<ui::ColumnComboBox>(QStringLiteral("ccbVK%1Verband").arg(chamber));
        // Fatal because the index is used to read entries; -1 would mean that the chamber has no
        // selection to compare.
        ASSERT_GE(municipalities->currentIndex(), 0);
        ASSERT_GE(associations->currentIndex(), 0);
        const int m = municipalities->currentIndex();
        const int a = associations->currentIndex();
        for (int column : {0, 1, 3})
            EXPECT_TRUE(municipalities->currentText().contains(municipalities->entryText(m, column)));
        for (int column : {0, 1})
            EXPECT_TRUE(associations->currentText().contains(associations->entryText(a, column)));
        // Every string contains the empty string, so the checks above would pass on blank columns.
        // These two make sure that there was text to find.
        EXPECT_FALSE(associations->entryText(a, 1).isEmpty());
        EXPECT_FALSE(municipalities->entryText(m, 3).isEmpty());
    }
}

TEST_F(ChamberPagesTest, AReadOnlyWindowRefusesToAddOrDeleteRemovalsAndWritesNoChamber) {
    const int plant = firstPlant(*admin);
    const int customer = stored("SELECT \"KundenID\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {plant}).toInt();
    // The lock is recorded on the customer, not on the plant, and names another machine's address.
    // That makes the window open read-only.
    run(*admin,
        "UPDATE \"tblkunden\" SET \"IPAdresse\" = '192.0.2.99', \"LockAn\" = 1 WHERE \"KundenID\" = ?",
        {customer});
    // Taken after the lock has been set, so the lock itself does not count as a difference.
    const QMap<QString, QString> before = dumpPlant(*admin, plant);
    // One answer for the notice on opening and one for each of the two refused buttons.
    services->dialogAnswers = {1, 1, 1};
    TfrmAnlagen& form = open(plant);
    ASSERT_TRUE(form.AnlagenReadOnly);
    find<QLineEdit>("edtVK1Hersteller")->setText("Nicht gespeichert");
    find<QPushButton>("agbVK1FNeu")->click();
    find<QPushButton>("agbVK1FLoeschen")->click();
    EXPECT_EQ(captions(), QStringList({"Anlagendaten nicht editierbar", "Anlage schreibgeschützt",
                                       "Anlage schreibgeschützt"}));
    // Saving directly reports success even though it writes nothing; the dump comparison proves
    // the latter.
    EXPECT_TRUE(form.SavePlant());
    EXPECT_SAME_ROWS(before, dumpPlant(*admin, plant));
}

TEST_F(ChamberPagesTest, SavingFirstRunsTheSaveGateAndCancellingTheDialogStoresNothing) {
    const int plant = firstPlant(*admin);
    TfrmAnlagen& form = open(plant);
    const int before = removalsOf(plant, 1);
    auto* permit = qobject_cast<QLineEdit*>(form.control("edtErlaubnisnummer"));
    const QString number = permit->text();
    // An empty permit number makes the save gate refuse, so saving first fails and the removal
    // dialog must not open.
    permit->clear();
    services->dialogAnswers = {1, 1}; // save first; the gate's message
    find<QPushButton>("agbVK1FNeu")->click();
    EXPECT_EQ(captions(), QStringList({"Neue Fäkalschlammabfuhr erstellen", "Anlage nicht gespeichert"}));

    permit->setText(number);
    find<QLineEdit>("edtVK1Hersteller")->setText("Klärtechnik Süd");
    services->dialogAnswers = {1};
    // Shows that the driver really ran; without it, a dialog that never opened would look like a
    // cancelled one. It is captured by reference and therefore has to outlive the click.
    bool shown = false;
    whenDialogShows([&shown](TfrmFKSDialog& dialog) {
        shown = true;
        dialog.chkKammer[0]->setChecked(true);
        dialog.agbAbbrechen->click();
    });
    find<QPushButton>("agbVK1FNeu")->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(removalsOf(plant, 1), before);
    // Cancelling drops only the removal. The plant was saved before the dialog opened, and that
    // save stays.
    EXPECT_EQ(chamberValue(plant, 1, "Hersteller"), "Klärtechnik Süd");
}

} // namespace
