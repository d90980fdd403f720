#pragma once

#include "GridExport.h"
#include "GridSort.h"

#include "platform/db/Dataset.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <vector>

namespace k4::ui {

// One column of a results grid: its caption, the result field it shows and
// how it sorts.
struct ResultsColumn {
    QString caption;
    QString field; // a column of the result; none of that name shows empty text
    SortKind sort = SortKind::Text;
};

// The fetched rows of a result as a read-only table, one column per
// ResultsColumn, the texts as the windows show them (Field::asString). A text
// is made only when a view asks for it, so a view over 20,000 rows makes those
// of the rows it paints. Without rows the table holds one empty row.
class ResultsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // New columns, without rows.
    void setColumns(std::vector<ResultsColumn> columns);
    // The rows of the result in its order (taken over, not copied).
    void setRows(db::Dataset rows);
    bool hasRows() const { return !m_rows.isEmpty(); }
    const std::vector<ResultsColumn>& resultsColumns() const { return m_columns; }

    // The text of a row (0 the first row) of a column.
    QString text(int row, int column) const;
    // Reorders the rows by one column (stable); the rows keep their texts.
    void sortRows(int column, Qt::SortOrder order);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<ResultsColumn> m_columns;
    db::Dataset m_rows;
    std::vector<int> m_fields; // the result field of each column, -1 for none
    std::vector<int> m_order;  // the result row shown in each row
};

// The grid of a search's results: a table view over a ResultsModel whose
// column captions stay in place above the rows. It addresses its cells as the
// windows' string grid does: row 0 holds the captions, the rows of the result
// follow from row 1. Read-only; a click on a caption sorts by its column when
// there are two rows or more, a second click on the same column reverses the
// order, and the caption sorted by shows the order. Cells show the caption of
// their column as their hint.
class ResultsGrid : public QTableView {
    Q_OBJECT
public:
    explicit ResultsGrid(QWidget* parent = nullptr);

    ResultsModel& results() { return m_model; }
    // New columns without rows; new rows in the result's order.
    void setColumns(std::vector<ResultsColumn> columns);
    void setRows(db::Dataset rows);

    // The captions row and the rows below it.
    int rowCount() const { return m_model.rowCount() + 1; }
    int columnCount() const { return m_model.columnCount(); }
    QString cellText(int row, int column) const;
    QModelIndex cellIndex(int row, int column) const;
    SortKind columnSortKind(int column) const;

    // The row of the current cell, -1 without one.
    int currentRow() const;
    void setCurrentCell(int row, int column);

    // Width 0 hides the column; any other value shows it at that width.
    void setGridColumnWidth(int column, int width);
    int gridColumnWidth(int column) const;

    void sortRows(int column, Qt::SortOrder order);
    bool showsSortIndicator(int row, int column) const;
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // While the user drags the vertical scroll bar, a hint shows the text of
    // column 0 of the row at the top.
    QString scrollHint(int position) const;

    // Every row and column, hidden ones included, the captions first.
    GridContents contents() const;
    bool saveToCsv(const QString& path) const;
    bool saveToXlsx(const QString& path) const;

    // The width a column's texts take as the delegate draws plain text, from
    // the texts themselves rather than a layout of each cell: the widest of
    // the first rows (as many as the header's content precision) plus the
    // style's margins. resizeColumnsToContents() uses it.
    int sizeHintForColumn(int column) const override;

Q_SIGNALS:
    // The current cell moved (by the user or by code); row -1 without one.
    void currentCellChanged(int row, int column);
    void rowDoubleClicked(int row);

private:
    void captionClicked(int column);
    void forgetSorting();

    ResultsModel m_model;
    int m_sortedColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace k4::ui
