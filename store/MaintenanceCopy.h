#pragma once

// Copying a plant's latest other maintenance into a new one: the technician,
// the remarks, every checklist column of the checklist catalogue and the
// further measured values, row by row of the same number. The new maintenance
// keeps its date, stays unrated and keeps its operator and firm rows.

#include "MaintenanceStore.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace k4::db {
class Transaction;
}

namespace k4::store {

// What the copy writes into one maintenance table.
struct CopiedTable {
    QString name;
    QString numberColumn; // empty: one row per maintenance
    int rows = 1;
    QStringList columns;
};

// A copy that cannot choose its source because a stored maintenance date is no
// date. Thrown before anything is written, so the caller rolls back and tells
// the user `message()`; `text()` is the stored date text.
class MaintenanceCopyError : public MaintenanceDateError {
public:
    explicit MaintenanceCopyError(const QString& text);
    QString message() const { return m_message; }

private:
    QString m_message;
};

class MaintenanceCopy {
public:
    // Every table and column the copy writes, in the order of writing; the
    // checklist columns come from the checklist catalogue.
    static std::vector<CopiedTable> tables();
    // The plant's latest-dated maintenance other than the new one; among several
    // of the same date the first in the order of WrtID; the first other
    // maintenance read wins over the start date 01.01.1960 whatever its date.
    // Nothing when the plant has no other maintenance. A stored date that is no
    // date throws MaintenanceCopyError.
    static std::optional<int> latestOther(k4::db::Transaction& transaction, int anlId, int newWrtId);
    // Writes the copied columns of the source maintenance over those of the target.
    static void copy(k4::db::Transaction& transaction, int sourceWrtId, int targetWrtId);
};

} // namespace k4::store
