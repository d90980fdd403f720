#pragma once

// What the maintenance window reads of a maintenance record. The caller owns
// the transaction.

#include <QString>

#include <optional>
#include <vector>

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

// One maintenance of a plant as the window's selector lists it, as text.
struct MaintenanceChoice {
    QString wrtId;
    QString anlId;
    QString date; // Wartungstermin as stored
};

class MaintenanceRecordStore {
public:
    // None when no maintenance has this id.
    static std::optional<MaintenanceOwner> owner(k4::db::Transaction& transaction, int wrtId);
    // The plant's maintenances, newest first by their date read as a date;
    // equal dates by their id, dates that are no date last.
    static std::vector<MaintenanceChoice> choices(k4::db::Transaction& transaction, int anlId);
};

} // namespace k4::store
