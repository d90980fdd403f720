#pragma once

// What the maintenance window writes back of a maintenance record: UPDATEs
// of rows that exist since the maintenance was created or imported, each row
// addressed by its key. The caller owns the transaction, so one save writes
// all eight tables or nothing. Values are RowValues (NULL a null QVariant,
// decimals their text with a decimal point).

#include "ChecklistCatalogue.h"
#include "RowValues.h"

#include "platform/db/Params.h"
#include "platform/db/StatementBlock.h"

#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <vector>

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

// How the queued updates of a save go to the server, by their statements:
// the runs of them that go as one block, each with the block's text. Kept by
// the window for its saves, since a maintenance's saves repeat their
// statements; bounded (once 16 are kept the next starts it afresh).
class MaintenanceWritePlans {
public:
    using Step = k4::db::BlockStep;
    // The plan for `statements` (the queue's texts in order), made with `make` when not kept.
    const std::vector<Step>& plan(const QStringList& statements,
                                  const std::function<std::vector<Step>()>& make);

private:
    std::unordered_map<QString, std::vector<Step>> m_plans; // by the statements joined
};

// The writer of one save. The header row is updated at once, since its row
// count tells whether the maintenance is still stored; the other rows are
// queued and send() runs them in the order they were queued, gathered into as
// few EXECUTE BLOCKs as the server takes (every value stays a parameter,
// converted as in the statement alone). Every statement and block is kept
// prepared on the connection, so later saves prepare none of them again.
class MaintenanceWriteStore {
public:
    // `plans` keeps how the updates went for later saves; without it each send() plans anew.
    explicit MaintenanceWriteStore(k4::db::Transaction& transaction, MaintenanceWritePlans* plans = nullptr);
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

    // Queues one UPDATE of the row whose key column holds `key`, setting the
    // columns of `columns` that `values` holds, in that order. Nothing is
    // queued when none of the columns has a value; a key no row has changes
    // nothing.
    void updateRow(const QString& table, const QVariant& key, const QStringList& columns,
                   const RowValues& values);
    // Queues the UPDATE of one grid of a family: every checklist column of the
    // family from `values` in catalogue order, for the row of the family's
    // table whose key is `key`. A column `values` lacks is a fault of the
    // caller (UsageError).
    void updateChecklist(const ChecklistFamilyRecord& family, const QVariant& key, const RowValues& values);
    // Updates the header row of tblwrt at once; MaintenanceGoneError when the
    // maintenance is no longer stored.
    void updateMaintenance(int wrtId, const QStringList& columns, const RowValues& values);
    // Runs the queued updates in order and empties the queue. A block that
    // fails changes nothing (the server undoes a failed statement whole); its
    // statements then run one at a time, so the DbError thrown is the one of
    // the statement that fails, as a save without blocks threw it.
    void send();
    int queuedCount() const { return static_cast<int>(m_queued.size()); }

private:
    struct Update {
        QString sql;
        k4::db::Params params;
    };
    std::vector<MaintenanceWritePlans::Step> planned(const std::vector<Update>& queued);
    void run(const MaintenanceWritePlans::Step& step, const std::vector<Update>& queued);
    void runAlone(const Update& update);

    k4::db::Transaction& m_transaction;
    MaintenanceWritePlans* m_plans;
    std::vector<Update> m_queued;
};

} // namespace k4::store
