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

#include <map>
#include <memory>
#include <stdexcept>

namespace k4::db {
class Query;
class Transaction;
} // namespace k4::db

namespace k4::store {

// The maintenance row itself is gone (deleted at another workstation) when it is saved.
class MaintenanceGoneError : public std::runtime_error {
public:
    MaintenanceGoneError();
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The writer of one save: each statement is prepared once for the save and
// run for every row of its shape (the four stages, the twelve chambers).
class MaintenanceWriteStore {
public:
    explicit MaintenanceWriteStore(k4::db::Transaction& transaction);
    ~MaintenanceWriteStore();
    MaintenanceWriteStore(const MaintenanceWriteStore&) = delete;
    MaintenanceWriteStore& operator=(const MaintenanceWriteStore&) = delete;

    // The eight maintenance tables the window writes, in the order of a save.
    static const QStringList& tables();
    // The column by which the window addresses a row of the table: WrtVKID,
    // WrtBioID, WrtWeitgbID, else WrtID.
    static QString keyColumn(const QString& table);
    // The checklist columns of a family in catalogue order (row by row, within
    // a row from column 1 upward).
    static QStringList checklistColumns(const ChecklistFamilyRecord& family);

    // One UPDATE of the row whose key column holds `key`, setting the columns
    // of `columns` that `values` holds, in that order. Returns the number of
    // rows changed (0: no such row). Nothing runs when none of the columns has
    // a value. Database errors throw DbError.
    qint64 updateRow(const QString& table, const QVariant& key, const QStringList& columns,
                     const RowValues& values);
    // The UPDATE of one grid of a family: every checklist column of the family
    // from `values` in catalogue order, for the row of the family's table whose
    // key is `key`. A column `values` lacks is a fault of the caller (UsageError).
    qint64 updateChecklist(const ChecklistFamilyRecord& family, const QVariant& key, const RowValues& values);
    // The header row of tblwrt; MaintenanceGoneError when the maintenance is
    // no longer stored.
    void updateMaintenance(int wrtId, const QStringList& columns, const RowValues& values);

private:
    k4::db::Transaction& m_transaction;
    std::map<QString, std::unique_ptr<k4::db::Query>> m_prepared; // by statement text
};

} // namespace k4::store
