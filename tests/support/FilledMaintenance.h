#pragma once

// A maintenance with every checklist column filled: check boxes 1, entry
// cells 12.35. Shared by the maintenance window's tests and its bench.

#include "store/ChecklistCatalogue.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QStringList>

namespace k4::test {

inline void fillEveryChecklistColumn(db::Transaction& transaction, int wrtId) {
    using store::ChecklistCatalogue;
    for (const QString& table : ChecklistCatalogue::tableNames()) {
        QStringList assignments;
        db::Params values;
        for (const QString& column : ChecklistCatalogue::columnNames(table)) {
            assignments << db::quoteIdentifier(column) + QStringLiteral(" = ?");
            values.add(ChecklistCatalogue::findTableColumn(table, column).Option->isEntry() ? QVariant(12.35)
                                                                                            : QVariant(1));
        }
        values.add(wrtId);
        db::exec(transaction,
                 QStringLiteral("UPDATE %1 SET %2 WHERE \"WrtID\" = ?")
                     .arg(db::quoteIdentifier(table), assignments.join(QStringLiteral(", "))),
                 values);
    }
}

} // namespace k4::test
