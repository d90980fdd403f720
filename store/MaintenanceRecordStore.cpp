/*
 * Reads from tblwrt which plant and customer a maintenance belongs to, and lists a plant's
 * maintenances for selection, handing every value on as text.
 */
#include "MaintenanceRecordStore.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/text/DateText.h"

#include <algorithm>

namespace k4::store {

std::optional<MaintenanceOwner> MaintenanceRecordStore::owner(db::Transaction& transaction, int wrtId) {
    const db::Dataset rows = db::select(
        transaction, QStringLiteral("SELECT \"AnlID\", \"KundenID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?"),
        {wrtId});
    // An unknown id gives nothing, which differs from a maintenance that exists but has empty
    // columns.
    if (rows.isEmpty())
        return std::nullopt;
    return MaintenanceOwner{rows.field(0, 0).asString(), rows.field(0, 1).asString()};
}

std::vector<MaintenanceChoice> MaintenanceRecordStore::choices(db::Transaction& transaction, int anlId) {
    const db::Dataset rows =
        db::select(transaction,
                   QStringLiteral("SELECT \"WrtID\", \"AnlID\", \"Wartungstermin\" "
                                  "FROM \"tblwrt\" WHERE \"AnlID\" = ? ORDER BY \"WrtID\""),
                   {anlId});
    std::vector<MaintenanceChoice> choices;
    for (int row = 0; row < rows.rowCount(); ++row)
        choices.push_back(
            {rows.field(row, 0).asString(), rows.field(row, 1).asString(), rows.field(row, 2).asString()});
    // The dates are stored as text, so the order is made here and not in the SQL. The sort must be
    // stable: the rows arrive ordered by WrtID, and only a stable sort keeps that order among
    // equal dates.
    std::stable_sort(choices.begin(), choices.end(),
                     [](const MaintenanceChoice& left, const MaintenanceChoice& right) {
                         return text::newerDateText(left.date, right.date);
                     });
    return choices;
}

} // namespace k4::store
