#pragma once

// The lock rows that keep two workstations from editing the same data: the
// customer row of "tblkunden" (its holder "IPAdresse" and the flags "LockAn"
// and "LockWa" of the plant and the maintenance window) and the row
// 'Einstellungen' of "tblsys_status" for the database-wide settings. A free
// row holds "-". The caller owns the transaction; failures throw DbError.

#include <QString>

#include <optional>
#include <vector>

namespace k4::db {
class Transaction;
}

namespace k4::store {

// Which window holds a customer lock: the plant window (LockAn) or the
// maintenance window (LockWa).
enum class LockKind { Plant, Maintenance };

// A plant whose customer row holds a lock.
struct LockedPlant {
    int anlId = 0;
    QString permitNumber;     // ErlaubnisNr; empty without a permit row
    QString municipalityCode; // KennNrGemeinde of chamber 1; empty without one
    QString town, street, houseNumber;
    QString holder;                        // IPAdresse
    std::optional<qint64> plantFlag;       // LockAn
    std::optional<qint64> maintenanceFlag; // LockWa
};

class LockStore {
public:
    // The text of a free lock row.
    static const QString& freeHolder();

    // ---- Customer rows ----------------------------------------------------------
    // Takes the row for the holder when it is free or already the holder's, in
    // one conditional statement; true when it did.
    static bool takeCustomerLock(k4::db::Transaction& transaction, int kundenId, LockKind kind,
                                 const QString& holder);
    // Writes the row to itself while it names the holder with the kind's flag
    // set, which keeps it from other writers until the transaction ends; true when it did.
    static bool confirmCustomerLock(k4::db::Transaction& transaction, int kundenId, LockKind kind,
                                    const QString& holder);
    // Clears the kind's flag of a row that names the holder; the holder stays
    // while the customer window or the other kind of window still holds the row.
    static void releaseCustomerLock(k4::db::Transaction& transaction, int kundenId, LockKind kind,
                                    const QString& holder);
    // Frees the row whoever holds it.
    static void clearCustomerLock(k4::db::Transaction& transaction, int kundenId);
    // Frees the customer row of a plant.
    static void clearPlantLock(k4::db::Transaction& transaction, int anlId);
    // Frees every customer row; LockKu keeps its value.
    static void clearAllCustomerLocks(k4::db::Transaction& transaction);
    // The customer whose row locks a plant; none when the plant is gone.
    static std::optional<int> plantCustomer(k4::db::Transaction& transaction, int anlId);
    // Every plant whose customer row holds a holder other than "-" (an empty
    // holder is not listed), in no particular order.
    static std::vector<LockedPlant> lockedPlants(k4::db::Transaction& transaction);

    // ---- The settings row -------------------------------------------------------
    static bool takeSettingsLock(k4::db::Transaction& transaction, const QString& holder);
    static bool confirmSettingsLock(k4::db::Transaction& transaction, const QString& holder);
    static void releaseSettingsLock(k4::db::Transaction& transaction, const QString& holder);
    static void clearSettingsLock(k4::db::Transaction& transaction);
    // The holder as stored; none without the row (NULL gives the empty text).
    static std::optional<QString> settingsLockHolder(k4::db::Transaction& transaction);
};

} // namespace k4::store
