#pragma once

#include "exchange/import/uImportSet.h"

namespace k4::exchange {

// The mapping of the transfer records of version 4.06 to the database, built
// in the constructor from the record table (TransferRecords):
// - kind 0, plant records (TransferSatz_Anlage): a new plant with all its
//   parts; refused when its permit number is already in the database;
// - kind 1, maintenance records (TransferSatz_Wartung): refused when the same
//   maintenance (plant, date, person in charge) exists; a plant found by its
//   permit number keeps its data except the next maintenance date and the
//   chamber sizes, an unknown plant is created from the record; then the
//   maintenance with its detail rows, the chamber operators and the
//   faecal-sludge removal requests.
class TImportSet_Klarion4 : public TImportSet {
public:
    explicit TImportSet_Klarion4(unsigned char kind);

private:
    // The node of the plant row, which holds the key lookup.
    TImportSet& plantNode();
};

} // namespace k4::exchange
