// Loading a maintenance into the maintenance window: header, technicians,
// chamber pages, the customer lock, the sludge shares, the removal request
// rules with their markers and "Neue Abfuhr".

#include "maintenance/uFormWartungen.h"

#include "core/RecordLocks.h"
#include "core/uMain.h"
#include "core/uMisc.h"
#include "plants/uFormAnlagen.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/StringGrid.h"

#include "MaintenanceWindowFixture.h"
#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace k4;
using namespace k4::core;
using namespace k4::maintenance;

namespace {

// Fills the %1 of a control name with a chamber number: "aseVK%1Wassertiefe" and 4 give
// "aseVK4Wassertiefe". Callers append a chamber part afterwards, so part 2 of it becomes
// "aseVK4Wassertiefe2".
QString n(const char* pattern, int number) {
    return QString::fromLatin1(pattern).arg(number);
}

// Drives the real maintenance window against a test database. A test changes rows through the
// admin connection, loads the record, then compares controls, dialogs and the customer's lock row.
// Statements change shared rows, so the order of steps inside a test matters. Dialogs are answered
// from a scripted queue, which is why an answer is pushed before the action that raises the
// dialog.
class MaintenanceLoadTest : public test::MaintenanceWindowFixture {
protected:
    // The three ids form a chain: the lowest maintenance id leads to its plant, and the plant to
    // its customer. Every later query depends on them.
    void SetUp() override {
        startMainWindow();
        wrtId = valueOf("SELECT MIN(\"WrtID\") FROM \"tblwrt\"").toInt();
        anlId = valueOf("SELECT \"AnlID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?", {wrtId}).toInt();
        kundenId = valueOf("SELECT \"KundenID\" FROM \"tblanl\" WHERE \"AnlID\" = ?", {anlId}).toInt();
    }
    // Tests that close the window themselves leave frmWartungen() null, hence the check. The
    // window is deleted while the main connection is still up, and the connection is dropped last.
    void TearDown() override {
        if (TfrmWartungen* window = frmWartungen()) {
            window->setRatingIndex(0);
            delete window;
        }
        dbMain().disconnect();
    }

    // Shortcut that binds the admin connection. The test:: qualifier is needed, because inside the
    // class the plain name would find this member instead of the free function.
    QString valueOf(const QString& sql, const db::Params& params = {}) {
        return test::valueOf(*admin, sql, params);
    }
    // ASSERT_TRUE returns from this helper, not from the calling test. A failing statement is
    // therefore recorded with its SQL, and the test goes on with the data unchanged.
    void exec(const QString& sql, const db::Params& params = {}) {
        ASSERT_TRUE(admin->execute(sql, params)) << sql.toStdString();
    }
    // The assignments are pasted into the SQL text, so they must be complete "column = literal"
    // pairs with quoted column names; only the maintenance id and the chamber number are bound. It
    // works on the maintenance's chamber row, not on the plant's row in tblanl_vk.
    void setChamber(int chamber, const QString& assignments) {
        exec(QStringLiteral("UPDATE \"tblwrt_vk\" SET %1 WHERE \"WrtID\" = ? AND \"VKNummer\" = ?")
                 .arg(assignments),
             {wrtId, chamber});
    }

    // The id travels through the main window's SelectedWrtID as text, so it has to be set before
    // the child window is opened. Pending events are processed before the test looks at any
    // control.
    TfrmWartungen& open(int id) {
        main->SelectedWrtID = QString::number(id);
        auto* window =
            test::withEveryPage(dynamic_cast<TfrmWartungen*>(main->OpenChildWindow(ChildWindow::Wartungen)));
        QApplication::processEvents();
        EXPECT_NE(window, nullptr);
        return *window;
    }
    // Loads another maintenance into the open window, as the plant window does;
    // the one shown is read again as stored ("Einlesen").
    void reload(TfrmWartungen& window, int id) {
        main->SelectedWrtID = QString::number(id);
        if (window.shownMaintenanceId() == id)
            window.agbEinlesenClick();
        else
            window.ReBuildForm();
    }

