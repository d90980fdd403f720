// Reading a plant into the plant window and writing it back: clearing, the
// load under the customer's record lock, the save gate and the one
// transaction of a save.

#include "uFormAnlagen.h"

#include "ChamberSection.h"
#include "MaintenanceListSection.h"
#include "PlantPageRules.h"

#include "core/RecordLocks.h"
#include "core/uFormDialog.h"
#include "core/uMisc.h"

#include "store/LookupStore.h"
#include "store/MaintenanceSchedule.h"

#include "platform/db/DbLog.h"
#include "platform/db/Transaction.h"
#include "platform/text/Codec.h"
#include "platform/ui/ColumnComboBox.h"
#include "platform/ui/PageControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

namespace k4::plants {

using core::ConfirmCustomerLock;
using core::dbMain;
using core::kOkButton;
using core::LockKind;
using core::LockLostText;
using core::LockLostTitle;
using core::OwnLockHolder;
using core::PlantLockCustomer;
using core::ReleaseCustomerLock;
using core::SaveResult;
using core::ShowDialog;
using core::TakeCustomerLock;

using store::LookupStore;
using store::MaintenanceFrequencyCodes;
using store::PlantGoneError;
using store::PlantLoadError;
using store::PlantPart;
using store::PlantRecord;
using store::PlantStore;

namespace {

const QString kNoMaintenance = QStringLiteral("- keine Wartung vorhanden -");
const QString kNotSaved = QStringLiteral("Anlage nicht gespeichert");

// Reads the whole record in a read transaction of its own, finished before the window is filled.
// Errors pass through to loadPlant, which turns them into a read-only display.
PlantRecord readPlant(int anlId) {
    db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
    PlantRecord record = PlantStore::load(transaction, anlId);
    transaction.commit();
    return record;
}

// A field whose text the database cannot hold, and the first such character.
struct UnstorableText {
    const ui::BoundField* bound;
    text::UnrepresentableCharacter found;
};

std::optional<UnstorableText> firstUnstorableText(const ui::FieldBinder& binder) {
    for (const ui::BoundField& bound : binder.fields()) {
        // A field without a value and a value that is not text, such as a number or a date, cannot
        // hold such a character and is passed over.
        const std::optional<QVariant> value = ui::FieldBinder::value(bound);
        if (!value || value->typeId() != QMetaType::QString)
            continue;
        if (const auto found = text::firstUnrepresentable(value->toString(), dbMain().charset()))
            return UnstorableText{&bound, *found};
    }
    return std::nullopt;
}

// Brings a control into view: every tab page it sits on becomes the current one.
void showOnItsPages(QWidget* control) {
    // A QTabWidget keeps its pages in an inner QStackedWidget, so a widget is a tab page when its
    // parent is such a stack and the stack's parent is the tab widget. The walk goes on to the
    // window, because tabs are nested and each level has to be switched. The focus is set last,
    // once the control can be seen.
    for (QWidget* child = control; child; child = child->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
        if (auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr)
            tabs->setCurrentWidget(child);
    }
    control->setFocus();
}

} // namespace

// Empties the window and forgets the plant. With m_recordLoaded false the save methods write
// nothing, so cleared fields cannot overwrite stored data. The shown id becomes 0; a caller that
// still needs it has to read it before.
void TfrmAnlagen::ClearForm() {
    for (const ui::BoundField& bound : m_binder.fields())
        ui::FieldBinder::clear(bound);
    for (QLineEdit* key : std::as_const(m_hiddenKeys))
        key->clear();
    for (QLineEdit* field : m_operatorFields)
        field->clear();
    // Index -1 means no selection, which recordFromControls tells apart from a chosen entry.
    ccbBundesland->setCurrentIndex(-1);
    ccbUWB->setCurrentIndex(-1);
    cmbWartungshaeufigkeit->setCurrentIndex(-1);
    for (ui::ColumnComboBox* list : ccbBioVerfahren)
        list->setCurrentIndex(-1);
    chkBio1ASG->setChecked(false);
    m_chambers->clear();
    m_record = PlantRecord{};
    m_recordLoaded = false;
    m_shownPlantId = 0;
}

void TfrmAnlagen::FillFields() {
    loadPlant(cmbAuswahl->currentId().toInt());
}

// The lock is taken before the plant is read: what the window shows is what
// the lock's last holder saved. A lock held for the plant shown before is the
// caller's to release.
void TfrmAnlagen::loadPlant(int anlId) {
    ClearForm();
    // Forgets the lock without freeing it in the database, so a caller moving to another plant
    // calls releaseLock first.
    m_lock.reset();
    const LoadingScope loading(*this);
    m_shownPlantId = anlId;
    aedAnlagenID->setText(QString::number(anlId));
    QString failure;
    try {
        const std::optional<int> customer = PlantLockCustomer(anlId);
        if (customer)
            takeLock(*customer);
        PlantRecord record = readPlant(anlId);
        // If customer 7 was locked but the record now names 9, the lock on 7 is freed and 9 is
        // taken. The plant is then read again, since the holder of 9 may have saved between the
        // first read and the lock. If 9 is refused, the first read is shown, read-only. A plant
        // without a customer at the lookup also comes this way, as an empty optional equals no
        // number.
        if (record.kundenId != customer) {
            // The plant changed its customer meanwhile: its lock is the other row's.
            releaseLock();
            if (takeLock(record.kundenId))
                record = readPlant(anlId);
        }
        m_record = record;
        FillForm(record);
        // Set after FillForm has finished: an exception on the way leaves the flag false, and a
        // half-filled form cannot be saved.
        m_recordLoaded = true;
    } catch (const PlantLoadError& error) {
        failure = error.message();
    } catch (const db::DbError& error) {
        db::logDbError(error);
        failure = error.message();
    }
    setStepButtons();
    // The lock is freed before the message appears, so other users are not kept out while this
    // dialog waits.
    if (!failure.isEmpty()) {
        releaseLock();
        showLoadStopped(failure);
        return;
    }
    // Holding the lock is what makes the window editable. Without it the data is shown all the
    // same, but read-only.
    if (m_lock) {
        showReadOnly(false);
        return;
    }
    ShowDialog(QStringLiteral("Anlagendaten nicht editierbar"),
               QStringLiteral(
                   "Die Anlagendaten werden zur Zeit von einem anderen Benutzer bearbeitet und sind daher "
                   "aus Sicherheitsgründen gesperrt.\r\r(Wenn Sie sicher sind, dass niemand diese Daten "
                   "bearbeitet, wenden Sie sich bitte an Ihren Administrator.)"),
               kOkButton);
    showReadOnly(true);
}

void TfrmAnlagen::showLoadStopped(const QString& failure) {
    // Nothing of a partly loaded plant may be written, neither over this
    // plant nor over the one shown before.
    m_recordLoaded = false;
    showReadOnly(true);
    ShowDialog(QStringLiteral("Anlage nicht vollständig geladen"),
               QStringLiteral("Die Anlage konnte nicht vollständig geladen werden und wird daher "
                              "schreibgeschützt angezeigt.\r\r") +
                   failure,
               kOkButton);
}

void TfrmAnlagen::FillVKFields() {
    // Needs the record from loadPlant, so it runs after it and does nothing if that load failed.
    // The chambers are read separately here; a failure now also turns the window read-only and
    // clears the loaded flag, which makes FillVKFGrids return at once.
    if (!m_recordLoaded)
        return;
    try {
        m_chambers->FillVKFields(m_record.anlId,
                                 m_record.value(PlantPart::Plant, QStringLiteral("GesamtgroesseVK")));
        // Checking a button from code does not trigger the click handler, so the infiltration
        // fields are brought in line with the loaded selection here.
        m_pageRules->ChangeEinleitungGrundwasser();
    } catch (const db::DbError& error) {
        db::logDbError(error);
        showLoadStopped(error.message());
    }
}

void TfrmAnlagen::FillVKFGrids() {
    if (!m_recordLoaded)
        return;
    try {
        m_chambers->FillVKFGrids();
    } catch (const db::DbError& error) {
        db::logDbError(error);
        showLoadStopped(error.message());
    }
}

void TfrmAnlagen::FillForm(const PlantRecord& record) {
    aedAnlagenID->setText(QString::number(record.anlId));
    aedKundenID->setText(QString::number(record.kundenId));
    aedIPAdresse->setText(record.lockHolder);
    fillPermitLists(record);
    for (const ui::BoundField& bound : m_binder.fields()) {
        const PlantPart part = plantTableOf(*bound.field).part;
        const QVariant value = record.value(part, bound.field->column, bound.number);
        // A part row the database lacks loads empty, its dates as "no date"; the save creates the row.
        const bool missingRow = record.row(part, bound.number).isEmpty();
        // A value that cannot be shown as a date stops the load, except where the part's row is
        // missing and the value is therefore null. If the row for shaft 3 does not exist, its
        // fields stay empty and the load goes on; a text in a date column ends it with the message
        // below.
        if (!ui::FieldBinder::fill(bound, value) && !(missingRow && value.isNull()))
            throw PlantLoadError(QStringLiteral("Der Wert \"%1\" der Spalte \"%2\" ist kein Datum.")
                                     .arg(value.toString(), bound.field->column));
    }
    // These hidden fields carry the row ids of the three shafts and the three treatments. They
    // must be registered under these names before a load, because looking up an unknown name gives
    // a null pointer.
    for (int n = 1; n <= 3; ++n) {
        m_hiddenKeys.value(QStringLiteral("aedAnlagenPS%1ID").arg(n))
            ->setText(record.value(PlantPart::Shafts, QStringLiteral("AnlPSID"), n).toString());
        m_hiddenKeys.value(QStringLiteral("aedAnlWeitgb%1ID").arg(n))
            ->setText(record.value(PlantPart::Treatments, QStringLiteral("AnlWeitgbID"), n).toString());
    }
    fillStageKinds(record);
    fillOperator(record);
}

void TfrmAnlagen::fillPermitLists(const PlantRecord& record) {
    const QVariant state = record.value(PlantPart::Permit, QStringLiteral("DefBundeslaenderID"));
    // A stored id without an entry leaves the list without selection; the id itself stays stored.
    ccbBundesland->selectId(state.toString());
    applyFrequencyRule();
    // A null id would convert to 0; the separate constant keeps "no state" distinct from a stored
    // id.
    const int stateId = state.isNull() ? kNoState : state.toInt();
    // LastBundeslandID remembers the state the dependent lists were filled for. Going from one
    // plant to another in the same state keeps the lists and just updates the state's date fields;
    // another state fills them again.
    if (stateId != LastBundeslandID) {
        FillUWBsGemeinden();
        FillVerbaende();
    } else {
        enableStateDates();
    }
    LastBundeslandID = stateId;
    // Selected after the refill, because the list has to hold the entries of the plant's state by
    // then.
    if (ccbUWB->count() > 0)
        ccbUWB->selectId(record.value(PlantPart::Permit, QStringLiteral("DefUWBID")).toString());
    const int code = record.value(PlantPart::Permit, QStringLiteral("Wartungshaeufigkeit")).toInt();
    // The list position is the position of the code in MaintenanceFrequencyCodes. An unknown code
    // gives -1, and a position beyond the entries now in the list is turned into -1 too, so both
    // end without a selection.
    const int entry = static_cast<int>(MaintenanceFrequencyCodes().indexOf(code));
    cmbWartungshaeufigkeit->setCurrentIndex(entry < cmbWartungshaeufigkeit->count() ? entry : -1);
}

void TfrmAnlagen::fillStageKinds(const PlantRecord& record) {
    for (int n = 1; n <= 4; ++n) {
        // Stages count from 1 and the array from 0, hence n - 1: stage 4 uses element 3.
        ui::ColumnComboBox* types = ccbBioVerfahren[static_cast<std::size_t>(n - 1)];
        if (types->count() > 0)
            types->selectId(record.value(PlantPart::Stages, QStringLiteral("DefAnlTypenID"), n).toString());
        m_hiddenKeys.value(QStringLiteral("aedAnlBioID%1").arg(n))
            ->setText(record.value(PlantPart::Stages, QStringLiteral("AnlBioID"), n).toString());
    }
    // Comes after the types are selected, so that the pages can match the stages just loaded.
    showKindPages();
}

void TfrmAnlagen::fillOperator(const PlantRecord& record) {
    // Field i shows column i of operatorFields(), so both lists must keep the same order and
    // length. Without a recorded maintenance each field shows the placeholder text.
    for (std::size_t i = 0; i < m_operatorFields.size(); ++i)
        m_operatorFields[i]->setText(
            record.latestOperator
                ? record.latestOperator->value(QString::fromLatin1(operatorFields()[i].column)).toString()
                : kNoMaintenance);
}

bool TfrmAnlagen::takeLock(int kundenId) {
    const QString holder = OwnLockHolder();
    if (!TakeCustomerLock(kundenId, LockKind::Plant, holder))
        return false;
    // The holder is stored with the lock so that confirming and releasing use the same name it was
    // taken under. When the lock is refused, m_lock stays as it was.
    m_lock = HeldLock{kundenId, holder};
    return true;
}

void TfrmAnlagen::releaseLock() {
    // The member is emptied before the database call, so a second call finds nothing and does
    // nothing.
    if (const std::optional<HeldLock> held = std::exchange(m_lock, std::nullopt))
        ReleaseCustomerLock(held->kundenId, LockKind::Plant, held->holder);
}

void TfrmAnlagen::noteFailure(const db::DbError& error) {
    db::logDbError(error);
    // A lost connection is remembered separately from other errors, which leave m_unsaved
    // unchanged.
    if (error.isConnectionLost())
        m_unsaved = Unsaved::ConnectionLost;
}

bool TfrmAnlagen::textsStorable() {
    // Moves to the field before the dialog opens, so the user sees the text in question behind the
    // message.
    const auto refuse = [](const UnstorableText& unstorable, const QString& caption) {
        showOnItsPages(unstorable.bound->control);
        ShowDialog(kNotSaved, text::unstorableCharacterMessage(caption, unstorable.found), kOkButton);
        return false;
    };
    if (const auto found = firstUnstorableText(m_binder))
        return refuse(*found, found->bound->field->caption);
    // The same caption occurs in each of the twelve chambers, so the number is added: a field of
    // chamber 3 is reported as its caption followed by "(3. VK)". The search stops at the first
    // hit, general pages first.
    for (int number = 1; number <= 12; ++number)
        if (const auto found = firstUnstorableText(m_chambers->chamber(number).fields()))
            return refuse(*found,
                          QStringLiteral("%1 (%2. VK)").arg(found->bound->field->caption).arg(number));
    return true;
}

// The checks that need no database come first, so an empty number or an unstorable text is
// reported without a query. True means that the save may go on, also when it will have nothing to
// write.
bool TfrmAnlagen::FormOkay() {
    if (AnlagenReadOnly || !m_recordLoaded)
        return true; // nothing will be written
    const QString typed = qobject_cast<QLineEdit*>(control(QStringLiteral("edtErlaubnisnummer")))->text();
    if (typed.isEmpty()) {
        ShowDialog(kNotSaved, QStringLiteral("Bitte eine Erlaubnisnummer vergeben."), kOkButton);
        return false;
    }
    if (!textsStorable())
        return false;
    QString stored;
    bool taken = false;
    try {
        db::Transaction transaction(dbMain(), db::TransactionOptions::forReading());
        // The stored number is read from the database and not from m_record, in the same
        // transaction that looks for the typed one.
        stored = LookupStore::permitNumber(transaction, shownPlantId());
        taken = LookupStore::permitNumberTaken(transaction, typed);
        transaction.commit();
    } catch (const db::DbError& error) {
        noteFailure(error);
        ShowDialog(kNotSaved,
                   QStringLiteral("Die Erlaubnisnummer konnte nicht geprüft werden; die Anlagendaten wurden "
                                  "nicht gespeichert, die Eingaben sind im Fenster erhalten. Grund: ") +
                       error.message(),
                   kOkButton);
        return false;
    }
    // The search is not told which plant is asking, so an unchanged number is reported as taken by
    // the plant itself. If "A-12" is stored and typed, taken is true but the texts match, and the
    // save goes on. If "B-7" is typed and belongs to another plant, the texts differ and it is
    // refused.
    if (!taken || typed == stored)
        return true;
    ShowDialog(kNotSaved, QStringLiteral("Die eingegebene Erlaubnisnummer ist bereits vorhanden."),
               kOkButton);
    return false;
}

PlantRecord TfrmAnlagen::recordFromControls() const {
    // Starts from the loaded record, so columns that no control shows go back with the values they
    // were read with.
    PlantRecord record = m_record;
    // A field without a value to give (no entry chosen) keeps the stored one.
    for (const ui::BoundField& bound : m_binder.fields())
        if (const auto value = ui::FieldBinder::value(bound))
            record.set(plantTableOf(*bound.field).part, bound.field->column, *value, bound.number);
    // Lists without a selection (no entry, or a stored id that no entry has) keep the stored id.
    auto keepUnlessChosen = [&](const QString& id, const QString& column, PlantPart part, int number) {
        if (!id.isEmpty())
            record.set(part, column, qint64(id.toInt()), number);
    };
    keepUnlessChosen(ccbBundesland->currentId(), QStringLiteral("DefBundeslaenderID"), PlantPart::Permit, 1);
    keepUnlessChosen(ccbUWB->currentId(), QStringLiteral("DefUWBID"), PlantPart::Permit, 1);
    for (int n = 1; n <= 4; ++n)
        keepUnlessChosen(ccbBioVerfahren[static_cast<std::size_t>(n - 1)]->currentId(),
                         QStringLiteral("DefAnlTypenID"), PlantPart::Stages, n);
    // Reverses the lookup in fillPermitLists: list position 2 writes the third code. A position
    // outside the code list would write 1, and without a selection the stored code stays.
    const int frequency = cmbWartungshaeufigkeit->currentIndex();
    if (frequency >= 0)
        record.set(PlantPart::Permit, QStringLiteral("Wartungshaeufigkeit"),
                   qint64(MaintenanceFrequencyCodes().value(frequency, 1)));
    return record;
}

void TfrmAnlagen::writePlant(db::Transaction& transaction) {
    if (AnlagenReadOnly || !m_recordLoaded)
        return;
    const PlantRecord record = recordFromControls();
    // The state now chosen is remembered as the one the lists belong to, so loading a plant of the
    // same state next does not refill them.
    if (!ccbBundesland->currentId().isEmpty())
        LastBundeslandID = ccbBundesland->currentId().toInt();
    PlantStore::save(transaction, record);
    // This happens before the commit, since the chambers are still to be written. writeAll puts
    // the earlier record back when it catches a failure.
    m_record = record;
}

void TfrmAnlagen::WriteVKForm(db::Transaction& transaction) {
    if (AnlagenReadOnly || !m_recordLoaded)
        return;
    // Uses the caller's transaction, so the chambers are committed or dropped together with the
    // general pages.
    m_chambers->WriteVKForm(transaction, m_record.anlId);
}

// One transaction for the general pages and the chambers, all or nothing,
// that first confirms this window still holds the plant's lock.
SaveResult TfrmAnlagen::writeAll() {
    if (AnlagenReadOnly || !m_recordLoaded)
        return SaveResult::readOnly();
    // An editable window without a lock must not write, so this is treated like a lock taken by
    // someone else.
    if (!m_lock)
        return lockLost();
    // Copy for the error paths: after a failed save m_record must again match what the database
    // holds.
    const PlantRecord before = m_record;
    try {
        db::Transaction transaction(dbMain());
        // Confirmed inside the writing transaction and before the first change, so a lost lock
        // leaves with nothing written.
        if (!ConfirmCustomerLock(transaction, m_lock->kundenId, LockKind::Plant, m_lock->holder))
            return lockLost();
        writePlant(transaction);
        WriteVKForm(transaction);
        transaction.commit();
        return SaveResult::written();
    } catch (const PlantGoneError& error) {
        // The plant no longer exists in the database. This is noted apart from a lost connection,
        // and the error is not logged.
        m_record = before;
        m_unsaved = Unsaved::PlantGone;
        return saveFailed(kNotSaved, error.message());
    } catch (const db::DbError& error) {
        noteFailure(error);
        m_record = before;
        const QString reason =
            QStringLiteral(
                "In der Datenbank wurde nichts geändert; die Eingaben sind im Fenster erhalten. Grund: ") +
            error.message();
        // Two texts are handed over: the result carries the bare reason, while the window's own
        // dialog puts a sentence before it saying that the plant data was not saved.
        return saveFailed(kNotSaved, reason,
                          QStringLiteral("Die Anlagendaten wurden nicht gespeichert. ") + reason);
    }
}

// The lock was cleared and maybe taken by another workstation: this window
// writes nothing more and frees nothing; its edits stay to be read.
SaveResult TfrmAnlagen::lockLost() {
    m_lock.reset();
    showReadOnly(true);
    return saveFailed(LockLostTitle(), LockLostText());
}

// reason: what the main window's save command says; shown: what the window's own message says.
SaveResult TfrmAnlagen::saveFailed(const QString& title, const QString& reason, const QString& shown) {
    // Keeps the title and text for SavePlant to show. Without a text of its own the dialog uses
    // the reason.
    m_failure = {title, shown.isEmpty() ? reason : shown};
    return SaveResult::failed(reason);
}

bool TfrmAnlagen::SavePlant() {
    const SaveResult result = writeAll();
    // A read-only window counts as success here, because it has nothing to save. Leaving such a
    // plant or moving to another one is therefore not blocked.
    if (result.outcome != SaveResult::Outcome::Failed)
        return true;
    ShowDialog(m_failure.first, m_failure.second, kOkButton);
    return false;
}

// Unlike SavePlant it shows no message and returns the result for the caller to report. The
// chooser is refilled after a real write and left alone when the save failed or had nothing to
// write.
SaveResult TfrmAnlagen::WriteForm() {
    const SaveResult result = writeAll();
    if (result.outcome == SaveResult::Outcome::Written) {
        FillCombo();
        selectShownPlant();
    }
    return result;
}

} // namespace k4::plants
