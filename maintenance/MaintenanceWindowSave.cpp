// Saving the maintenance window: the save gate, the one transaction of a save
// and the writers over the eight maintenance tables.

#include "uFormWartungen.h"

#include "MaintenanceWriteValues.h"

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

#include <algorithm>
#include <map>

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

// The columns of one row as a statement sets them, in the order of the field tables.
struct RowWrite {
    QStringList columns;
    RowValues values;

    void set(const QString& column, const QVariant& value) {
        if (!values.contains(column))
            columns << column;
        values.insert(column, value);
    }
};

// The single rows of a maintenance that the bound fields of the pages fill
// (the remarks and the rating are written on their own).
const QStringList& pageTables() {
    static const QStringList tables =
        store::columnNames({"tblwrt", "tblwrt_probe", "tblwrt_anl_betreiber", "tblwrt_firmen"});
    return tables;
}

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
        writeMaintenance(transaction);
        WriteVKs(transaction);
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

QString TfrmWartungen::rowKey(const QString& table, int number) const {
    const QString keyColumn = MaintenanceWriteStore::keyColumn(table);
    if (keyColumn == QLatin1String("WrtID"))
        return QString::number(shownMaintenanceId());
    QString key;
    forEachField([&](const BoundMaintenanceField& bound) {
        if (bound.number == number && bound.field->data.table == table &&
            bound.field->data.column == keyColumn)
            key = static_cast<const QLineEdit*>(bound.control)->text().trimmed();
    });
    return key;
}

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

// One statement per grid; a numbered row without its key is not written.
void TfrmWartungen::writeChecklistGrid(MaintenanceWriteStore& writer, const ChecklistGrid& grid,
                                       const RowValues& further) {
    const QString key = rowKey(grid.family->TableName, grid.number);
    if (key.isEmpty())
        return;
    RowValues values = checklistGridValues(grid);
    QStringList columns = MaintenanceWriteStore::checklistColumns(*grid.family);
    for (auto value = further.constBegin(); value != further.constEnd(); ++value) {
        values.insert(value.key(), value.value());
        columns << value.key();
    }
    writer.updateRow(grid.family->TableName, key.toLongLong(), columns, values);
}

void TfrmWartungen::writeMaintenance(db::Transaction& transaction) {
    if (ReadOnlyMode)
        return;
    std::map<QString, RowWrite> rows;
    for (const BoundMaintenanceField& bound : m_fields) {
        const ui::Field& field = bound.field->data;
        if (!pageTables().contains(field.table) || field.column == QLatin1String("BehobeneMaengel"))
            continue;
        if (const std::optional<QVariant> value = maintenanceFieldValue(bound))
            rows[field.table].set(field.column, *value);
    }
    rows[QStringLiteral("tblwrt_firmen")].set(QStringLiteral("StNr"), m_taxNumber->value());
    rows[QStringLiteral("tblwrt")].set(QStringLiteral("BehobeneMaengel"), m_remarks->value());

    MaintenanceWriteStore writer(transaction);
    const int wrtId = shownMaintenanceId();
    const RowWrite& header = rows[QStringLiteral("tblwrt")];
    writer.updateMaintenance(wrtId, header.columns, header.values);

    // The stages, the treatments (each treatment's four grids in turn) and the other checks.
    std::vector<ChecklistGrid> grids;
    for (const ChecklistGrid& grid : m_grids)
        if (grid.family->Family != TChecklistFamily::VK && grid.family->Family != TChecklistFamily::Proben)
            grids.push_back(grid);
    const QStringList& tables = MaintenanceWriteStore::tables();
    std::stable_sort(grids.begin(), grids.end(),
                     [&tables](const ChecklistGrid& left, const ChecklistGrid& right) {
                         return std::pair(tables.indexOf(left.family->TableName), left.number) <
                                std::pair(tables.indexOf(right.family->TableName), right.number);
                     });
    for (const ChecklistGrid& grid : grids)
        writeChecklistGrid(writer, grid);

    // The sample: its values and its grid in one statement.
    const RowWrite& sample = rows[QStringLiteral("tblwrt_probe")];
    for (const ChecklistGrid& grid : m_grids)
        if (grid.family->Family == TChecklistFamily::Proben)
            writeChecklistGrid(writer, grid, sample.values);

    if (const int rating = ratingIndex(); rating >= 0)
        writer.updateRow(QStringLiteral("tblwrt_sonst"), wrtId, {QStringLiteral("Bewertung")},
                         {{QStringLiteral("Bewertung"), qint64(rating)}});
    for (const char* table : {"tblwrt_anl_betreiber", "tblwrt_firmen"}) {
        const RowWrite& row = rows[QString::fromLatin1(table)];
        writer.updateRow(QString::fromLatin1(table), wrtId, row.columns, row.values);
    }
}

// Two statements per chamber, the checklist and the measurement and removal
// fields; a chamber without its key is not written.
void TfrmWartungen::WriteVKs(db::Transaction& transaction) {
    if (ReadOnlyMode)
        return;
    MaintenanceWriteStore writer(transaction);
    const QString table = QStringLiteral("tblwrt_vk");
    for (const std::unique_ptr<ChamberTab>& chamber : m_chambers) {
        const QString key = rowKey(table, chamber->number());
        if (key.isEmpty())
            continue;
        writeChecklistGrid(writer, chamber->grid());
        RowWrite measured;
        for (const BoundMaintenanceField& bound : chamber->fields())
            if (bound.field->data.table == table)
                if (const std::optional<QVariant> value = maintenanceFieldValue(bound))
                    measured.set(bound.field->data.column, *value);
        writer.updateRow(table, key.toLongLong(), measured.columns, measured.values);
    }
}

} // namespace k4::maintenance
