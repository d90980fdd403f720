/*
 * Answers two lookups with plain SELECT statements inside the caller's transaction; neither
 * commits nor catches an error, so both stay the caller's business.
 */
#include "MaintenanceRecordStore.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace k4::maintenance {

std::optional<MaintenanceOwner> MaintenanceRecordStore::owner(db::Transaction& transaction, int wrtId) {
    const db::Dataset rows = db::select(
        transaction, QStringLiteral("SELECT \"AnlID\", \"KundenID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?"), {wrtId});
    if (rows.isEmpty())
        return std::nullopt;
    // Fields are read by position, so 0 and 1 must keep matching the column order of the SELECT;
    // only the first row counts.
    return MaintenanceOwner{rows.field(0, 0).asString(), rows.field(0, 1).asString()};
}

std::vector<FederalState> MaintenanceRecordStore::federalStates(db::Transaction& transaction) {
    const db::Dataset rows = db::select(
        transaction,
        QStringLiteral("SELECT \"DefBundeslaenderID\", \"Bezeichnung\", \"Kuerzel\" FROM \"tbldef_bundeslaender\""));
    std::vector<FederalState> states;
    for (int row = 0; row < rows.rowCount(); ++row)
        states.push_back({rows.field(row, 0).asString(), rows.field(row, 1).asString(), rows.field(row, 2).asString()});
    return states;
}

} // namespace k4::maintenance
