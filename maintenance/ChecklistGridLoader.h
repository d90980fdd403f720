#pragma once

// Loading a checklist grid from the row that holds its values, one rule for
// every grid of the catalogue: a check box is ticked when its column holds
// exactly 1 and left as it is otherwise (the grid is built or reset before a
// load); an entry cell is emptied for NULL and otherwise shows the value as
// its entry rule says.

#include "ChecklistGrids.h"

#include "store/RowValues.h"

#include <QString>
#include <QVariant>

namespace k4::maintenance {

// The text an entry cell shows for a stored value: empty for NULL; a
// one-decimal cell the number rounded to one place (an exact half to the even
// neighbour) with one decimal; whole-number and typed-text cells the value as
// stored. Decimal comma.
QString checklistEntryText(const TChecklistOptionRecord& option, const QVariant& value);

// Loads every option of the grid's family from `row`, in catalogue order.
void loadChecklistGrid(const ChecklistGrid& grid, const store::RowValues& row);

} // namespace k4::maintenance
