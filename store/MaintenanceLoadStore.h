#pragma once

// Everything the maintenance window shows of one maintenance record, read in
// one go: the maintenance's own rows, the plant rows that decide which pages,
// tabs and checklist rows apply, the customer row with its lock, the staff
// list and the process types of the plant's stages. The caller owns the
// transaction (one read-only transaction for the whole record).

#include "RowValues.h"

#include <map>
#include <vector>

namespace k4::db {
class Transaction;
}

namespace k4::store {

// One maintenance as the window loads it. A single row that the database does
// not hold is an empty RowValues (every column reads as NULL); rows of
// numbered parts are in the order the database returns them. The
// maintenance's rows hold every column; the plant's and the customer's only
// those the window uses (keys, numbers, kinds, the chamber names and sizes,
// the customer's address).
struct MaintenanceLoadRecord {
    RowValues plant;                        // "tblanl" of the plant
    std::vector<RowValues> plantStages;     // "tblanl_bio": the plant's stages (BioNummer)
    RowValues customer;                     // "tblkunden" of the plant's KundenID
    RowValues maintenance;                  // "tblwrt"
    std::vector<RowValues> staff;           // "tblpersonal": every row
    std::vector<RowValues> stages;          // "tblwrt_bio": the maintenance's stages (BioNummer)
    std::vector<RowValues> plantTreatments; // "tblanl_weitgb" (WeitgbNummer)
    std::vector<RowValues> treatments;      // "tblwrt_weitgb" (WeitgbNummer)
    RowValues otherChecks;                  // "tblwrt_sonst"
    RowValues sample;                       // "tblwrt_probe"
    std::vector<RowValues> pumpShafts;      // "tblanl_ps" (PSNummer)
    RowValues bufferTank;                   // "tblanl_pufbehaelter"
    RowValues discharge;                    // "tblanl_einleitung"
    RowValues operatorSnapshot;             // "tblwrt_anl_betreiber": the operator as recorded
    RowValues firm;                         // "tblwrt_firmen"
    std::vector<RowValues> chambers;        // "tblwrt_vk": the maintenance's chambers (VKNummer)
    std::vector<RowValues> plantChambers;   // "tblanl_vk": the plant's chambers (VKNummer)
    // "tbldef_anl_typen" rows by DefAnlTypenID, for every type id the plant's
    // stages name (an id without a row is missing here).
    std::map<qint64, RowValues> processTypes;

    bool hasPlant() const { return !plant.isEmpty(); }
    bool hasMaintenance() const { return !maintenance.isEmpty(); }

    // The first row whose integer `column` holds `number`; an empty row when none does.
    static RowValues numbered(const std::vector<RowValues>& rows, const QString& column, qint64 number);
    // The process type row of a type id; an empty row when the table has none.
    RowValues processType(const QVariant& typeId) const;
};

class MaintenanceLoadStore {
public:
    // Reads the maintenance `wrtId` and the plant `anlId` it is shown with. The
    // customer row is the one of the plant's KundenID (none while the plant row
    // or its KundenID is missing). Database errors throw DbError.
    static MaintenanceLoadRecord load(k4::db::Transaction& transaction, int anlId, int wrtId);
};

} // namespace k4::store
