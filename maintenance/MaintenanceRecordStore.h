#pragma once

// What the maintenance window reads besides the maintenance itself: which
// plant and customer a maintenance belongs to, and the list of federal states
// for the maintenance firm. The window passes a transaction.

#include <QString>

#include <optional>
#include <vector>

namespace k4::db {
class Transaction;
}

namespace k4::maintenance {

// The plant and the customer of a maintenance as stored, as text (a NULL
// column gives the empty text).
struct MaintenanceOwner {
    QString anlId;
    QString kundenId;
};

struct FederalState {
    QString id; // DefBundeslaenderID
    QString name;
    QString shortName;
};

class MaintenanceRecordStore {
public:
    // None when no maintenance has this id.
    static std::optional<MaintenanceOwner> owner(k4::db::Transaction& transaction, int wrtId);
    // Every federal state, in the order the server returns them.
    static std::vector<FederalState> federalStates(k4::db::Transaction& transaction);
};

} // namespace k4::maintenance
