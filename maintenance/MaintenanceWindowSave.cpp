// Saving the maintenance window: the save gate, the one transaction of a save
// and the writers over the eight maintenance tables.

#include "uFormWartungen.h"

#include "MaintenanceWriteValues.h"
#include "PageSupport.h"

#include "core/RecordLocks.h"
#include "core/uFormDialog.h"
#include "core/uMain.h"
#include "core/uMisc.h"

#include "core/PlantWindowInterface.h"

#include "store/MaintenanceWriteStore.h"

#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/db/EventGuard.h"
#include "platform/db/Transaction.h"
#include "platform/text/Codec.h"
#include "platform/text/Utf8.h"
#include "platform/ui/NotesMemo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpinEdit.h"

#include <QLineEdit>
#include <QPushButton>

namespace k4::maintenance {

using core::dbMain;
using core::kOkButton;
using core::SaveResult;
using core::ShowDialog;
using store::MaintenanceWriteStore;
using store::RowValues;
using text::s;

namespace {

const QString kNotSaved = QStringLiteral("Wartung nicht gespeichert");
const QString kRemarksCaption = QStringLiteral("sonstige Mängelbeschreibungen und evtl. behobene Mängel");

} // namespace

// ---- The gate and the save ---------------------------------------------------------

bool TfrmWartungen::FormOkay() {
    if (ratingIndex() != -1)
        return true;
    ShowDialog(kNotSaved, s("Bitte die \"Bewertung durch den/die Wartungsbeauftragte(n)\" vergeben."),
               kOkButton);
    return false;
}

SaveResult TfrmWartungen::WriteForm() {
    return writeAll();
}

bool TfrmWartungen::SaveShown() {
    // A window that only shows its maintenance has nothing to save and nothing to check.
    if (ReadOnlyMode)
        return true;
    if (!FormOkay())
        return false;
    const SaveResult result = writeAll();
    if (result.outcome != SaveResult::Outcome::Failed)
        return true;
    ShowDialog(m_saveFailure.first, m_saveFailure.second, kOkButton);
    return false;
}

// One transaction for the maintenance and its chambers, all or nothing, that
// first confirms this window still holds the customer's lock.
SaveResult TfrmWartungen::writeAll() {
    CalcSchlammWasser();
    if (ReadOnlyMode || m_invalidHandOver || shownMaintenanceId() == 0)
        return SaveResult::readOnly();
    if (!m_lock)
        return lockLost();
    if (const QString unstorable = unstorableTextMessage(); !unstorable.isEmpty())
        return saveFailed(kNotSaved, unstorable + QStringLiteral(" Es wurde nichts gespeichert."));
    try {
        db::Transaction transaction(dbMain());
        if (!core::ConfirmCustomerLock(transaction, m_lock->kundenId, core::LockKind::Maintenance,
                                       m_lock->holder))
            return lockLost();
        MaintenanceWriteStore writer(transaction, &m_writePlans);
        writeMaintenance(writer);
        WriteVKs(writer);
        writer.send();
        transaction.commit();
    } catch (const store::MaintenanceGoneError& error) {
        return saveFailed(kNotSaved,
                          error.message() + QStringLiteral(" Die Änderungen wurden nicht gespeichert."));
    } catch (const db::DbError& error) {
        db::logDbError(error);
        const QString reason =
            QStringLiteral(
                "In der Datenbank wurde nichts geändert; die Eingaben sind im Fenster erhalten. Grund: ") +
            error.message();
        return saveFailed(kNotSaved, reason,
                          QStringLiteral("Die Wartungsdaten wurden nicht gespeichert. ") + reason);
    }
    refreshPlantWindow();
    return SaveResult::written();
}

// reason: what the main window's save command says; shown: what the window's own message says.
SaveResult TfrmWartungen::saveFailed(const QString& title, const QString& reason, const QString& shown) {
    m_saveFailure = {title, shown.isEmpty() ? reason : shown};
    return SaveResult::failed(reason);
}

// The lock was cleared and maybe taken by another workstation: the window
// writes nothing more and frees nothing; its edits stay to be read.
SaveResult TfrmWartungen::lockLost() {
    m_lock.reset();
    ReadOnlyMode = true;
    showReadOnly(true);
    return saveFailed(core::LockLostTitle(), core::LockLostText());
}

void TfrmWartungen::refreshPlantWindow() {
    if (!m_main.AnlagenOpen)
        return;
    if (auto* plantWindow =
            dynamic_cast<core::IPlantWindow*>(m_main.FindChildWindow(core::ChildWindow::Anlagen)))
        db::guarded([plantWindow] { plantWindow->FillGrids(); });
}

// ---- The writers --------------------------------------------------------------------

QString TfrmWartungen::unstorableTextMessage() const {
    const text::Charset charset = dbMain().charset();
    const auto check = [charset](const QString& caption, const QString& value, double length) -> QString {
        if (length > 0 && value.size() > length)
            return s("Der Text im Feld \"%1\" ist %2 Zeichen lang; gespeichert werden können höchstens %3 "
                     "Zeichen.")
                .arg(caption.trimmed())
                .arg(value.size())
                .arg(static_cast<qsizetype>(length));
        const auto found = text::firstUnrepresentable(value, charset);
        return found ? text::unstorableCharacterMessage(caption.trimmed(), *found) : QString();
    };
    QString message = check(kRemarksCaption.trimmed(), remarksText(), 0);
    forEachField([&](const BoundMaintenanceField& bound) {
        const ui::Field& field = bound.field->data;
        if (!message.isEmpty() || !MaintenanceWriteStore::tables().contains(field.table) ||
            field.column == QLatin1String("BehobeneMaengel"))
            return;
        const std::optional<QVariant> value = maintenanceFieldValue(bound);
        const bool limited = field.kind == ui::FieldKind::Text || field.kind == ui::FieldKind::EditableList;
        if (value && value->typeId() == QMetaType::QString)
            message = check(field.caption.isEmpty() ? field.hint : field.caption, value->toString(),
                            limited ? field.limit : 0);
    });
    return message;
}

// The maintenance row first, then the pages in the order of their tables:
// stages, treatments, other checks, sample with rating, operator and firm.
void TfrmWartungen::writeMaintenance(MaintenanceWriteStore& writer) {
    if (ReadOnlyMode)
        return;
    const int wrtId = shownMaintenanceId();
    RowWrite header;
    setFieldColumns(header, m_fields, QStringLiteral("tblwrt"));
    header.set(QStringLiteral("BehobeneMaengel"), m_remarks->value());
    writer.updateMaintenance(wrtId, header.columns, header.values);
    writeStagePages(m_stagePage, writer);
    writeFurtherTreatmentPage(m_treatmentPages, writer);
    writeOtherChecksPage(m_treatmentPages, writer, wrtId);
    writeSamplePages(m_samplePages, writer, wrtId, m_taxNumber->value());
}

// Each chamber tab writes itself.
void TfrmWartungen::WriteVKs(MaintenanceWriteStore& writer) {
    if (ReadOnlyMode)
        return;
    for (const std::unique_ptr<ChamberTab>& chamber : m_chambers)
        chamber->write(writer);
}

} // namespace k4::maintenance