    // Finds a control by object name and type in the window open at the time of the call, so a
    // window must exist. A right name with the wrong control type also yields null, and the
    // failure then prints the name.
    template <typename Control> Control* control(const QString& name) const {
        auto* found = frmWartungen()->findChild<Control*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Takes the pattern with its %1 still in place, e.g. box("chkVK%1FaekalnE", 3) for
    // "chkVK3FaekalnE". Names that end in a part number either have it written into the pattern or
    // go through control().
    QCheckBox* box(const char* pattern, int chamber) const { return control<QCheckBox>(n(pattern, chamber)); }
    ui::SpinEdit* spin(const char* pattern, int chamber) const {
        return control<ui::SpinEdit>(n(pattern, chamber));
    }
    QString lockRow() {
        return valueOf(
            "SELECT \"IPAdresse\" || '|' || \"LockAn\" || '|' || \"LockWa\" FROM \"tblkunden\" WHERE "
            "\"KundenID\" = ?",
            {kundenId});
    }
    // Writes the holder and both flags together. The defaults clear the flags, so setLock("-")
    // produces the free state that lockRow() reports as "-|0|0".
    void setLock(const QString& address, int plantFlag = 0, int maintenanceFlag = 0) {
        exec("UPDATE \"tblkunden\" SET \"IPAdresse\" = ?, \"LockAn\" = ?, \"LockWa\" = ? WHERE \"KundenID\" "
             "= ?",
             {address, plantFlag, maintenanceFlag, kundenId});
    }
    // Read-only has to show in four places at once: the global mode, the window's own state, the
    // disabled save button and the background colour. One missing sign makes the result false.
    bool shownReadOnly(const TfrmWartungen& window) const {
        return ReadOnlyMode && window.isReadOnly() && !window.agbSpeichern->isEnabled() &&
               window.body()->palette().color(QPalette::Window) == ui::MdiChild::readOnlyColour();
    }

    // Lowest maintenance id in the database. The two ids below are derived from it, so all three
    // belong to the same customer.
    int wrtId = 0;
    int anlId = 0;
    int kundenId = 0;
};

// ---- Header and chamber pages equal the database -----------------------------------

TEST_F(MaintenanceLoadTest, HeaderAndChamberPagesShowTheStoredRecord) {
    // Gives part 1 of chamber 4 a fractional depth for the decimal check at the end. The "_nE"
    // flag has to be 0, because a part marked as not required shows empty measurements.
    setChamber(4, "\"SchlSpiegelMessgK1_WT\" = 80.5, \"SchlSpiegelMessgK1_nE\" = 0");
    TfrmWartungen& window = open(wrtId);
    EXPECT_TRUE(services->dialogs.empty());

    // Reads one column as text, which lets it be compared directly with what a control shows.
    // Names are put into the SQL, the id is bound.
    const auto stored = [&](const char* table, const char* column, const char* key, int id) {
        return valueOf(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"%3\" = ?").arg(column, table, key),
                       {id});
    };
    // Pairs of shown and expected text. The address field is expected to show "-", although the
    // load puts the own holder into the customer's row, as the lock test below checks. The
    // operator comes from the maintenance's own copy as "Nachname, Vorname", and the process from
    // the plant's biology row number 1.
    const std::pair<QString, QString> header[] = {
        {window.aedAnlagenID->text(), QString::number(anlId)},
        {window.aedKundenID->text(), QString::number(kundenId)},
        {window.aedIPAdresse->text(), "-"},
        {window.dtpWartungstermin->dateText(), stored("tblwrt", "Wartungstermin", "WrtID", wrtId)},
        {window.acbBeauftragter->currentText(), stored("tblwrt", "Wartungsbeauftragter", "WrtID", wrtId)},
        {window.edtBetreiber->text(), stored("tblwrt_anl_betreiber", "Nachname", "WrtID", wrtId) + ", " +
                                          stored("tblwrt_anl_betreiber", "Vorname", "WrtID", wrtId)},
        {window.edtVerfahren->text(),
         valueOf("SELECT t.\"Bezeichnung\" FROM \"tbldef_anl_typen\" t JOIN \"tblanl_bio\" b ON "
                 "b.\"DefAnlTypenID\" = t.\"DefAnlTypenID\" WHERE b.\"AnlID\" = ? AND b.\"BioNummer\" = 1",
                 {anlId})},
        {control<ui::NotesMemo>("memVK3Sonstige")->text(),
         stored("tblwrt", "BehobeneMaengel", "WrtID", wrtId)},
    };
    for (const auto& [shown, expected] : header)
        EXPECT_EQ(shown, expected);
    // isVisibleTo asks whether the label would show if the window did, so the result does not
    // depend on the window being on screen.
    EXPECT_FALSE(window.lblManuell->isVisibleTo(&window));
    EXPECT_EQ(window.acbBeauftragter->count(), 4);

    // The expected rows are read straight from the tables. The LEFT JOIN keeps a maintenance
    // chamber that has no plant chamber; its plant columns are then NULL.
    db::Transaction transaction(*admin);
    const db::Dataset rows = db::select(
        transaction,
        "SELECT w.*, a.\"AnlVKID\", a.\"Bezeichnung\", a.\"Groesse_VK1\", a.\"Groesse_VK2\", "
        "a.\"Groesse_VK3\", "
        "a.\"Groesse_VK4\" FROM \"tblwrt_vk\" w LEFT JOIN \"tblanl_vk\" a ON a.\"AnlID\" = w.\"AnlID\" AND "
        "a.\"VKNummer\" = w.\"VKNummer\" WHERE w.\"WrtID\" = ?",
        {wrtId});
    // One row per chamber is the precondition for the comparison below; with another count the
    // test stops here.
    ASSERT_EQ(rows.rowCount(), 12);
    // Counts the checklist cells compared. Without it an empty checklist family would skip the
    // inner loops and the test would still pass.
    int compared = 0;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const int chamber = rows.field(row, "VKNummer").asInt();
        SCOPED_TRACE(chamber);
        const auto column = [&](const QString& name) { return rows.field(row, name).asString(); };
        EXPECT_EQ(control<QLineEdit>(n("aedVK%1ID", chamber))->text(), column("WrtVKID"));
        EXPECT_EQ(control<QLineEdit>(n("aedAnlagenVK%1ID", chamber))->text(), column("AnlVKID"));
        // Chambers count from 1 and tabs from 0. Chamber 3 with the description Vorklärung must
        // give the tab text VK3 ["Vorklärung"].
        EXPECT_EQ(window.apcVKs->tabText(chamber - 1),
                  n("VK%1 [\"", chamber) + column("Bezeichnung") + "\"]");
        // Any value other than 0 shows the page, not just 1; the chamber edge cases use 2 for
        // this.
        EXPECT_EQ(window.apcVKs->isPageVisible(chamber - 1), rows.field(row, "IstAktiv").asInt() != 0);
        // Part names add k after the chamber number: chamber 4, part 2 gives
        // "chkVK4Schlammspiegelmess2nE" for the box and "SchlSpiegelMessgK2_nE" for the column.
        for (int part = 1; part <= 4; ++part) {
            const QString k = QString::number(part);
            const bool notRequired = column("SchlSpiegelMessgK" + k + "_nE") == "1";
            EXPECT_EQ(control<QCheckBox>(n("chkVK%1Schlammspiegelmess", chamber) + k + "nE")->isChecked(),
                      notRequired);
            const std::pair<const char*, const char*> measurements[] = {
                {"aseVK%1Wassertiefe", "_WT"},
                {"aseVK%1Bodenschlamm", "_BodSchl"},
                {"aseVK%1Schwimmschlamm", "_SchwSchl"}};
            // For a part that is not required the three measurement fields must be empty even if
            // the row still holds numbers.
            for (const auto& [spinName, suffix] : measurements)
                EXPECT_EQ(control<ui::SpinEdit>(n(spinName, chamber) + k)->text(),
                          notRequired ? QString() : column("SchlSpiegelMessgK" + k + suffix))
                    << spinName << part;
            EXPECT_EQ(control<QLineEdit>(n("edtVK%1vk", chamber) + k)->text(), column("Groesse_VK" + k));
            EXPECT_EQ(control<QCheckBox>(n("chkVK%1Kammer", chamber) + k)->isChecked(),
                      column("FaekalSchlAbfErf_K" + k) == "1");
        }
        const std::pair<const char*, const char*> boxes[] = {
            {"chkVK%1FaekalSofort", "FaekalSchlAbfErf_sofort"},
            {"chkVK%1FaekalTermin", "FaekalSchlAbfErf_Termin"},
            {"chkVK%1FaekalnE", "FaekalSchlAbfErf_nE"},
            {"chkVK%1LetzteFaekalNV", "LetzteFaekalSchlAbfNV"},
            {"chkVK%1Selbstentsorger", "Selbstentsorger"}};
        // A plain comparison works as long as the stored row does not contradict itself. When
        // "sofort" and "Termin" are both stored, the load keeps one of them, which the chamber
        // edge cases check.
        for (const auto& [boxName, boxColumn] : boxes)
            EXPECT_EQ(box(boxName, chamber)->isChecked(), column(boxColumn) == "1") << boxName;
        const std::pair<const char*, const char*> numbers[] = {
            {"aseVK%1FaekalQuartal", "FaekalSchlAbfErf_TermQuartal"},
            {"aseVK%1FaekalJahr", "FaekalSchlAbfErf_TermJahr"},
            {"aseVK%1LetzteFaekalMonat", "LetzteFaekalSchlAbfMonat"},
            {"aseVK%1LetzteFaekalJahr", "LetzteFaekalSchlAbfJahr"},
            {"aseVK%1Angeschlossen", "AnzahlAngschlEinw"}};
        // The inhabitants field always holds a number: NULL shows 0.
        for (const auto& [spinName, spinColumn] : numbers)
            EXPECT_EQ(spin(spinName, chamber)->text(),
                      column(spinColumn).isEmpty() && QByteArray(spinName).contains("Angeschlossen")
                          ? "0"
                          : column(spinColumn))
                << spinName;
        // The checklist family supplies the column name for each pair of item and option, and
        // item.Row with option.Col gives the cell. Test and window thus use the same mapping, so a
        // new option is compared without a change here but alters the total below.
        const ChecklistGrid grid = window.chamber(chamber).grid();
        for (const TChecklistItemRecord& item : grid.family->Items)
            for (const TChecklistOptionRecord& option : item.Options) {
                // Only a stored 1 counts as ticked; 0, NULL and other numbers must show an empty
                // box.
                EXPECT_EQ(grid.grid->isChecked(item.Row, option.Col), column(item.columnName(option)) == "1")
                    << item.columnName(option).toStdString();
                ++compared;
            }
    }
    // 12 chambers with 50 options each make 600 cells. This number has to follow when the
    // checklist gains or loses an option.
    EXPECT_EQ(compared, 12 * 50);
    // A stored decimal shows as the database layer writes it.
    EXPECT_EQ(control<ui::SpinEdit>("aseVK4Wassertiefe1")->text(), "80,5");
}

