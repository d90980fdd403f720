#pragma once

// What the maintenance window reads of a maintenance record. The caller owns
// the transaction.

#include <QString>

#include <optional>

namespace k4::db {
class Transaction;
}

namespace k4::store {

// The plant and the customer of a maintenance as stored, as text (a NULL
// column gives the empty text).
struct MaintenanceOwner {
    QString anlId;
    QString kundenId;
};

class MaintenanceRecordStore {
public:
    // None when no maintenance has this id.
    static std::optional<MaintenanceOwner> owner(k4::db::Transaction& transaction, int wrtId);
};

} // namespace k4::store
