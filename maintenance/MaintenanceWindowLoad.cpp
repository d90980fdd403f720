// Loading a maintenance into the window: the frame of FillForm, the header,
// the technicians, the steps that hand the record to the pages, and the
// customer lock.

#include "uFormWartungen.h"

#include "PageSupport.h"

#include "core/RecordLocks.h"
#include "core/uFormDialog.h"
#include "core/uMain.h"
#include "core/uMisc.h"

#include "store/ChamberStore.h"
#include "store/MaintenanceLoadStore.h"

#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/db/EventGuard.h"
#include "platform/db/Transaction.h"
#include "platform/sys/SystemServices.h"
#include "platform/text/DateText.h"
#include "platform/text/Utf8.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/StringGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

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

QString notLoaded(const QString& reason) {
    return TfrmWartungen::notLoadedMessage(reason);
}

// The colour the window is created with; maroon while it is read-only.
const QColor kWindowColour(0xB4, 0xBB, 0xC5);

// The id in a hidden identity edit; none for empty, blank or other text.
std::optional<int> idIn(const QLineEdit* edit) {
    // The flag separates a typed 0 from text that is no number, since toInt returns 0 for both: "
    // 42 " gives 42, "0" gives 0, "" and "4a" give none.
    bool isNumber = false;
    const int id = edit->text().trimmed().toInt(&isNumber);
    return isNumber ? std::optional<int>(id) : std::nullopt;
}

QString textOf(const RowValues& row, const char* column) {
    const QVariant value = row.value(QString::fromLatin1(column));
    return value.isNull() ? QString() : value.toString();
}

// NULL becomes 0, which FillVKs relies on: a row without a VKNummer falls outside 1 to 12 and is
// skipped.
qint64 integerOf(const RowValues& row, const char* column) {
    const QVariant value = row.value(QString::fromLatin1(column));
    return value.isNull() ? 0 : value.toLongLong();
}

} // namespace

// ---- FillForm -------------------------------------------------------------------

QString TfrmWartungen::notLoadedMessage(const QString& reason) {
    return reason + QStringLiteral("\r\r") + kReadOnlyNote;
}

// Reads the whole record first, then fills the window from memory in a fixed order: the header
// supplies the customer id that the lock step in FillVKs needs. Any step may throw
// MaintenanceLoadStop; both handlers end in stopLoad, so a half-filled window is left read-only.
void TfrmWartungen::FillForm() {
    // Restores the former value on every way out, exceptions included, so a load started inside
    // another loading phase does not end that phase early.
    const QScopedValueRollback loading(m_loading, true);
    m_shownWrtId = 0;
    resetBeforeLoad();
    try {
        const std::optional<int> anlId = idIn(aedAnlagenID);
        const std::optional<int> wrtId = idIn(aedWartungenID);
        if (!anlId || !wrtId)
            throw MaintenanceLoadStop(notLoaded(s("Es ist keine gültige Wartung ausgewählt.")));
        // 1. Statements: the whole record in one read-only transaction.
        db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
        const MaintenanceLoadRecord record = store::MaintenanceLoadStore::load(transaction, *anlId, *wrtId);
        // The reading transaction ends before the first control is filled, so it is not held open
        // while FillVKs shows its message about a locked customer.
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
        loadLaterPages(record);
        // Set only after the last page is filled; a stopped load leaves 0, which stands for no
        // maintenance shown.
        m_shownWrtId = *wrtId;
    } catch (const MaintenanceLoadStop& stop) {
        stopLoad(stop.message());
    } catch (const db::DbError& error) {
        // The details go to the log; the user gets a general sentence without the database's own
        // text.
        db::logDbError(error);
        stopLoad(notLoaded(
            s("Die Wartung konnte wegen eines Datenbankfehlers nicht vollständig geladen werden.")));
    }
}

