/*
 * Turns query results into rows of values keyed by column name, and orders such rows by a date
 * held as text.
 */
#include "RowValues.h"

#include "platform/db/Dataset.h"
#include "platform/text/DateText.h"

#include <algorithm>

namespace k4::store {

QStringList columnNames(std::initializer_list<const char*> names) {
    QStringList list;
    // Each byte becomes one character, so a UTF-8 umlaut in a name would turn into two.
    for (const char* name : names)
        list << QString::fromLatin1(name);
    return list;
}

// The row index is not checked here; callers keep it below rowCount().
RowValues rowValuesOf(const db::Dataset& data, int row) {
    RowValues values;
    for (int column = 0; column < data.columnCount(); ++column)
        values.insert(data.columns()[column].name, data.field(row, column).typedValue());
    return values;
}

std::vector<RowValues> rowValuesOf(const db::Dataset& data) {
    std::vector<RowValues> rows;
    rows.reserve(static_cast<std::size_t>(data.rowCount()));
    for (int row = 0; row < data.rowCount(); ++row)
        rows.push_back(rowValuesOf(data, row));
    return rows;
}

void sortNewestFirst(std::vector<RowValues>& rows, const QString& column) {
    // Stable, so rows whose dates compare equal keep their incoming order.
    std::stable_sort(rows.begin(), rows.end(), [&column](const RowValues& left, const RowValues& right) {
        return text::newerDateText(left.value(column).toString(), right.value(column).toString());
    });
}

} // namespace k4::store
