/*
 * Fills a built grid from a row in two passes over the family's options, first the check boxes,
 * then the text of the entry cells.
 */
#include "ChecklistGridLoader.h"

#include "PageSupport.h"

#include "platform/text/NumberText.h"
#include "platform/ui/StringGrid.h"

namespace k4::maintenance {

QString checklistEntryText(const TChecklistOptionRecord& option, const QVariant& value) {
    if (value.isNull())
        return {};
    const double number = value.toDouble();
    if (option.EntryRule == store::ChecklistEntryRule::OneDecimal)
        return text::formatFixedComma(text::roundToDecimals(number, 1), 1);
    return text::formatDecimalComma(number);
}

void loadChecklistGrid(const ChecklistGrid& built, const store::RowValues& row) {
    // With false, boxes whose column is not 1 keep their state, so ticks left from another row
    // would survive this load.
    tickChecklistCells(built, row, false);
    for (const TChecklistItemRecord& item : built.family->Items)
        for (const TChecklistOptionRecord& option : item.Options)
            if (option.isEntry())
                built.grid->setCellText(
                    item.Row, option.Col,
                    checklistEntryText(option, columnValue(row, item.columnName(option))));
}

} // namespace k4::maintenance
