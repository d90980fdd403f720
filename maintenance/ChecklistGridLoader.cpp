#include "ChecklistGridLoader.h"

#include "PageLoadSupport.h"

#include "platform/text/NumberText.h"
#include "platform/ui/StringGrid.h"

#include <cmath>

namespace k4::maintenance {

namespace {

using Rule = store::TChecklistEntryRule;

// Rounded to one decimal place: divided by 0.1 in extended precision, the
// quotient to the nearest whole number (an exact half to the even one), times 0.1.
double roundedToOneDecimal(double value) {
    const long double factor = 0.1;
    return static_cast<double>(std::nearbyint(static_cast<long double>(value) / factor) * factor);
}

} // namespace

QString checklistEntryText(const TChecklistOptionRecord& option, const QVariant& value) {
    if (value.isNull())
        return {};
    if (option.EntryRule == Rule::OneDecimal)
        return text::formatFixedComma(roundedToOneDecimal(text::numberOrZero(value.toString())), 1);
    return value.toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

void loadChecklistGrid(const ChecklistGrid& built, const store::RowValues& row) {
    ui::StringGrid& grid = *built.grid;
    for (const TChecklistItemRecord& item : built.family->Items) {
        for (const TChecklistOptionRecord& option : item.Options) {
            const QVariant value = columnValue(row, item.columnName(option));
            if (option.isEntry())
                grid.setCellText(item.Row, option.Col, checklistEntryText(option, value));
            else if (!value.isNull() && value.toLongLong() == 1)
                grid.setChecked(item.Row, option.Col, true);
        }
    }
}

} // namespace k4::maintenance
