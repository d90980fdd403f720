#pragma once

// Rows as the stores hand them over: column name → value, free of any widget.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <vector>

namespace k4::db {
class Dataset;
}

namespace k4::store {

// One row: column name → value, typed as db::Field::typedValue() hands it out:
// a null QVariant is SQL NULL, text columns hold QString, whole numbers qint64,
// decimals double, dates their text dd.MM.yyyy. The controls make display text.
using RowValues = QHash<QString, QVariant>;

// Column names from Latin-1 literals.
QStringList columnNames(std::initializer_list<const char*> names);

// One row of a dataset as RowValues.
RowValues rowValuesOf(const k4::db::Dataset& data, int row);

// Every row of a dataset as RowValues, in order.
std::vector<RowValues> rowValuesOf(const k4::db::Dataset& data);

// Sorts rows by the date text in `column`, newest first; rows whose text is no
// date (or NULL) follow, keeping their order among themselves as rows of the
// same date do. A stored text the database could not cast never stops a read.
void sortNewestFirst(std::vector<RowValues>& rows, const QString& column);

} // namespace k4::store