void TfrmWartungen::resetBeforeLoad() {
    ClearForm();
    // Hidden keys are cleared one by one so that no id of the previous record survives into this
    // load and directs a later write to the wrong row.
    forEachField([this](const BoundMaintenanceField& bound) {
        if (!bound.isBound() || bound.field->data.kind != ui::FieldKind::Key)
            return;
        // These two edits are the input of the load: FillForm reads them right after this reset,
        // so clearing them would stop every load.
        if (bound.control == aedWartungenID || bound.control == aedAnlagenID)
            return;
        ui::FieldBinder::clear(bound.binding());
    });
    lblManuell->hide();
}

// Blocks writing before the lock is given up, so the window is never writable without it, and
// shows the message last. The lock may stem from this load, when a page after FillVKs failed, or
// from the maintenance shown before; without a lock releaseLock does nothing.
void TfrmWartungen::stopLoad(const QString& message) {
    ReadOnlyMode = true;
    showReadOnly(true);
    releaseLock();
    ShowDialog(kNotLoadedTitle, message, kOkButton);
}

// Changes only what the user sees and can operate. ReadOnlyMode, which the save and the removal
// command test, is separate, so callers set both together.
void TfrmWartungen::showReadOnly(bool readOnly) {
    setReadOnly(readOnly);
    QPalette palette = body()->palette();
    palette.setColor(QPalette::Window, readOnly ? readOnlyColour() : kWindowColour);
    body()->setPalette(palette);
    agbSpeichern->setEnabled(!readOnly);
}

// Fills the bound fields of one table and tab number from a row. An empty row passes a null value
// to each matching field. Returns false when at least one value could not be shown; the caller
// decides whether that stops the load.
bool TfrmWartungen::fillBoundFields(const QString& table, int number, const RowValues& row) {
    bool shown = true;
    for (const BoundMaintenanceField& bound : m_fields) {
        if (!bound.isBound() || bound.number != number || bound.field->data.table != table ||
            bound.field->data.column.isEmpty())
            continue;
        // A column missing from a non-empty row leaves its field untouched. That lets fillHeader
        // pass a row with the date alone, and later one with the technician alone, without
        // disturbing the other fields of tblwrt.
        if (!row.isEmpty() && !row.contains(bound.field->data.column))
            continue;
        const QVariant value = row.value(bound.field->data.column);
        // The call stands left of the && so that it still runs after an earlier failure; the other
        // way round, the first bad value would keep the remaining fields from being filled.
        shown = ui::FieldBinder::fill(bound.binding(), value) && shown;
    }
    return shown;
}

// ---- Header and technicians -----------------------------------------------------

void TfrmWartungen::fillHeader(const MaintenanceLoadRecord& record) {
    const QString missing =
        s("Die Wartung oder ihre Anlage ist in der Datenbank nicht vollständig vorhanden");
    // The checks come before the first control is set, because the identity below, the lock and
    // the chamber tabs all build on these rows.
    if (!record.hasPlant() || !record.hasMaintenance())
        throw MaintenanceLoadStop(notLoaded(missing + QStringLiteral(".")));
    // 2. Identity.
    if (record.plant.value(QStringLiteral("KundenID")).isNull())
        throw MaintenanceLoadStop(notLoaded(missing + s(": die Anlage nennt keinen Kunden.")));
    aedAnlagenID->setText(textOf(record.plant, "AnlID"));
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
        throw MaintenanceLoadStop(notLoaded(
            missing + s(": der ersten biologischen Stufe ist kein Reinigungsverfahren zugeordnet.")));
    // A type id that is set but has no matching process type leaves this edit empty; only a
    // missing id stops the load here.
    edtVerfahren->setText(textOf(record.processType(firstType), "Bezeichnung"));
    // 5. The date.
    const QString date = textOf(record.maintenance, "Wartungstermin");
    // The stored date goes in as text, and a false result means the field could not take it.
    // Stopping here keeps a later save from replacing the unreadable stored value with whatever
    // the field shows.
    if (!fillBoundFields(QStringLiteral("tblwrt"), 1, {{QStringLiteral("Wartungstermin"), date}}))
        throw MaintenanceLoadStop(
            notLoaded(s("Das gespeicherte Wartungsdatum \"%1\" ist kein gültiges Datum.").arg(date)));
    // 6. The list of technicians, rebuilt only when the staff table has rows.
    if (!record.staff.empty()) {
        // Clearing the box also drops its current entry, so the list has to be rebuilt before step
        // 7 sets the stored technician.
        acbBeauftragter->clear();
        for (const RowValues& person : record.staff)
            acbBeauftragter->addItem(textOf(person, "Nachname") + QStringLiteral(", ") +
                                     textOf(person, "Vorname"));
    }
    // 7. The technician as stored, also a name the list does not hold.
    (void)fillBoundFields(QStringLiteral("tblwrt"), 1,
                          {{QStringLiteral("Wartungsbeauftragter"),
                            record.maintenance.value(QStringLiteral("Wartungsbeauftragter"))}});
}