TEST_F(MaintenanceLoadTest, AMaintenanceWithFewerChamberRowsKeepsNoIdOfThePreviousOne) {
    TfrmWartungen& window = open(wrtId);
    // Chamber 9 must have an id from the first load, otherwise the empty field after the second
    // load would prove nothing.
    ASSERT_FALSE(control<QLineEdit>("aedVK9ID")->text().isEmpty());
    // Picks the next maintenance after the first and leaves it chambers 1 to 4, so chambers 5 to
    // 12 find no row when it is loaded.
    const int other = valueOf("SELECT MIN(\"WrtID\") FROM \"tblwrt\" WHERE \"WrtID\" > ?", {wrtId}).toInt();
    exec("DELETE FROM \"tblwrt_vk\" WHERE \"WrtID\" = ? AND \"VKNummer\" > 4", {other});

    reload(window, other);
    for (int chamber = 1; chamber <= 12; ++chamber) {
        const QString expected = chamber <= 4
                                     ? valueOf("SELECT \"WrtVKID\" FROM \"tblwrt_vk\" WHERE \"WrtID\" = ? "
                                               "AND \"VKNummer\" = ?",
                                               {other, chamber})
                                     : QString();
        EXPECT_EQ(control<QLineEdit>(n("aedVK%1ID", chamber))->text(), expected) << chamber;
    }
    // The part volumes come from the plant's chamber, not from the id field, so their emptying is
    // checked separately.
    EXPECT_TRUE(control<QLineEdit>("edtVK9vk1")->text().isEmpty());
}

TEST_F(MaintenanceLoadTest, HeaderEdgeCases) {
    // Opens the window on the first call and reads the record again on later ones, so each change
    // to the database below is followed by a fresh load in the same window.
    const auto reopen = [&]() -> TfrmWartungen& {
        if (TfrmWartungen* window = frmWartungen()) {
            reload(*window, wrtId);
            return *window;
        }
        return open(wrtId);
    };
    // The operator as recorded: an empty first name, then no row at all.
    exec("UPDATE \"tblwrt_anl_betreiber\" SET \"Vorname\" = '' WHERE \"WrtID\" = ?", {wrtId});
    // Read before the operator's row is deleted further down.
    const QString surname =
        valueOf("SELECT \"Nachname\" FROM \"tblwrt_anl_betreiber\" WHERE \"WrtID\" = ?", {wrtId});
    EXPECT_EQ(reopen().edtBetreiber->text(), surname + ", ");
    exec("DELETE FROM \"tblwrt_anl_betreiber\" WHERE \"WrtID\" = ?", {wrtId});
    // Without a row both names are empty and the separator alone remains.
    EXPECT_EQ(reopen().edtBetreiber->text(), ", ");

    // A technician stored as a single blank shows as one.
    exec("UPDATE \"tblwrt\" SET \"Wartungsbeauftragter\" = ' ' WHERE \"WrtID\" = ?", {wrtId});
    EXPECT_EQ(reopen().acbBeauftragter->currentText(), " ");

    // "manuell angelegt": shown for 1 only.
    for (const auto& [stored, shown] :
         {std::pair<QVariant, bool>{0, false}, {QVariant(), false}, {1, true}}) {
        // A default QVariant binds NULL, which must hide the label just as 0 does.
        exec("UPDATE \"tblwrt\" SET \"ManuellAngelegt\" = ? WHERE \"WrtID\" = ?", {stored, wrtId});
        TfrmWartungen& window = reopen();
        EXPECT_EQ(window.lblManuell->isVisibleTo(&window), shown) << stored.toString().toStdString();
    }

    // The technician list is rebuilt on every load, and kept while the staff table is empty.
    TfrmWartungen& window = reopen();
    // The lists are compared entry by entry, so the order by surname is checked along with the
    // names.
    const QStringList expected = {"Brandl, Josef", QString::fromUtf8("Köhler, Sabine"),
                                  QString::fromUtf8("Oßwald, Markus"), "Wendt, Claudia"};
    const auto entries = [&] {
        QStringList items;
        for (int index = 0; index < window.acbBeauftragter->count(); ++index)
            items << window.acbBeauftragter->itemText(index);
        return items;
    };
    EXPECT_EQ(entries(), expected);
    // With no staff left the reload has nothing to fill the list from, and the four earlier
    // entries must stay.
    exec("DELETE FROM \"tblpersonal\"");
    reload(window, wrtId);
    EXPECT_EQ(entries(), expected);
}

