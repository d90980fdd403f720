#pragma once

#include "uExportSet.h"

#include <vector>

namespace k4::exchange {

// The plant record (TransferSatz_Anlage, version 4.06) of one plant as a tree
// of writer nodes, one node per group of the record table: each group's
// columns from its table, the telephone numbers and the customer number as
// empty texts, every chamber with the owner's address, the fixed decimals of
// the table with 6 significant digits. ids[0] is the plant's AnlID; further
// entries (the customer) change nothing. Kind 0 is the only kind.
class TExportSet_Klarion4 : public TExportSet {
public:
    TExportSet_Klarion4(unsigned char kind, const std::vector<int>& ids);
};

} // namespace k4::exchange
