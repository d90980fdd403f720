#include "MaintenanceRecordStore.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace k4::store {

std::optional<MaintenanceOwner> MaintenanceRecordStore::owner(db::Transaction& transaction, int wrtId) {
    const db::Dataset rows = db::select(
        transaction, QStringLiteral("SELECT \"AnlID\", \"KundenID\" FROM \"tblwrt\" WHERE \"WrtID\" = ?"),
        {wrtId});
    if (rows.isEmpty())
        return std::nullopt;
    return MaintenanceOwner{rows.field(0, 0).asString(), rows.field(0, 1).asString()};
}

} // namespace k4::store