// ---- Chamber pages --------------------------------------------------------------------

TEST_F(MaintenanceLoadTest, ChamberEdgeCases) {
    // Chamber 1 stores 2 in IstAktiv and in a checklist column: the first must count as active,
    // the second as not ticked. It also stores "sofort" and "Termin" together. "Nicht
    // erforderlich" is set to 0 because it would clear the requests.
    setChamber(
        1, "\"IstAktiv\" = 2, \"FaekalSchlAbfErf_sofort\" = 1, \"FaekalSchlAbfErf_Termin\" = 1, "
           "\"FaekalSchlAbfErf_TermQuartal\" = 3, \"FaekalSchlAbfErf_TermJahr\" = 2011, \"Lueftung_iO\" = 2, "
           "\"FaekalSchlAbfErf_nE\" = 0");
    // Chamber 2 stores NULL for IstAktiv, which must hide the page, and a Termin with a year but
    // no quarter.
    setChamber(
        2, "\"IstAktiv\" = NULL, \"FaekalSchlAbfErf_Termin\" = 1, \"FaekalSchlAbfErf_TermQuartal\" = NULL, "
           "\"FaekalSchlAbfErf_TermJahr\" = 2012, \"FaekalSchlAbfErf_nE\" = 0");
    // Parts 1 and 2 are cleared because a ticked part removes "nicht erforderlich", the box this
    // chamber is meant to show.
    setChamber(3, "\"FaekalSchlAbfErf_nE\" = 1, \"FaekalSchlAbfErf_K1\" = 0, \"FaekalSchlAbfErf_K2\" = 0");
    // Abscheider lives on the plant's chamber and decides row 10 of the checklist: 1 names it
    // "Fettabscheider" at height 32, 0 gives "[<KEIN>]" at height 0.
    exec("UPDATE \"tblanl_vk\" SET \"Abscheider\" = 1 WHERE \"AnlID\" = ? AND \"VKNummer\" = 1", {anlId});
    exec("UPDATE \"tblanl_vk\" SET \"Abscheider\" = 0, \"Bezeichnung\" = NULL WHERE \"AnlID\" = ? AND "
         "\"VKNummer\" = 2",
         {anlId});
    TfrmWartungen& window = open(wrtId);
    ui::StringGrid* first = window.chamber(1).grid().grid;
    ui::StringGrid* second = window.chamber(2).grid().grid;
    EXPECT_TRUE(window.apcVKs->isPageVisible(0));
    EXPECT_FALSE(window.apcVKs->isPageVisible(1));
    EXPECT_EQ(window.apcVKs->tabText(1), "VK2 [\"\"]");
    EXPECT_FALSE(first->isChecked(1, 2)); // a box column holding 2
    EXPECT_EQ(first->cellText(10, 0), "Fettabscheider");
    EXPECT_EQ(first->gridRowHeight(10), 32);
    EXPECT_EQ(second->cellText(10, 0), "[<KEIN>]");
    EXPECT_EQ(second->gridRowHeight(10), 0);
    // Stored "sofort" and "Termin": the Termin rule runs last; its quarter and year
    // stay as stored although chamber 2 ticks its own Termin later.
    EXPECT_TRUE(box("chkVK%1FaekalTermin", 1)->isChecked());
    EXPECT_FALSE(box("chkVK%1FaekalSofort", 1)->isChecked());
    EXPECT_EQ(spin("aseVK%1FaekalQuartal", 1)->text(), "3");
    EXPECT_EQ(spin("aseVK%1FaekalJahr", 1)->text(), "2011");
    EXPECT_TRUE(spin("aseVK%1FaekalQuartal", 1)->isEnabled());
    EXPECT_TRUE(control<QPushButton>("agbVK1FKSNeu")->isEnabled());
    // Ticking Termin by hand fills in quarter 1. Loading a stored Termin must not do so, and a
    // NULL quarter stays empty beside the year 2012.
    EXPECT_TRUE(spin("aseVK%1FaekalQuartal", 2)->text().isEmpty());
    EXPECT_EQ(spin("aseVK%1FaekalJahr", 2)->text(), "2012");
    EXPECT_TRUE(box("chkVK%1FaekalnE", 3)->isChecked());

    // Abscheider 4 leaves the row as the earlier load made it (a reload without rebuilding).
    exec("UPDATE \"tblanl_vk\" SET \"Abscheider\" = 4 WHERE \"AnlID\" = ? AND \"VKNummer\" = 1", {anlId});
    window.FillForm();
    EXPECT_EQ(first->cellText(10, 0), "Fettabscheider");
    EXPECT_EQ(first->gridRowHeight(10), 32);
}

// ---- Customer lock ---------------------------------------------------------------------

