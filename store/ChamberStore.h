#pragma once

// Reading and writing a plant's twelve chambers (tblanl_vk) and their
// faecal-sludge removals (tblanl_vk_faekal). Values travel as RowValues
// (column → value; decimals as text with a decimal point, NULL as a null
// QVariant). The store never touches a widget; the caller owns the transaction.

#include "PlantStore.h"

#include <array>
#include <vector>

namespace k4::db {
class Transaction;
}

namespace k4::store {

class ChamberStore {
public:
    // Every chamber row of the plant, in no particular order.
    static std::vector<RowValues> loadChambers(k4::db::Transaction& transaction, int anlId);

    // Writes one chamber page: the general data, the location, the coordinates,
    // the remarks, the active flag into every maintenance of the plant and the
    // removal settings. Only the columns present in `values` are written, so a
    // list without entries leaves its stored id. `values` must hold "AnlVKID".
    static void saveChamber(k4::db::Transaction& transaction, int anlId, int number, const RowValues& values);

    // The plant's total chamber volume (m³).
    static void saveTotalVolume(k4::db::Transaction& transaction, int anlId, double total);

    // The removals of one chamber, the latest planned date first; removals whose
    // planned date is no date come last, with their text as stored.
    static std::vector<RowValues> loadRemovals(k4::db::Transaction& transaction, int anlVkId);
    // Writes the editable columns of a removal; a missing "Status" stays as stored.
    static void saveRemoval(k4::db::Transaction& transaction, const RowValues& values);
    static void insertRemoval(k4::db::Transaction& transaction, int anlVkId, const QString& plannedDate,
                              const std::array<double, 4>& compartments, double total);
    static void deleteRemoval(k4::db::Transaction& transaction, int anlVkFaekalId);
    static int countRemovals(k4::db::Transaction& transaction, int anlVkId);

    // The columns of a removal that the plant window writes back, in order.
    static const QStringList& removalWriteColumns();
};

} // namespace k4::store