void TfrmWartungen::fillRemarks(const MaintenanceLoadRecord& record) {
    m_remarks->fill(record.maintenance.value(QStringLiteral("BehobeneMaengel")));
}

// ---- The pages after the chambers ------------------------------------------------

namespace {

// The same column that fillRemarks puts into the memo; the stage and treatment pages receive it
// along with their own rows.
QString remarksOf(const MaintenanceLoadRecord& record) {
    return columnText(record.maintenance, QStringLiteral("BehobeneMaengel"));
}

QString noProcessTypeMessage(int stage) {
    return TfrmWartungen::notLoadedMessage(
        s("Die Wartung oder ihre Anlage ist in der Datenbank nicht vollständig vorhanden: der "
          "biologischen Stufe %1 ist kein Reinigungsverfahren zugeordnet.")
            .arg(stage));
}

} // namespace

// The lookup tells two cases apart: none for an unknown process type, and a text, possibly empty,
// for a known type with its BioFelder list. If loadStagePages reports a stage without a type, the
// exception ends the load; the customer lock taken in FillVKs is then freed by stopLoad.
void TfrmWartungen::loadStages(const MaintenanceLoadRecord& record) {
    const auto rowListOf = [&record](int typeId) -> std::optional<QString> {
        const RowValues type = record.processType(typeId);
        if (type.isEmpty())
            return std::nullopt;
        return columnText(type, QStringLiteral("BioFelder"));
    };
    if (const std::optional<StageWithoutType> stopped =
            loadStagePages(m_stagePage, {record.plantStages, record.stages, remarksOf(record)}, rowListOf))
        throw MaintenanceLoadStop(noProcessTypeMessage(stopped->stage));
}

void TfrmWartungen::loadLaterPages(const MaintenanceLoadRecord& record) {
    const TreatmentRows treatments{record.plantTreatments, record.treatments, remarksOf(record),
                                   record.otherChecks,     record.pumpShafts, record.bufferTank,
                                   record.plantStages,     record.discharge};
    loadFurtherTreatmentPage(m_treatmentPages, treatments);
    loadOtherChecksPage(m_treatmentPages, treatments);
    TreatmentGridLoad grids = treatmentGridLoad(treatments);
    // The treatment grids may not exist yet when a maintenance is loaded. In that case their
    // prepared content is kept for later instead of being filled into them now.
    if (m_treatmentGridsBuilt)
        loadTreatmentGrids(m_treatmentPages, grids);
    else
        keepTreatmentGridLoad(std::move(grids));
    loadSamplePages(m_samplePages, {record.maintenance, record.otherChecks, record.sample,
                                    record.operatorSnapshot, record.firm});
    // writeMaintenance passes this object's value to the sample pages' writer, so it has to take
    // over the stored number on each load, or a save could carry that of the previous maintenance.
    m_taxNumber->remember(columnValue(record.firm, QStringLiteral("StNr")));
}

// ---- Chamber tabs ---------------------------------------------------------------

