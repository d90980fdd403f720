// Loading a maintenance into the window: the frame of FillForm, the header,
// the technicians, the chamber tabs and the customer lock.

#include "uFormWartungen.h"

#include "core/uFormDialog.h"
#include "core/uLocks.h"
#include "core/uMisc.h"

#include "store/MaintenanceLoadStore.h"

#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/db/Transaction.h"
#include "platform/text/NumberText.h"
#include "platform/text/Utf8.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StringGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace k4::maintenance {

using core::dbMain;
using core::kOkButton;
using core::ShowDialog;
using store::MaintenanceLoadRecord;
using store::RowValues;
using text::s;

namespace {

const QString kNotLoadedTitle = s("Wartung nicht geladen");
const QString kReadOnlyNote = s("Das Formular ist schreibgeschützt; es wird nichts gespeichert.");

// Adds the read-only note to a reason. stopLoad shows its message unchanged, so whoever throws a
// MaintenanceLoadStop in this unit wraps the reason here first.
QString notLoaded(const QString& reason) {
    return reason + QStringLiteral("\r\r") + kReadOnlyNote;
}

// The colour the window is created with; maroon while it is read-only.
const QColor kWindowColour(0xB4, 0xBB, 0xC5);

// The id in a hidden identity edit; none for empty, blank or other text.
std::optional<int> idIn(const QLineEdit* edit) {
    // toInt alone returns 0 for bad text, so the flag is what separates a real "0" from no number:
    // " 42 " gives 42, while "" and "4a" give none.
    bool isNumber = false;
    const int id = edit->text().trimmed().toInt(&isNumber);
    return isNumber ? std::optional<int>(id) : std::nullopt;
}

QString textOf(const RowValues& row, const char* column) {
    const QVariant value = row.value(QString::fromLatin1(column));
    return value.isNull() ? QString() : value.toString();
}

// NULL counts as 0. FillVKs relies on this: a chamber row without a VKNummer reads as 0, falls
// outside 1 to 12 and is skipped.
qint64 integerOf(const RowValues& row, const char* column) {
    const QVariant value = row.value(QString::fromLatin1(column));
    return value.isNull() ? 0 : value.toLongLong();
}

// A stored value as the window shows it: numbers with a decimal comma, as
// the database layer writes them ("80,5").
QVariant shownNumber(const QVariant& value) {
    // Only text is converted; a value that already has a numeric or date type goes to the field as
    // it is.
    if (value.typeId() != QMetaType::QString)
        return value;
    const QString textValue = value.toString();
    // The parse only decides whether the text is a number. The stored digits themselves are kept,
    // so an accepted "80.50" shows as "80,50" with its trailing zero, and text that does not parse
    // keeps its dots.
    return text::parseDecimalComma(textValue) ? QVariant(QString(textValue).replace(QLatin1Char('.'), QLatin1Char(',')))
                                              : value;
}

} // namespace

// ---- FillForm -------------------------------------------------------------------

void TfrmWartungen::FillForm() {
    // Must come before the ids are read: it empties the previous record but spares the two edits
    // that name the one to load.
    resetBeforeLoad();
    try {
        const std::optional<int> anlId = idIn(aedAnlagenID);
        const std::optional<int> wrtId = idIn(aedWartungenID);
        if (!anlId || !wrtId)
            throw MaintenanceLoadStop(notLoaded(s("Es ist keine gültige Wartung ausgewählt.")));
        // 1. Statements: the whole record in one read-only transaction.
        db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
        const MaintenanceLoadRecord record = store::MaintenanceLoadStore::load(transaction, *anlId, *wrtId);
        // The record is complete in memory from here on, so no transaction stays open while the
        // controls are filled or while lockStep waits on its dialog.
        transaction.commit();
        // 2. to 7.
        fillHeader(record);
        // 8. The chamber tabs and the customer lock.
        FillVKs(record);
        // 9.
        fillRemarks(record);
        // 10.
        loadStages(record);
        // 11.
        loadFurtherTreatment(record);
        // By now FillVKs has run lockStep, so a stop from here on can happen while the customer
        // lock is held; stopLoad gives it back.
        loadOtherChecks(record);
        loadSampleAndRating(record);
    } catch (const MaintenanceLoadStop& stop) {
        stopLoad(stop.message());
    } catch (const db::DbError& error) {
        // The details of the database error go to the log; the user gets a general sentence
        // instead.
        db::logDbError(error);
        stopLoad(notLoaded(s("Die Wartung konnte wegen eines Datenbankfehlers nicht vollständig geladen werden.")));
    }
}

