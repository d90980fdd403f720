#pragma once

// The maintenances of one plant: the plant window's list with date,
// technician and rating, the maintenance window's selector and the owner of a
// maintenance, creating a maintenance with all its rows, deleting one, the
// dates and the stored rating. The caller passes a transaction; creating and
// deleting are all or nothing within it.

#include <QDate>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

namespace k4::db {
class Transaction;
}

namespace k4::store {

// One line of the plant's list of maintenances.
struct MaintenanceListEntry {
    QString date;       // Wartungstermin as stored (dd.mm.yyyy or a shorter form, or no date)
    QString technician; // Wartungsbeauftragter
    QString rating;     // "ohne Mängel", "leichte Mängel", "schwere Mängel" or empty
    int wrtId = 0;
};

// The plant and the customer of a maintenance as stored (KundenID may be NULL).
struct MaintenanceOwner {
    int anlId = 0;
    std::optional<int> kundenId;
};

// One maintenance of a plant as the maintenance window's selector lists it.
struct MaintenanceChoice {
    int wrtId = 0;
    int anlId = 0;
    QString date; // Wartungstermin as stored
};

// What a new maintenance is created with: the plant, its date and the presence
// of its stages, further treatments and chambers as the plant window shows them.
struct NewMaintenance {
    int anlId = 0;
    int kundenId = -1;
    QString date; // dd.mm.yyyy
    std::array<bool, 4> stagesPresent{};
    std::array<bool, 3> treatmentsPresent{};
    std::array<bool, 12> chambersActive{};
    QVariant stateId; // DefBundeslaenderID of the firm row; null for none
};

// A stored or given maintenance date that is no date.
class MaintenanceDateError : public std::runtime_error {
public:
    explicit MaintenanceDateError(const QString& text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The date of a stored date text (text::readDate); throws MaintenanceDateError when it is none.
QDate maintenanceDate(const QString& text);

class MaintenanceStore {
public:
    // The text of a stored rating: "0", "1", "2" give their texts, anything else none.
    static QString ratingText(const QVariant& bewertung);

    // The plant's maintenances that have a tblwrt_sonst row, newest first; those
    // whose date is no date come last with their date text as stored.
    static std::vector<MaintenanceListEntry> list(k4::db::Transaction& transaction, int anlId);
    // Every maintenance of the plant, in the order they were entered.
    static std::vector<MaintenanceChoice> entered(k4::db::Transaction& transaction, int anlId);
    // Every maintenance of the plant, newest first as the list is.
    static std::vector<MaintenanceChoice> choices(k4::db::Transaction& transaction, int anlId);
    // The plant and customer of a maintenance; none when no maintenance has this id.
    static std::optional<MaintenanceOwner> owner(k4::db::Transaction& transaction, int wrtId);
    // Wartungstermin of every maintenance of the plant.
    static QStringList dates(k4::db::Transaction& transaction, int anlId);
    static int count(k4::db::Transaction& transaction, int anlId);
    // The stored rating of a maintenance; nothing when it is unrated or has no tblwrt_sonst row.
    static std::optional<int> rating(k4::db::Transaction& transaction, int wrtId);

    // Inserts the maintenance row and its detail rows and returns the WrtID
    // that the insert returned. A date that is no date throws
    // MaintenanceDateError before anything is inserted.
    static int create(k4::db::Transaction& transaction, const NewMaintenance& maintenance);
    // Deletes every row of the maintenance from the maintenance tables.
    static void remove(k4::db::Transaction& transaction, int wrtId);

    // The tables that hold a maintenance's rows, in the order of deletion.
    static const std::vector<QString>& tables();
};

} // namespace k4::store
