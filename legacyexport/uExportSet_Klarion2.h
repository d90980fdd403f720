#pragma once

// The maintenance record of version 4.05 that the legacy export writes for one
// maintenance of a second-generation database: the groups, order and repeat
// counts of the record table (exchange/TransferRecords) minus what 4.05 lacks,
// each element from a legacy column, a computation over legacy columns, or a
// constant.

#include "exchange/export/uExportSet.h"
#include "exchange/transfer/TransferRecords.h"

#include <QString>

#include <vector>

namespace k4::legacyexport {

// The root of one record: TransferSatz_Wartung with "<Version>4.05</Version>"
// and the tree below it. Both ids travel to every statement as parameters.
// vkCount is the plant's number of chamber rows: chambers 1 to vkCount pair the
// plant's chamber rows with the maintenance's checklist rows by their position
// in id order, the others up to 12 are written as inactive dummies.
class TExportSet_Klarion2 : public exchange::TExportSet {
public:
    TExportSet_Klarion2(int anlagenId, int wartungenId, int vkCount);
};

// A column of the second-generation database that the tree reads, with the
// value form of the element it feeds.
struct LegacyColumn {
    QString Table;
    QString Name;
    exchange::TransferValueForm Form = exchange::TransferValueForm::WholeNumber;
};

// Every column the tree reads, each once, in the order first read, the key
// columns of the statements first. The test schema is made from this list.
std::vector<LegacyColumn> LegacyColumnsRead();

} // namespace k4::legacyexport