TEST_F(MaintenanceLoadTest, TheLoadTakesTheCustomerLockOrOpensReadOnly) {
    // The holder the program writes for this workstation. It must not be empty, or the expected
    // lock texts below would name nobody.
    const QString own = OwnLockHolder();
    ASSERT_FALSE(own.isEmpty());

    // Free: taken, editable.
    TfrmWartungen& window = open(wrtId);
    // Holder, plant flag 0, maintenance flag 1: the maintenance window sets its own flag and
    // leaves the plant window's flag alone.
    EXPECT_EQ(lockRow(), own + "|0|1");
    EXPECT_FALSE(ReadOnlyMode);
    EXPECT_TRUE(window.agbSpeichern->isEnabled());
    EXPECT_EQ(window.body()->palette().color(QPalette::Window), QColor(0xB4, 0xBB, 0xC5));
    EXPECT_TRUE(services->dialogs.empty());

    // Held by the own plant window: taken again; closing takes only the own flag.
    setLock(own, 1, 0);
    // The row already carries the own holder with the plant flag. The load has to add the
    // maintenance flag without clearing the other, giving "|1|1".
    reload(window, wrtId);
    EXPECT_EQ(lockRow(), own + "|1|1");
    EXPECT_FALSE(ReadOnlyMode);

    // Held by another workstation, or by "- ": one dialog, read-only, the row stays.
    for (const QString& other : {QStringLiteral("192.0.2.99"), QStringLiteral("- ")}) {
        // "- " differs from the free mark "-" by one trailing blank and still counts as a foreign
        // holder.
        SCOPED_TRACE(other.toStdString());
        setLock(other, 1, 1);
        // Cleared in each round so that the size check counts the dialogs of this load alone.
        services->dialogs.clear();
        services->dialogAnswers.push_back(1);
        reload(window, wrtId);
        ASSERT_EQ(services->dialogs.size(), 1u);
        EXPECT_TRUE(services->dialogs[0].caption.endsWith("Kundendaten nicht editierbar"));
        EXPECT_EQ(services->dialogs[0].text,
                  QString::fromUtf8(
                      "Dieser Kunde wird zur Zeit von einem anderen Benutzer bearbeitet und ist daher "
                      "aus Sicherheitsgründen gesperrt.\r\r(Wenn Sie sicher sind, dass niemand diese "
                      "Daten bearbeitet, wenden Sie sich bitte an Ihren Administrator.)"));
        EXPECT_TRUE(shownReadOnly(window));
        // Both flags were set to 1 beforehand, so a load that touched the holder or either flag
        // would show here.
        EXPECT_EQ(lockRow(), other + "|1|1");
    }

    // A later load that finds the customer free is editable again.
    setLock("-");
    reload(window, wrtId);
    EXPECT_FALSE(ReadOnlyMode);
    EXPECT_TRUE(window.agbSpeichern->isEnabled());
    EXPECT_FALSE(window.isReadOnly());

    // Closing while another workstation holds the row leaves it unchanged.
    setLock("192.0.2.99", 0, 1);
    // The reload meets the foreign holder and raises the lock dialog, which takes this answer.
    services->dialogAnswers.push_back(1);
    reload(window, wrtId);
    window.setRatingIndex(0);
    window.close();
    // Delivers deferred deletions at once, so that a window waiting for its deletion is really
    // gone before the next checks. TearDown then finds no window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmWartungen(), nullptr);
    EXPECT_EQ(lockRow(), "192.0.2.99|0|1");
}

TEST_F(MaintenanceLoadTest, AMissingCustomerRowOpensReadOnlyAndAnotherCustomerReleasesTheFirst) {
    TfrmWartungen& window = open(wrtId);
    ASSERT_EQ(lockRow(), OwnLockHolder() + "|0|1");
    // A maintenance of another customer: the first customer's lock goes.
    const int other = valueOf("SELECT MIN(w.\"WrtID\") FROM \"tblwrt\" w JOIN \"tblanl\" a ON a.\"AnlID\" = "
                              "w.\"AnlID\" WHERE a.\"KundenID\" <> ?",
                              {kundenId})
                          .toInt();
    // An empty query result converts to 0, so this stops the test if all maintenances belong to
    // the first customer.
    ASSERT_GT(other, 0);
    const int otherCustomer =
        valueOf("SELECT a.\"KundenID\" FROM \"tblwrt\" w JOIN \"tblanl\" a ON a.\"AnlID\" = "
                "w.\"AnlID\" WHERE w.\"WrtID\" = ?",
                {other})
            .toInt();
    // The id differs from the one shown, so reload() rebuilds the form. lockRow() still reads the
    // first customer's row, which must be back at "-|0|0".
    reload(window, other);
    EXPECT_EQ(lockRow(), "-|0|0");
    // Removes the customer of the maintenance now shown. The next reload uses the same id and so
    // goes through "Einlesen".
    exec("DELETE FROM \"tblkunden\" WHERE \"KundenID\" = ?", {otherCustomer});

    services->dialogAnswers.push_back(1);
    reload(window, other);
    // The dialog list was not cleared in this test, so a size of 1 also proves that the two
    // earlier loads raised no message.
    EXPECT_EQ(services->dialogCaptions().size(), 1);
    EXPECT_TRUE(window.aedIPAdresse->text().isEmpty());
    EXPECT_TRUE(shownReadOnly(window));
}

