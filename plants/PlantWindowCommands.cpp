// The plant commands of the plant window: the chooser and the step buttons,
// saving, reading again, the report, the export, and creating and deleting a plant.

#include "uFormAnlagen.h"

#include "core/uConfig.h"
#include "core/uFormDialog.h"
#include "core/uMain.h"
#include "core/uMisc.h"
#include "core/uReports.h"

#include "store/LookupStore.h"
#include "store/MaintenanceStore.h"
#include "store/PlantCreation.h"

#include "platform/db/DbLog.h"
#include "platform/db/Transaction.h"
#include "platform/ui/ColumnComboBox.h"

#include <QCheckBox>

namespace k4::plants {

using core::DatabaseConnectString;
using core::dbMain;
using core::kOkButton;
using core::ReportLogoRule;
using core::ShowDialog;
using core::TConfiguration;
using core::TReports;

using store::LookupStore;
using store::MaintenanceStore;
using store::PlantCreation;

void TfrmAnlagen::ccbBundeslandChange() {
    // While the list is open the selection may still move; the dependent lists are refilled once
    // it is closed.
    if (ccbBundesland->isDroppedDown())
        return;
    refillStateLists();
}

void TfrmAnlagen::agbSpeichernClick() {
    // The check runs before the save, and each of them tells the user why it stopped. The chooser
    // is filled again afterwards because the saved values may change its entries, and refilling
    // can lose the selection, so the plant shown is selected once more.
    if (!FormOkay() || !SavePlant())
        return;
    FillCombo();
    selectShownPlant();
}

void TfrmAnlagen::selectShownPlant() {
    // If the plant has no entry in the chooser, the first entry is selected instead.
    if (!cmbAuswahl->selectId(QString::number(shownPlantId())))
        cmbAuswahl->setCurrentIndex(0);
    setStepButtons();
}

void TfrmAnlagen::cmbAuswahlChange() {
    if (cmbAuswahl->isDroppedDown())
        return;
    // The target is read before the save because the steps that follow may move the chooser's
    // selection; it is put back before loadAll reads it.
    const QString target = cmbAuswahl->currentId();
    if (!saveShownPlant()) {
        // The plant shown stays, and the chooser says so.
        selectShownPlant();
        return;
    }
    // The lock belongs to the plant being left. It has to go after the save, which needs it, and
    // before the load, which drops the window's note of it without freeing it.
    releaseLock();
    cmbAuswahl->selectId(target);
    loadAll();
    FillCombo();
    selectShownPlant();
}

bool TfrmAnlagen::ChangeToSelectedPlant() {
    // The request is taken and blanked at once, so it is used up even if the save below fails and
    // the window stays on its plant.
    const QString target = selectedAnlId().trimmed();
    setSelectedAnlId(QStringLiteral(" "));
    // With no plant in the window there is nothing to save, so the step is skipped. A failed save
    // returns false and leaves plant, lock and edits as they are.
    if (!AnlagenEmpty && !saveShownPlant()) {
        selectShownPlant();
        return false;
    }
    releaseLock();
    FillCombo();
    // The list is filled again first, so that a plant created since the last filling can be found
    // in it. A target without an entry falls back to the first plant.
    if (!cmbAuswahl->selectId(target))
        cmbAuswahl->setCurrentIndex(0);
    showSelectedPlant();
    selectShownPlant();
    return true;
}

// Runs the change handler directly, so a step button takes the same path as the chooser: save,
// release, load. If the save fails, the handler moves the chooser back to the plant shown.
void TfrmAnlagen::stepTo(int index) {
    cmbAuswahl->setCurrentIndex(index);
    cmbAuswahlChange();
}

// Reads the plant shown again; unsaved edits are dropped without a question.
void TfrmAnlagen::agbEinlesenClick() {
    // Kept in a local variable because loadPlant clears the form first, which sets the shown id to
    // 0.
    const int shown = shownPlantId();
    cmbAuswahl->selectId(QString::number(shown));
    loadPlant(shown);
    fillPlantParts();
}

// The stored state of the plant as a report; unsaved edits are not saved first.
void TfrmAnlagen::agbReportAnlagenClick() {
    TConfiguration configuration;
    configuration.Load();
    TReports reports;
    reports.DatabaseName = DatabaseConnectString();
    // No value means the report is given up, which differs from a value of false: that one goes on
    // and is passed to the report.
    const std::optional<bool> logo = ReportLogoRule();
    if (!logo)
        return;
    if (!reports.LoadReport(QStringLiteral("R04_QX4.fr3")))
        return;
    if (reports.PrepareReport(true, shownPlantId(), true, true, *logo, QStringLiteral("logo.jpeg"),
                              QStringLiteral("Erstellt mit Ravek Version ") + configuration.ProgramVersion,
                              QStringLiteral("normal.fs3")) == 1)
        reports.ShowReport();
}

// The shown plant as it is stored, with its customer, into a transfer file.
void TfrmAnlagen::agbExportAnlagenClick() {
    if (core::frmMain())
        core::frmMain()->ExportPlants({{shownPlantId(), shownCustomerId()}});
}

// Returns the new id once the creation is committed. On a database error the user is told and the
// error is thrown on, so a caller never goes on with an id that does not exist.
int CreatePlantRecordTellingFailure() {
    try {
        db::Transaction transaction(dbMain());
        const int anlId = PlantCreation::create(transaction);
        transaction.commit();
        return anlId;
    } catch (const db::DbError& error) {
        ShowDialog(QStringLiteral("Anlage nicht erstellt"),
                   QStringLiteral("Die Anlage konnte nicht erstellt werden; in der Datenbank wurde nichts "
                                  "geändert. Grund: ") +
                       error.message(),
                   kOkButton);
        throw;
    }
}

void TfrmAnlagen::agbAnlageNeuClick() {
    const int answer = ShowDialog(
        QStringLiteral("Neue Anlage erstellen"),
        QStringLiteral(
            "Wenn Sie eine neue Anlage erstellen, gehen eventuell gemachte Änderungen der jetzigen "
            "Anlage verloren. Möchten Sie diese Anlagendaten vorher speichern?"),
        {true, QStringLiteral("&Ja"), QStringLiteral("Anlagendaten vorher speichern")},
        {true, QStringLiteral("&Nein"), QStringLiteral("Anlagendaten nicht vorher speichern")},
        {true, QStringLiteral("&Abbrechen"), QStringLiteral("Abrechen")});
    // The first button saves and goes on, the second goes on without saving. Any other answer,
    // such as cancel, leaves the window unchanged.
    if (answer != sys::kDialogFirst && answer != sys::kDialogSecond)
        return;
    // A refused check or a failed save has told the user; the edits stay, no plant is created.
    if (answer == sys::kDialogFirst && !saveShownPlant())
        return;
    const int anlId = CreatePlantRecordTellingFailure();
    // The id must be set before the form is rebuilt, since it names the plant that is wanted next.
    setSelectedAnlId(QString::number(anlId));
    ReBuildForm();
    raise();
    repaint();
    ShowFirstPage();
}

void TfrmAnlagen::agbAnlageLoeschenClick() {
    const QString refused = QStringLiteral("Anlage nicht gelöscht");
    if (AnlagenReadOnly) {
        ShowDialog(refused,
                   QStringLiteral("Die Anlage wird schreibgeschützt angezeigt und kann daher nicht gelöscht "
                                  "werden."),
                   kOkButton);
        return;
    }
    const int anlId = shownPlantId();
    // Counted in a short read transaction that ends with the block, so none stays open while a
    // dialog waits for the user.
    int maintenances = 0;
    {
        db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
        maintenances = MaintenanceStore::count(transaction, anlId);
        transaction.commit();
    }
    // Either condition is enough to refuse. An inactive plant with 2 maintenances is refused with
    // the number 2, an active one without maintenances with the number 0. The tick is read from
    // the window, so an unsaved change of it counts.
    if (qobject_cast<QCheckBox*>(control(QStringLiteral("chkIstAktiv")))->isChecked() || maintenances > 0) {
        ShowDialog(
            refused,
            QStringLiteral("Anlagen können nicht gelöscht werden, wenn zugehörige Wartungen (Anzahl: %1) "
                           "existieren oder die Anlage als aktiv gekennzeichnet ist.")
                .arg(maintenances),
            kOkButton);
        return;
    }
    if (ShowDialog(QStringLiteral("Anlage löschen"), QStringLiteral("Möchten Sie diese Anlage löschen?"),
                   {true, QStringLiteral("&Ja"), QStringLiteral("Anlage löschen")},
                   {true, QStringLiteral("&Nein"), QStringLiteral("Anlage nicht löschen")}) !=
        sys::kDialogFirst)
        return;
    try {
        db::Transaction transaction(dbMain());
        PlantCreation::remove(transaction, anlId);
        transaction.commit();
    } catch (const db::DbError& error) {
        db::logDbError(error);
        ShowDialog(refused,
                   QStringLiteral("Die Anlage konnte nicht gelöscht werden; in der Datenbank wurde nichts "
                                  "geändert. Grund: ") +
                       error.message(),
                   kOkButton);
        return;
    }
    // The deleted plant's lock row is shared with other plants and stays as it is.
    m_lock.reset();
    // Counted after the deletion is committed. With no plant left the window marks itself empty
    // and closes; otherwise the chooser is refilled without the deleted plant before the form is
    // rebuilt.
    int plants = 0;
    {
        db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
        plants = LookupStore::plantCount(transaction);
        transaction.commit();
    }
    if (plants == 0) {
        AnlagenEmpty = true;
        close();
        return;
    }
    FillCombo();
    ReBuildForm();
}

} // namespace k4::plants