void TfrmWartungen::resetBeforeLoad() {
    ClearForm();
    // Clears the key fields, so that no id of the previous record survives into a load that stops
    // halfway.
    forEachField([this](const BoundMaintenanceField& bound) {
        if (!bound.isBound() || bound.field->data.kind != ui::FieldKind::Key)
            return;
        // Compared by control, not by name. These two hold the request itself, and FillForm reads
        // them right after this reset.
        if (bound.control == aedWartungenID || bound.control == aedAnlagenID)
            return;
        ui::FieldBinder::clear(bound.binding());
    });
    // fillHeader sets this label only after its first checks, so a load stopped there would
    // otherwise still show the previous record's mark.
    lblManuell->hide();
}

void TfrmWartungen::stopLoad(const QString& message) {
    ReadOnlyMode = true;
    showReadOnly(true);
    // Given back before the dialog, so the customer is not kept locked until the user answers it.
    // Does nothing when no lock is held.
    releaseLock();
    ShowDialog(kNotLoadedTitle, message, kOkButton);
}

// Changes only the look and the save button. ReadOnlyMode, which isReadOnly() reports, is set
// separately by the callers, and the two have to agree.
void TfrmWartungen::showReadOnly(bool readOnly) {
    setReadOnly(readOnly);
    QPalette palette = body()->palette();
    palette.setColor(QPalette::Window, readOnly ? readOnlyColour() : kWindowColour);
    body()->setPalette(palette);
    agbSpeichern->setEnabled(!readOnly);
}

bool TfrmWartungen::fillBoundFields(const QString& table, int number, const RowValues& row) {
    bool shown = true;
    for (const BoundMaintenanceField& bound : m_fields) {
        if (!bound.isBound() || bound.number != number || bound.field->data.table != table ||
            bound.field->data.column.isEmpty())
            continue;
        // A row with some columns touches only their fields, which lets fillHeader pass a single
        // column. An empty row passes this test and so resets every matching field.
        if (!row.isEmpty() && !row.contains(bound.field->data.column))
            continue;
        const QVariant value = row.value(bound.field->data.column);
        // fill stands before the && so that it runs even after an earlier field has failed; one
        // bad date does not keep the remaining fields from being filled.
        shown = ui::FieldBinder::fill(bound.binding(), shownNumber(value)) && shown;
    }
    return shown;
}

// ---- Header and technicians -----------------------------------------------------

void TfrmWartungen::fillHeader(const MaintenanceLoadRecord& record) {
    const QString missing = s("Die Wartung oder ihre Anlage ist in der Datenbank nicht vollständig vorhanden");
    if (!record.hasPlant() || !record.hasMaintenance())
        throw MaintenanceLoadStop(notLoaded(missing + QStringLiteral(".")));
    // 2. Identity.
    if (record.plant.value(QStringLiteral("KundenID")).isNull())
        throw MaintenanceLoadStop(notLoaded(missing + s(": die Anlage nennt keinen Kunden.")));
    aedAnlagenID->setText(textOf(record.plant, "AnlID"));
    // lockStep later reads the customer to lock from this edit, so it has to be filled before
    // FillVKs runs.
    aedKundenID->setText(textOf(record.plant, "KundenID"));
    aedIPAdresse->setText(textOf(record.customer, "IPAdresse"));
    lblManuell->setVisible(integerOf(record.maintenance, "ManuellAngelegt") == 1);
    // 3. The operator as recorded with the maintenance.
    edtBetreiber->setText(textOf(record.operatorSnapshot, "Nachname") + QStringLiteral(", ") +
                          textOf(record.operatorSnapshot, "Vorname"));
    // 4. The first stage's process type.
    const QVariant firstType =
        MaintenanceLoadRecord::numbered(record.plantStages, QStringLiteral("BioNummer"), 1)
            .value(QStringLiteral("DefAnlTypenID"));
    if (firstType.isNull())
        throw MaintenanceLoadStop(
            notLoaded(missing + s(": der ersten biologischen Stufe ist kein Reinigungsverfahren zugeordnet.")));
    edtVerfahren->setText(textOf(record.processType(firstType), "Bezeichnung"));
    // 5. The date.
    const QString date = textOf(record.maintenance, "Wartungstermin");
    // The one-column row limits the fill to the date field. A stop here comes before lockStep, so
    // no lock has been taken for this record yet.
    if (!fillBoundFields(QStringLiteral("tblwrt"), 1, {{QStringLiteral("Wartungstermin"), date}}))
        throw MaintenanceLoadStop(
            notLoaded(s("Das gespeicherte Wartungsdatum \"%1\" ist kein gültiges Datum.").arg(date)));
    // 6. The list of technicians, rebuilt only when the staff table has rows.
    if (!record.staff.empty()) {
        // Clearing the list also drops the name shown, which is why the stored technician is
        // filled in only after the rebuild.
        acbBeauftragter->clear();
        for (const RowValues& person : record.staff)
            acbBeauftragter->addItem(textOf(person, "Nachname") + QStringLiteral(", ") + textOf(person, "Vorname"));
    }
    // 7. The technician as stored, also a name the list does not hold.
    (void)fillBoundFields(QStringLiteral("tblwrt"), 1,
                          {{QStringLiteral("Wartungsbeauftragter"),
                            record.maintenance.value(QStringLiteral("Wartungsbeauftragter"))}});
}

