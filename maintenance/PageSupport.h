#pragma once

// What the pages of the maintenance window share: reading a column of a row
// in any letter case, the rows of a numbered part told apart by their number
// column, finding the window's controls by name, and the statements of a
// save built from the rows of the field tables and from the checklist grids.

#include "ChecklistGrids.h"
#include "MaintenanceFields.h"

#include "store/RowValues.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace k4::store {
class MaintenanceWriteStore;
}

namespace k4::maintenance {

// The value of a column, found without regard to letter case; a column the
// row lacks (a missing row reads as a row of NULLs) gives NULL.
QVariant columnValue(const store::RowValues& row, const QString& column);
// The column's text as stored: empty for NULL; a decimal keeps the point of
// the row values.
QString columnText(const store::RowValues& row, const QString& column);
// An integer column; NULL and text that is no number read as 0.
qint64 columnInteger(const store::RowValues& row, const QString& column);

// The rows of a numbered part by number: element n - 1 is the row whose
// `numberColumn` holds n (1..count), or nullptr when none does. Rows with
// other numbers are passed over; of two rows with one number the later wins.
std::vector<const store::RowValues*> rowsByNumber(const std::vector<store::RowValues>& rows,
                                                  const QString& numberColumn, int count);

// A control of the window by its object name; a missing one is a fault of the window.
template <typename Control> Control* namedControl(const QWidget& root, const QString& name) {
    auto* found = root.findChild<Control*>(name);
    if (!found)
        throw std::logic_error("maintenance window without the control " + name.toStdString());
    return found;
}

// Runs `build` when `page` is shown for the first time (a page that is
// never shown is never built).
void onFirstShow(QWidget& page, std::function<void()> build);

// Shows a row of a checklist grid at the family's row height or hides it
// (height 0); a row that already has that height is left alone.
void showChecklistRow(const ChecklistGrid& grid, int row, bool shown);

// The grid of a family with its number (1 for the families with one grid).
const ChecklistGrid& checklistGridOf(const std::vector<ChecklistGrid>& grids, ChecklistFamily family,
                                     int number = 1);

// The columns of one row as a statement sets them, in the order they were set.
struct RowWrite {
    QStringList columns;
    store::RowValues values;

    void set(const QString& column, const QVariant& value);
};

// Sets every column of `table` that a bound field of `fields` writes, in
// field order (maintenanceFieldValue); the shared remarks are written on their own.
void setFieldColumns(RowWrite& row, const std::vector<BoundMaintenanceField>& fields, const QString& table);

// One statement for a grid: every checklist column of its family, then the
// columns of `further`, into the row with key `key`; none without a key.
void writeChecklistGrid(store::MaintenanceWriteStore& writer, const ChecklistGrid& grid, const QString& key,
                        const store::RowValues& further = {});

} // namespace k4::maintenance
