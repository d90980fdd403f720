#include "RowValues.h"

#include "platform/db/Dataset.h"
#include "platform/text/DateText.h"

#include <algorithm>

namespace k4::store {

namespace {

// A value as the record keeps it: decimals as text with a decimal point.
QVariant recordValue(const db::Field& field) {
    if (field.isNull())
        return {};
    switch (field.column().kind) {
    case db::ColumnKind::Integer:
        return field.asInteger();
    case db::ColumnKind::Decimal:
    case db::ColumnKind::Float:
        return QString(field.asString()).replace(QLatin1Char(','), QLatin1Char('.'));
    default:
        return field.asString();
    }
}

} // namespace

QStringList columnNames(std::initializer_list<const char*> names) {
    QStringList list;
    for (const char* name : names)
        list << QString::fromLatin1(name);
    return list;
}

RowValues rowValuesOf(const db::Dataset& data, int row) {
    RowValues values;
    for (int column = 0; column < data.columnCount(); ++column)
        values.insert(data.columns()[column].name, recordValue(data.field(row, column)));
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
    std::stable_sort(rows.begin(), rows.end(), [&column](const RowValues& left, const RowValues& right) {
        return text::newerDateText(left.value(column).toString(), right.value(column).toString());
    });
}

} // namespace k4::store