void TfrmWartungen::fillRemarks(const MaintenanceLoadRecord& record) {
    const QString remarks = textOf(record.maintenance, "BehobeneMaengel");
    // Each chamber memo gets the same text. A save takes the remarks from the memo of the page
    // shown, so they must agree whichever tab is open.
    for (const std::unique_ptr<ChamberTab>& chamber : m_chambers)
        chamber->remarks()->setText(remarks);
    control<ui::NotesMemo>("memSonstigesBemerkungen")->setText(remarks);
}

// ---- Chamber tabs ---------------------------------------------------------------

void TfrmWartungen::FillVKs(const MaintenanceLoadRecord& record) {
    // The first twelve rows, in the order read; a later row of the same chamber wins.
    const std::size_t rows = std::min<std::size_t>(record.chambers.size(), 12);
    // The limit counts rows read, not rows used: a skipped row still takes one of the twelve
    // places, and a thirteenth row is ignored even if its number is valid.
    for (std::size_t index = 0; index < rows; ++index) {
        const RowValues& row = record.chambers[index];
        const qint64 number = integerOf(row, "VKNummer");
        if (number < 1 || number > 12)
            continue;
        // Tab and plant chamber are found by VKNummer, not by position: a first row with number 3
        // goes to chamber 3.
        fillChamber(chamber(static_cast<int>(number)), row,
                    MaintenanceLoadRecord::numbered(record.plantChambers, QStringLiteral("VKNummer"), number));
    }
    // Runs once after the loop and covers all twelve tabs, including those the record has no row
    // for.
    CalcSchlammWasser();
    SetYellowShapes();
    lockStep();
}

void TfrmWartungen::fillChamber(ChamberTab& chamber, const RowValues& row, const RowValues& plantChamber) {
    (void)chamber;
    (void)row;
    (void)plantChamber;
}

void TfrmWartungen::CalcSchlammWasser() {
    for (const std::unique_ptr<ChamberTab>& tab : m_chambers)
        tab->computeSludgeShares();
}

void TfrmWartungen::SetYellowShapes() {}

// ---- Customer lock --------------------------------------------------------------

void TfrmWartungen::lockStep() {
    // Decides whether the window is editable. With customer 7 locked and a record of customer 9
    // loaded, the lock on 7 is released first and then 9 is tried; for the same customer the lock
    // is kept and taken again.
    const std::optional<int> kundenId = idIn(aedKundenID);
    // A maintenance of another customer: the previous customer's lock goes.
    if (m_lock && (!kundenId || m_lock->kundenId != *kundenId))
        releaseLock();
    const QString holder = core::OwnLockHolder();
    // Without a valid customer id nothing is requested, and the window goes read-only just as when
    // the lock is refused.
    if (kundenId && core::TakeCustomerLock(*kundenId, core::LockKind::Maintenance, holder)) {
        m_lock = HeldLock{*kundenId, holder};
        ReadOnlyMode = false;
        showReadOnly(false);
        return;
    }
    // Only forgets the lock, without releasing it: the request was refused, so saves must no
    // longer count on holding it.
    m_lock.reset();
    ShowDialog(QStringLiteral("Kundendaten nicht editierbar"),
               s("Dieser Kunde wird zur Zeit von einem anderen Benutzer bearbeitet und ist daher aus "
                 "Sicherheitsgründen gesperrt.\r\r(Wenn Sie sicher sind, dass niemand diese Daten "
                 "bearbeitet, wenden Sie sich bitte an Ihren Administrator.)"),
               kOkButton);
    ReadOnlyMode = true;
    showReadOnly(true);
}

void TfrmWartungen::releaseLock() {
    // The exchange empties m_lock before the release, so a second call does nothing. The stored
    // holder text is passed back so that it matches the one the lock was taken with.
    if (const std::optional<HeldLock> held = std::exchange(m_lock, std::nullopt))
        core::ReleaseCustomerLock(held->kundenId, core::LockKind::Maintenance, held->holder);
}

} // namespace k4::maintenance