void TfrmWartungen::FillVKs(const MaintenanceLoadRecord& record) {
    // The first twelve rows, in the order read; a later row of the same chamber wins.
    {
        // While this is set, the tabs' change handlers skip their work. Without it, each control
        // changed by load could recalculate and re-mark every chamber tab, partly on data of
        // chambers not yet filled.
        const QScopedValueRollback filling(m_fillingChambers, true);
        // The limit counts rows, not chambers: with 14 rows the last two are ignored, even if
        // their numbers are valid.
        const std::size_t rows = std::min<std::size_t>(record.chambers.size(), 12);
        for (std::size_t index = 0; index < rows; ++index) {
            const RowValues& row = record.chambers[index];
            const qint64 number = integerOf(row, "VKNummer");
            // The number selects the tab, so it must be in range before chamber is called: of rows
            // numbered 3, 0 and 13 only the first is loaded.
            if (number < 1 || number > 12)
                continue;
            // The plant's chamber is matched by number, not by position, as the two lists may
            // differ in order or length.
            chamber(static_cast<int>(number))
                .load(row, MaintenanceLoadRecord::numbered(record.plantChambers, QStringLiteral("VKNummer"),
                                                           number));
        }
    }
    // One pass over the tabs makes up for the handler calls held back during the fill.
    CalcSchlammWasser();
    SetYellowShapes();
    lockStep();
}

// writeAll also calls this before anything else, so the shares are up to date with the inputs when
// the chambers are written.
void TfrmWartungen::CalcSchlammWasser() {
    for (const std::unique_ptr<ChamberTab>& tab : m_chambers)
        tab->computeSludgeShares();
}

void TfrmWartungen::SetYellowShapes() {
    for (const std::unique_ptr<ChamberTab>& tab : m_chambers)
        tab->setMarkers();
}

// The callbacks keep a pointer to the tab and to this window, so both must outlive the
// connections. Markers and shares are refreshed for all tabs, not just for the one that changed.
void TfrmWartungen::connectChamberRules(ChamberTab& tab) {
    const ChamberTab* chamberTab = &tab;
    tab.connectRules(
        {.setMarkers =
             [this] {
                 if (!m_fillingChambers)
                     SetYellowShapes();
             },
         .recalculate =
             [this] {
                 if (!m_fillingChambers)
                     CalcSchlammWasser();
             },
         .newRemoval = [this, chamberTab] { db::guarded([&] { agbVK1FKSNeuClick(*chamberTab); }); }});
}

void TfrmWartungen::connectCertificateMarkers() {
    // The firm's certificate boxes share the handler of "sofort": they only set the markers.
    for (const char* name : {"chkWFDWA", "chkWFZugelassen", "chkWFSonstiges"})
        connect(control<QCheckBox>(name), &QCheckBox::toggled, this, [this] { SetYellowShapes(); });
}

// ---- "Neue Abfuhr" --------------------------------------------------------------