TEST_F(MaintenanceLoadTest, ALoadThatCannotFinishLeavesTheWindowReadOnlyWithAMessage) {
    TfrmWartungen& window = open(wrtId);
    struct Case {
        const char* change;
        const char* text;
    };
    // The changes add up and are not undone. The bad date is still stored when the second case
    // expects the message about the process. The second case must also come before the third,
    // because it finds the plant through the tblwrt row that the third deletes.
    const Case cases[] = {
        {"UPDATE \"tblwrt\" SET \"Wartungstermin\" = '31.02.2010' WHERE \"WrtID\" = ?",
         "Das gespeicherte Wartungsdatum \"31.02.2010\" ist kein gültiges Datum."},
        {"UPDATE \"tblanl_bio\" SET \"DefAnlTypenID\" = NULL WHERE \"BioNummer\" = 1 AND \"AnlID\" = (SELECT "
         "\"AnlID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?)",
         "Reinigungsverfahren"},
        {"DELETE FROM \"tblwrt\" WHERE \"WrtID\" = ?", "nicht vollständig vorhanden."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Kept for the failure message only; it shows whether the lock was held before this case.
        const QString before = lockRow();
        exec(QString::fromLatin1(c.change), {wrtId});
        services->dialogs.clear();
        services->dialogAnswers.push_back(1);
        // A failed load empties the ids, so the maintenance id is put back before each FillForm,
        // which is called directly here and not through reload().
        window.aedWartungenID->setText(QString::number(wrtId));
        window.FillForm();
        ASSERT_EQ(services->dialogs.size(), 1u);
        EXPECT_TRUE(services->dialogs[0].caption.endsWith("Wartung nicht geladen"));
        EXPECT_TRUE(services->dialogs[0].text.contains(QString::fromUtf8(c.text)))
            << services->dialogs[0].text.toStdString();
        EXPECT_TRUE(shownReadOnly(window));
        // The lock of the shown customer is given back; the ids are gone.
        EXPECT_EQ(lockRow(), "-|0|0") << before.toStdString();
        EXPECT_TRUE(control<QLineEdit>("aedVK1ID")->text().isEmpty());
    }
}

// ---- Sludge shares -----------------------------------------------------------------------

TEST_F(MaintenanceLoadTest, SludgeSharesAreRoundedAndWeightedByVolume) {
    TfrmWartungen& window = open(wrtId);
    struct Part {
        int chamber;
        const char* depth;
        const char* bottom;
        const char* floating;
        const char* share;
    };
    // The share is (bottom + floating) / depth in percent, right-aligned to 8 characters. 1 / 32
    // is 3.125 % and shows 3,12; 1 / 160 is 0.625 % and shows 0,62, so these halves go to the even
    // digit. Chamber 9 gives 60 / 50 = 120 %, which is not capped. A missing depth gives 0,00, and
    // an empty floating value counts as 0.
    const Part parts[] = {
        {5, "32", "1", "0", "    3,12"},      {6, "160", "1", "", "    0,62"},
        {7, "120", "10", "5", "   12,50"},    {8, "3", "1", "1", "   66,67"},
        {9, "50", "40", "20", "  120,00"},    {10, "", "40", "20", "    0,00"},
        {4, "80,5", "10,5", "0", "   13,04"},
    };
    for (const Part& part : parts) {
        SCOPED_TRACE(part.chamber);
        // The four volumes are emptied first, since the total of the chamber is weighted by them.
        for (int k = 1; k <= 4; ++k)
            control<QLineEdit>(n("edtVK%1vk", part.chamber) + QString::number(k))->clear();
        control<ui::SpinEdit>(n("aseVK%1Wassertiefe", part.chamber) + "1")->setValueText(part.depth);
        control<ui::SpinEdit>(n("aseVK%1Bodenschlamm", part.chamber) + "1")->setValueText(part.bottom);
        control<ui::SpinEdit>(n("aseVK%1Schwimmschlamm", part.chamber) + "1")->setValueText(part.floating);
        // Leaving a field recomputes every chamber.
        Q_EMIT control<ui::SpinEdit>(n("aseVK%1Schwimmschlamm", part.chamber) + "1")->editingFinished();
        EXPECT_EQ(control<QLineEdit>(n("edtVK%1SchlammWasser", part.chamber) + "1")->text(), part.share);
        // Without a volume the whole chamber shows 0.
        EXPECT_EQ(control<QLineEdit>(n("edtVK%1SchlammWasser", part.chamber))->text(), "    0,00");
    }

    // Parts 1 and 2 of chamber 11 with 30 % and 60 %, volumes 2 and 1: 40 %.
    for (int k = 1; k <= 4; ++k)
        for (const char* field : {"aseVK11Wassertiefe", "aseVK11Bodenschlamm", "aseVK11Schwimmschlamm"})
            control<ui::SpinEdit>(QString::fromLatin1(field) + QString::number(k))->setValueText({});
    // Depth and bottom sludge of parts 1 and 2. The total is (2 * 30 + 1 * 60) / 3 = 40; parts 3
    // and 4 were emptied above and add nothing.
    const std::pair<const char*, const char*> measured[] = {{"100", "30"}, {"100", "60"}};
    for (int k = 1; k <= 2; ++k) {
        const QString part = QString::number(k);
        control<ui::SpinEdit>("aseVK11Wassertiefe" + part)->setValueText(measured[k - 1].first);
        control<ui::SpinEdit>("aseVK11Bodenschlamm" + part)->setValueText(measured[k - 1].second);
        control<QLineEdit>("edtVK11vk" + part)->setText(k == 1 ? "2" : "1");
    }
    // The signal comes from a field that has no part in the formula, which shows that leaving it
    // recomputes the shares too.
    Q_EMIT control<ui::SpinEdit>("aseVK11Angeschlossen")->editingFinished();
    EXPECT_EQ(control<QLineEdit>("edtVK11SchlammWasser")->text(), "   40,00");

    // Ticking "not required" of part 2 empties it after computing with its values.
    control<QCheckBox>("chkVK11Schlammspiegelmess2nE")->setChecked(true);
    EXPECT_TRUE(control<ui::SpinEdit>("aseVK11Wassertiefe2")->text().isEmpty());
    EXPECT_TRUE(control<ui::SpinEdit>("aseVK11Bodenschlamm2")->text().isEmpty());
    EXPECT_TRUE(control<QLineEdit>("edtVK11SchlammWasser2")->text().isEmpty());
    EXPECT_EQ(control<QLineEdit>("edtVK11SchlammWasser")->text(), "   40,00");
    // Now part 2 has no measurements and drops out together with its volume: 2 * 30 / 2 = 30. If
    // its volume of 1 still counted, the result would be 60 / 3 = 20.
    window.CalcSchlammWasser();
    EXPECT_EQ(control<QLineEdit>("edtVK11SchlammWasser")->text(), "   30,00");
    EXPECT_TRUE(control<QLineEdit>("edtVK11SchlammWasser2")->text().isEmpty());
}

// ---- Removal request rules and markers ------------------------------------------------------

TEST_F(MaintenanceLoadTest, RemovalRequestRulesKeepEachChamberConsistent) {
    // Starts all chambers without a request, so that the ticks below are what changes fields,
    // buttons and markers.
    for (int chamber = 1; chamber <= 12; ++chamber)
        setChamber(chamber,
                   "\"FaekalSchlAbfErf_sofort\" = 0, \"FaekalSchlAbfErf_Termin\" = 0, "
                   "\"FaekalSchlAbfErf_nE\" = 0, \"FaekalSchlAbfErf_K1\" = 0, \"FaekalSchlAbfErf_K2\" = 0, "
                   "\"LetzteFaekalSchlAbfNV\" = 0");
    TfrmWartungen& window = open(wrtId);
    // Gives the markers as three characters in the order sofort, Termin, Kammern, with x for
    // shown: "-xx" means Termin and Kammern. isHidden looks at the marker's own state, so a
    // chamber page that is not in front does not disturb the result.
    const auto markers = [&](int chamber) {
        QString shown;
        for (const char* marker : {"shpVK%1sofort", "shpVK%1Termin", "shpVK%1Kammern"})
            shown += control<QWidget>(n(marker, chamber))->isHidden() ? "-" : "x";
        return shown;
    };
    QPushButton* newRemoval1 = control<QPushButton>("agbVK1FKSNeu");
    EXPECT_FALSE(newRemoval1->isEnabled());
    EXPECT_FALSE(spin("aseVK%1FaekalQuartal", 1)->isEnabled());

    // Termin: 1 / 2000 in enabled fields, "Neue Abfuhr" on, both frames.
    box("chkVK%1FaekalTermin", 1)->setChecked(true);
    EXPECT_EQ(spin("aseVK%1FaekalQuartal", 1)->text(), "1");
    EXPECT_EQ(spin("aseVK%1FaekalJahr", 1)->text(), "2000");
    EXPECT_TRUE(spin("aseVK%1FaekalJahr", 1)->isEnabled());
    EXPECT_TRUE(newRemoval1->isEnabled());
    EXPECT_EQ(markers(1), "-xx");
    // Moves chamber 1 away from the defaults 1 and 2000. Otherwise a wrong reset caused by chamber
    // 2 would go unnoticed.
    spin("aseVK%1FaekalQuartal", 1)->setValueText("3");
    spin("aseVK%1FaekalJahr", 1)->setValueText("2011");

    // Chamber 2's Termin and sofort leave chamber 1 alone.
    box("chkVK%1FaekalTermin", 2)->setChecked(true);
    EXPECT_EQ(spin("aseVK%1FaekalQuartal", 1)->text(), "3");
    EXPECT_EQ(spin("aseVK%1FaekalJahr", 1)->text(), "2011");
    box("chkVK%1FaekalSofort", 3)->setChecked(true);
    // Chamber 2 keeps its button although the last tick was made on chamber 3.
    EXPECT_TRUE(control<QPushButton>("agbVK2FKSNeu")->isEnabled());

    // sofort on chamber 1: Termin cleared, quarter and year emptied and disabled.
    box("chkVK%1FaekalSofort", 1)->setChecked(true);
    EXPECT_FALSE(box("chkVK%1FaekalTermin", 1)->isChecked());
    EXPECT_TRUE(spin("aseVK%1FaekalQuartal", 1)->text().isEmpty());
    EXPECT_FALSE(spin("aseVK%1FaekalJahr", 1)->isEnabled());
    EXPECT_TRUE(newRemoval1->isEnabled());
    // "sofort" has replaced Termin among the markers. The one for the chamber parts stays as long
    // as no part is chosen.
    EXPECT_EQ(markers(1), "x-x");
    // A chamber part hides the frames.
    box("chkVK%1Kammer1", 1)->setChecked(true);
    EXPECT_EQ(markers(1), "---");

    // "z.Zt. nicht erforderlich" with sofort and part 2: both cleared, no marker.
    box("chkVK%1Kammer1", 1)->setChecked(false);
    box("chkVK%1Kammer2", 1)->setChecked(true);
    box("chkVK%1FaekalnE", 1)->setChecked(true);
    EXPECT_TRUE(box("chkVK%1FaekalnE", 1)->isChecked());
    EXPECT_FALSE(box("chkVK%1FaekalSofort", 1)->isChecked());
    EXPECT_FALSE(box("chkVK%1Kammer2", 1)->isChecked());
    EXPECT_FALSE(newRemoval1->isEnabled());
    EXPECT_EQ(markers(1), "---");

    // A part on chamber 5 clears chamber 5's "nicht erforderlich" only.
    box("chkVK%1FaekalnE", 5)->setChecked(true);
    box("chkVK%1Kammer3", 5)->setChecked(true);
    EXPECT_FALSE(box("chkVK%1FaekalnE", 5)->isChecked());
    // Chamber 1 still has its tick from above, which shows that the rule stays within one chamber.
    EXPECT_TRUE(box("chkVK%1FaekalnE", 1)->isChecked());

    // "n.v.": month and year emptied and disabled; unticking enables them empty.
    box("chkVK%1LetzteFaekalNV", 6)->setChecked(true);
    EXPECT_TRUE(spin("aseVK%1LetzteFaekalMonat", 6)->text().isEmpty());
    EXPECT_FALSE(spin("aseVK%1LetzteFaekalJahr", 6)->isEnabled());
    box("chkVK%1LetzteFaekalNV", 6)->setChecked(false);
    // isEnabledTo looks no further up than the chamber's page, so a disabled parent above it does
    // not spoil the check.
    EXPECT_TRUE(spin("aseVK%1LetzteFaekalMonat", 6)->isEnabledTo(window.chamber(6).tab()));
    EXPECT_TRUE(spin("aseVK%1LetzteFaekalJahr", 6)->text().isEmpty());

    // The reset unticks a ticked "n.v." and so enables month and year again.
    box("chkVK%1LetzteFaekalNV", 7)->setChecked(true);
    window.ClearForm();
    EXPECT_TRUE(spin("aseVK%1LetzteFaekalMonat", 7)->isEnabledTo(window.chamber(7).tab()));
    EXPECT_TRUE(spin("aseVK%1LetzteFaekalJahr", 7)->isEnabledTo(window.chamber(7).tab()));
    // The reset leaves the number 0 here, whereas unticking "n.v." by hand left the year empty.
    EXPECT_EQ(spin("aseVK%1LetzteFaekalJahr", 7)->valueText(), "0");

    // The firm's certificate boxes only set the markers.
    box("chkVK%1FaekalSofort", 8)->setChecked(true);
    // Hidden by hand so that its return proves the markers were worked out again. toggle() changes
    // the box whatever its state was, so the change always takes place.
    control<QWidget>("shpVK8sofort")->hide();
    control<QCheckBox>("chkWFDWA")->toggle();
    EXPECT_EQ(markers(8), "x-x");
}

// ---- "Neue Abfuhr" -----------------------------------------------------------------------

TEST_F(MaintenanceLoadTest, NeueAbfuhrFilesARemovalForThePlantChamber) {
    open(wrtId);
    // Removals are filed under the plant's chamber, not under the chamber of this maintenance, so
    // this id is the key for the checks below.
    const QString anlVkId = control<QLineEdit>("aedAnlagenVK1ID")->text();
    ASSERT_FALSE(anlVkId.isEmpty());
    // Joins the removals as "date/part 1/part 2/part 3/part 4/total", separated by semicolons. The
    // inner query sorts by id to list them in the order they were filed.
    const auto removals = [&] {
        return valueOf(
            "SELECT LIST(\"SollTermin\" || '/' || \"Kammer1\" || '/' || \"Kammer2\" || '/' || \"Kammer3\" "
            "|| '/' || \"Kammer4\" || '/' || \"Gesamtmenge\", ';') FROM (SELECT * FROM "
            "\"tblanl_vk_faekal\" WHERE \"AnlVKID\" = ? ORDER BY "
            "\"AnlVKFaekalID\")",
            {anlVkId.toInt()});
    };
    // Removes the stored removals so that the later comparisons see just the new ones.
    exec("DELETE FROM \"tblanl_vk_faekal\" WHERE \"AnlVKID\" = ?", {anlVkId.toInt()});
    // Sets up a request for parts 1 and 3. Part 2 is unticked on purpose and must be filed as 0
    // whatever its volume field holds.
    box("chkVK%1FaekalnE", 1)->setChecked(false);
    box("chkVK%1FaekalSofort", 1)->setChecked(true);
    control<QCheckBox>("chkVK1Kammer1")->setChecked(true);
    control<QCheckBox>("chkVK1Kammer2")->setChecked(false);
    control<QCheckBox>("chkVK1Kammer3")->setChecked(true);
    control<QLineEdit>("edtVK1vk1")->setText("1,5");
    control<QLineEdit>("edtVK1vk3")->setText("0,75");
    QPushButton* newRemoval = control<QPushButton>("agbVK1FKSNeu");

    // One answer for each of the two clicks. AnlagenOpen tells the program whether the plant
    // window is open; when it is, the message must also mention "Einlesen".
    services->dialogAnswers = {1, 1};
    main->AnlagenOpen = false;
    newRemoval->click();
    main->AnlagenOpen = true;
    newRemoval->click();
    main->AnlagenOpen = false;
    ASSERT_EQ(services->dialogs.size(), 2u);
    EXPECT_EQ(services->dialogs[0].text, QString::fromUtf8("Fäkalschlammabfuhr angelegt"));
    EXPECT_TRUE(services->dialogs[1].text.contains("\"Einlesen\""));
    // An immediate request is dated today. The date comes from the scripted clock, so the test
    // does not depend on the day it runs.
    const QString today = services->clock.date().toString("dd.MM.yyyy");
    // Volumes 1.5 and 0.75 give the total 2.25, with four decimals from the database.
    const QString row = today + "/1.5000/0.0000/0.7500/0.0000/2.2500";
    // Commas are turned into points so that either decimal sign matches. The same row twice shows
    // that a second click files another removal and does not replace the first.
    EXPECT_EQ(removals().replace(",", "."), row + ";" + row);

    // Termin 4 / 2012: the first day of the quarter.
    exec("DELETE FROM \"tblanl_vk_faekal\" WHERE \"AnlVKID\" = ?", {anlVkId.toInt()});
    // Ticking Termin clears "sofort", so the date now comes from quarter and year. Quarter 4
    // starts in month (4 - 1) * 3 + 1 = 10.
    box("chkVK%1FaekalTermin", 1)->setChecked(true);
    spin("aseVK%1FaekalQuartal", 1)->setValueText("4");
    spin("aseVK%1FaekalJahr", 1)->setValueText("2012");
    services->dialogAnswers = {1};
    newRemoval->click();
    EXPECT_TRUE(removals().startsWith("01.10.2012/"));

    // A date that is not complete, and a read-only window, are refused.
    exec("DELETE FROM \"tblanl_vk_faekal\" WHERE \"AnlVKID\" = ?", {anlVkId.toInt()});
    services->dialogs.clear();
    // Termin stays ticked but loses its year, so no date can be formed.
    spin("aseVK%1FaekalJahr", 1)->setValueText({});
    services->dialogAnswers = {1};
    newRemoval->click();
    ReadOnlyMode = true;
    // The year is filled in again, which leaves the read-only mode as the one reason for the
    // second refusal.
    spin("aseVK%1FaekalJahr", 1)->setValueText("2012");
    services->dialogAnswers = {1};
    newRemoval->click();
    // The mode is global and would otherwise carry over into the rest of the test and the
    // clean-up.
    ReadOnlyMode = false;
    ASSERT_EQ(services->dialogs.size(), 2u);
    EXPECT_TRUE(services->dialogs[0].text.contains("vollständig"));
    EXPECT_TRUE(services->dialogs[1].text.contains("schreibgeschützt"));
    // Neither refused click may have filed a row.
    EXPECT_TRUE(removals().isEmpty());
}

} // namespace
