#pragma once

// What the maintenance window writes for its controls and grid cells: the
// value rules of a save, free of any statement. Values are RowValues values:
// NULL a null QVariant, whole numbers qint64, decimals their text with a
// decimal point.

#include "ChecklistGrids.h"
#include "MaintenanceFields.h"

#include "store/RowValues.h"

#include <QVariant>

#include <optional>

namespace k4::maintenance {

// The column value of an entry cell's text: empty text gives NULL; a
// one-decimal cell is read as a number (the first "." counts as the decimal
// comma, text that is no number reads as 0) and rounded to one decimal, a
// whole-number cell to a whole number (exact halves to the even neighbour);
// a typed-text cell keeps its text with the decimal comma read as a point.
QVariant checklistEntryValue(const TChecklistOptionRecord& option, const QString& text);

// Every checklist column of the grid's family: a check-box cell 1 or 0, an
// entry cell by checklistEntryValue.
store::RowValues checklistGridValues(const ChecklistGrid& grid);

// What a save writes for a bound field of the window, none where the field
// only shows a value or has no choice that would replace the stored one. A
// sludge share shown empty gives NULL; an empty technician a single blank.
std::optional<QVariant> maintenanceFieldValue(const BoundMaintenanceField& bound);

} // namespace k4::maintenance