void TfrmWartungen::agbVK1FKSNeuClick(const ChamberTab& tab) {
    const QString notFiled = s("Fäkalschlammabfuhr nicht angelegt");
    if (ReadOnlyMode) {
        ShowDialog(notFiled,
                   s("Solange die Wartung schreibgeschützt ist, kann keine neue Fäkalschlammabfuhr angelegt "
                     "werden."),
                   kOkButton);
        return;
    }
    QString plannedDate;
    if (tab.control<QCheckBox>("chkVK%1FaekalSofort")->isChecked()) {
        plannedDate = text::writeDate(sys::services().today());
    } else {
        static const char* const kQuarterStart[] = {"01.01.", "01.04.", "01.07.", "01.10."};
        const QString quarter = tab.control<ui::SpinEdit>("aseVK%1FaekalQuartal")->text().trimmed();
        const QString year = tab.control<ui::SpinEdit>("aseVK%1FaekalJahr")->text().trimmed();
        const int quarterNumber = quarter.toInt();
        // Quarter 3 and year 2025 give "01.07.2025". Otherwise, as with quarter 5 or year "25",
        // the date stays empty and the check below rejects it; that check also catches four
        // characters that are no year.
        if (quarterNumber >= 1 && quarterNumber <= 4 && year.size() == 4)
            plannedDate = QString::fromLatin1(kQuarterStart[quarterNumber - 1]) + year;
        if (!text::readDate(plannedDate).isValid()) {
            ShowDialog(
                notFiled,
                s("Bitte Quartal und Jahr des erforderlichen Fäkalschlammabfuhrtermins vollständig angeben."),
                kOkButton);
            return;
        }
    }
    // Starts at zero, and a compartment that is not ticked or has no volume stays so: with 1 and 3
    // ticked at volumes 2 and 1, the array is 2, 0, 1, 0 and the total 3.
    std::array<double, 4> compartments{};
    double total = 0;
    for (int part = 1; part <= 4; ++part) {
        const QString number = QString::number(part);
        const QString volume = tab.control<QLineEdit>(QStringLiteral("edtVK%1vk") + number)->text();
        if (tab.control<QCheckBox>(QStringLiteral("chkVK%1Kammer") + number)->isChecked() &&
            !volume.isEmpty())
            compartments[static_cast<std::size_t>(part - 1)] = core::StrToFloatDef0(volume);
        total += compartments[static_cast<std::size_t>(part - 1)];
    }
    const std::optional<int> anlVkId = idIn(tab.control<QLineEdit>("aedAnlagenVK%1ID"));
    if (!anlVkId)
        return;
    try {
        db::Transaction transaction(dbMain());
        store::ChamberStore::insertRemoval(transaction, *anlVkId, plannedDate, compartments, total);
        transaction.commit();
    } catch (const db::DbError& error) {
        db::logDbError(error);
        return;
    }
    ShowDialog(s("Fäkalschlammabfuhr angelegt"),
               m_main.AnlagenOpen
                   ? s("Damit Sie die neue Fäkalschlammabfuhr im bereits geöffneten Anlagenformular "
                       "sehen, müssen Sie dort auf \"Einlesen\" klicken.")
                   : s("Fäkalschlammabfuhr angelegt"),
               kOkButton);
}

// ---- Customer lock --------------------------------------------------------------

void TfrmWartungen::lockStep() {
    // Read from the hidden edit that fillHeader has just set, so this step must come after the
    // header.
    const std::optional<int> kundenId = idIn(aedKundenID);
    // A maintenance of another customer: the previous customer's lock goes.
    if (m_lock && (!kundenId || m_lock->kundenId != *kundenId))
        releaseLock();
    // The holder text is kept with the lock, because both the confirmation in a save and the
    // release must name the same holder that took it.
    const QString holder = core::OwnLockHolder();
    if (kundenId && core::TakeCustomerLock(*kundenId, core::LockKind::Maintenance, holder)) {
        m_lock = HeldLock{*kundenId, holder};
        // Also ends the read-only state that an earlier stopped load or refused lock left behind.
        ReadOnlyMode = false;
        showReadOnly(false);
        return;
    }
    // Forgotten without a release: the attempt failed, so there is no lock of this window's to
    // free, and a release here could concern someone else's.
    m_lock.reset();
    ShowDialog(QStringLiteral("Kundendaten nicht editierbar"),
               s("Dieser Kunde wird zur Zeit von einem anderen Benutzer bearbeitet und ist daher aus "
                 "Sicherheitsgründen gesperrt.\r\r(Wenn Sie sicher sind, dass niemand diese Daten "
                 "bearbeitet, wenden Sie sich bitte an Ihren Administrator.)"),
               kOkButton);
    // No exception here: a refused lock does not stop the load, so the remaining pages are still
    // filled and the maintenance can be read.
    ReadOnlyMode = true;
    showReadOnly(true);
}

void TfrmWartungen::releaseLock() {
    // The exchange empties m_lock before the release is sent, so a second call finds nothing and
    // the same lock is not released twice.
    if (const std::optional<HeldLock> held = std::exchange(m_lock, std::nullopt))
        core::ReleaseCustomerLock(held->kundenId, core::LockKind::Maintenance, held->holder);
}

} // namespace k4::maintenance
