/*
 * Holds the steps the window's pages share: building a page late, reading row columns, reaching a
 * checklist grid and gathering values for a save. Reads go through columnValue, which columnText
 * and columnInteger convert and rowsByNumber uses to sort rows into slots. On the save side,
 * setFieldColumns collects bound fields in a RowWrite, while writeChecklistGrid hands one grid's
 * values straight to the store writer.
 */
#include "PageSupport.h"

#include "MaintenanceWriteValues.h"

#include "store/MaintenanceWriteStore.h"

#include "platform/ui/StringGrid.h"

#include <QEvent>

namespace k4::maintenance {

using store::RowValues;

namespace {

// Watches a page for its first show event, then runs its build once and goes.
class FirstShowWatch : public QObject {
public:
    FirstShowWatch(QWidget& page, std::function<void()> build)
        : QObject(&page)
        , m_build(std::move(build)) {
        // The watch is a child of the page, so it is destroyed with the page if no show event ever
        // comes.
        page.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            // Removing the filter and moving the build to a local come first, so a show event
            // raised while building cannot run it twice. deleteLater keeps this object alive until
            // control is back in the event loop.
            watched->removeEventFilter(this);
            const std::function<void()> build = std::move(m_build);
            deleteLater();
            build();
        }
        // False lets the page still handle its show event.
        return false;
    }

private:
    std::function<void()> m_build;
};

} // namespace

void onFirstShow(QWidget& page, std::function<void()> build) {
    new FirstShowWatch(page, std::move(build));
}

QVariant columnValue(const RowValues& row, const QString& column) {
    // The exact spelling is looked up first; a miss falls back to a scan that takes the first key
    // equal but for case.
    const auto exact = row.constFind(column);
    if (exact != row.constEnd())
        return exact.value();
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

QString columnText(const RowValues& row, const QString& column) {
    const QVariant value = columnValue(row, column);
    return value.isNull() ? QString() : value.toString();
}

qint64 columnInteger(const RowValues& row, const QString& column) {
    bool isNumber = false;
    const qint64 number = columnValue(row, column).toLongLong(&isNumber);
    return isNumber ? number : 0;
}

std::vector<const RowValues*> rowsByNumber(const std::vector<RowValues>& rows, const QString& numberColumn,
                                           int count) {
    // The slots point into `rows`, so the result is valid just as long as that vector lives
    // unchanged.
    std::vector<const RowValues*> numbered(static_cast<std::size_t>(count), nullptr);
    for (const RowValues& row : rows) {
        const qint64 number = columnInteger(row, numberColumn);
        if (number >= 1 && number <= count)
            numbered[static_cast<std::size_t>(number - 1)] = &row;
    }
    return numbered;
}

void showChecklistRow(const ChecklistGrid& grid, int row, bool shown) {
    const int height = shown ? grid.family->RowHeight : 0;
    if (grid.grid->gridRowHeight(row) != height)
        grid.grid->setGridRowHeight(row, height);
}

const ChecklistGrid& checklistGridOf(const std::vector<ChecklistGrid>& grids, ChecklistFamily family,
                                     int number) {
    for (const ChecklistGrid& grid : grids)
        if (grid.family->Family == family && grid.number == number)
            return grid;
    throw std::logic_error("maintenance window without a checklist grid of the family");
}

void RowWrite::set(const QString& column, const QVariant& value) {
    // Setting a column twice replaces its value but keeps its first place, so its name is listed
    // once.
    if (!values.contains(column))
        columns << column;
    values.insert(column, value);
}

void setFieldColumns(RowWrite& row, const std::vector<BoundMaintenanceField>& fields, const QString& table) {
    for (const BoundMaintenanceField& bound : fields) {
        const ui::Field& field = bound.field->data;
        if (field.table != table || field.column == QLatin1String("BehobeneMaengel"))
            continue;
        if (const std::optional<QVariant> value = maintenanceFieldValue(bound))
            row.set(field.column, *value);
    }
}

void writeChecklistGrid(store::MaintenanceWriteStore& writer, const ChecklistGrid& grid, const QString& key,
                        const RowValues& further) {
    if (key.isEmpty())
        return;
    RowValues values = checklistGridValues(grid);
    QStringList columns = store::MaintenanceWriteStore::checklistColumns(*grid.family);
    // Values of `further` replace checklist values of the same name, but names are appended
    // unchecked, so `further` should bring new columns.
    for (auto value = further.constBegin(); value != further.constEnd(); ++value) {
        values.insert(value.key(), value.value());
        columns << value.key();
    }
    writer.updateRow(grid.family->TableName, key.toLongLong(), columns, values);
}

} // namespace k4::maintenance
