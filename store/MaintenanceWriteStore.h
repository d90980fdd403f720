#pragma once

// What the maintenance window writes back of a maintenance record: single
// UPDATEs of rows that exist since the maintenance was created or imported,
// each row addressed by its key. The caller owns the transaction, so one save
// writes all eight tables or nothing. Values are RowValues (NULL a null
// QVariant, decimals their text with a decimal point).

#include "ChecklistCatalogue.h"
#include "RowValues.h"

#include <QStringList>
#include <QVariant>

#include <stdexcept>

namespace k4::db {
class Transaction;
}

namespace k4::store {

// The maintenance row itself is gone (deleted at another workstation) when it is saved.
class MaintenanceGoneError : public std::runtime_error {
public:
    MaintenanceGoneError();
    QString message() const { return m_message; }

private:
    QString m_message;
};

class MaintenanceWriteStore {
public:
    // The eight maintenance tables the window writes, in the order of a save.
    static const QStringList& tables();
    // The column by which the window addresses a row of the table: WrtVKID,
    // WrtBioID, WrtWeitgbID, else WrtID.
    static QString keyColumn(const QString& table);

    // One UPDATE of the row whose key column holds `key`, setting the columns
    // of `columns` that `values` holds, in that order. Returns the number of
    // rows changed (0: no such row). Nothing runs when none of the columns has
    // a value. Database errors throw DbError.
    static qint64 updateRow(k4::db::Transaction& transaction, const QString& table, const QVariant& key,
                            const QStringList& columns, const RowValues& values);
    // The UPDATE of one grid of a family: every checklist column of the family
    // from `values` in catalogue order, for the row of the family's table whose
    // key is `key`. A column `values` lacks is a fault of the caller (UsageError).
    static qint64 updateChecklist(k4::db::Transaction& transaction, const TChecklistFamilyRecord& family,
                                  const QVariant& key, const RowValues& values);
    // The checklist columns of a family in catalogue order (row by row, within
    // a row from column 1 upward).
    static QStringList checklistColumns(const TChecklistFamilyRecord& family);
    // The header row of tblwrt; MaintenanceGoneError when the maintenance is
    // no longer stored.
    static void updateMaintenance(k4::db::Transaction& transaction, int wrtId, const QStringList& columns,
                                  const RowValues& values);
};

} // namespace k4::store
