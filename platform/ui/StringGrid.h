#pragma once

#include "FrozenCaptions.h"
#include "GridExport.h"
#include "GridSort.h"

#include <QColor>
#include <QTableWidget>

#include <map>

namespace k4::ui {

// The editor a cell opens when the user edits it.
struct CellEditor {
    enum class Kind { Text, Date, ComboList, Spin };
    Kind kind = Kind::Text;
    QStringList items;  // ComboList: the entries, offered afresh each time the editor opens
    int decimals = 0;   // Spin
    double minimum = 0; // Spin
    double maximum = 999999;

    static CellEditor date() { return {Kind::Date, {}, 0, 0, 0}; }
    static CellEditor comboList(const QStringList& items) { return {Kind::ComboList, items, 0, 0, 0}; }
    static CellEditor spin(int decimals, double minimum, double maximum) {
        return {Kind::Spin, {}, decimals, minimum, maximum};
    }
};

// The windows' string grid. Cells are addressed (row, column) from 0; the first
// `fixedRows` rows and `fixedColumns` columns are captions: not editable, drawn
// like a header, never sorted; they stay in place while the other cells scroll. A width or height of 0 hides
// a column or row.
//
// Event rule: a check-box cell raises `checkBoxClicked` only when the user
// toggles it (click on the box or space bar), after the toggle; ticks set by
// code raise nothing. `editingDone` follows every closing of a cell editor.
class StringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);
    StringGrid(int rows, int columns, QWidget* parent = nullptr);

    void setFixedRows(int rows);
    int fixedRows() const { return m_fixedRows; }
    void setFixedColumns(int columns);
    int fixedColumns() const { return m_fixedColumns; }

    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    QStringList rowTexts(int row) const;

    // A check box in the cell; the cell's text is its caption, shown beside it.
    void addCheckBox(int row, int column, bool checked = false);
    bool hasCheckBox(int row, int column) const;
    bool isChecked(int row, int column) const;
    void setChecked(int row, int column, bool checked);

    // The hint shown while the mouse rests on the cell.
    void setCellHint(int row, int column, const QString& hint);
    QString cellHint(int row, int column) const;
    // Cells without a hint of their own show the caption of their column (row 0).
    void setColumnCaptionHints(bool on) { m_columnCaptionHints = on; }

    // While the user drags a scroll bar, a hint names the position: "Row : n" or
    // "Col : n" by default; with captions on, the text of column 0 of row n for
    // either bar (the number the bar passes is read as a row).
    void setScrollHintsShown(bool on) { m_scrollHints = on; }
    void setScrollHintCaptions(bool on) { m_scrollHintCaptions = on; }
    // The column whose text the caption scroll hint shows (0 unless set).
    void setScrollHintColumn(int column) { m_scrollHintColumn = column; }
    QString scrollHint(Qt::Orientation bar, int position) const;

    void setCellColor(int row, int column, const QColor& background);
    QColor cellColor(int row, int column) const;
    void setCellFontColor(int row, int column, const QColor& foreground);
    void setCellReadOnly(int row, int column, bool readOnly);
    bool isCellReadOnly(int row, int column) const;

    // Width or height 0 hides the column or row; any other value shows it at that size.
    void setGridColumnWidth(int column, int width);
    int gridColumnWidth(int column) const;
    void setGridRowHeight(int row, int height);
    int gridRowHeight(int row) const;

    void mergeCells(int row, int column, int rowSpan, int columnSpan);

    void setRowEditor(int row, const CellEditor& editor);
    CellEditor rowEditor(int row) const;

    void setColumnSortKind(int column, SortKind kind);
    SortKind columnSortKind(int column) const;
    // Sorts the rows below the fixed rows by one column (stable).
    void sortRows(int column, Qt::SortOrder order);
    // A click on a fixed-row cell sorts by its column when there are two data rows or more;
    // a second click on the same column reverses the order.
    // The caption of the column sorted last then shows an arrow for the order.
    void setSortOnCaptionClick(bool on) { m_sortOnCaptionClick = on; }
    bool showsSortIndicator(int row, int column) const;
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Every row and column, hidden ones included.
    GridContents contents() const;
    bool saveToCsv(const QString& path) const;
    bool saveToXlsx(const QString& path) const;

    // Keeps a cell scrolled to from sliding under the captions.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

Q_SIGNALS:
    void checkBoxClicked(int row, int column, bool checked);
    void editingDone();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void updateGeometries() override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    QTableWidgetItem* ensureItem(int row, int column);
    bool isFixedCell(int row, int column) const { return row < m_fixedRows || column < m_fixedColumns; }
    void styleFixedCells();
    // Captions look like a header and cannot be selected.
    void applyCaptionLook(QTableWidgetItem* cell, bool caption);
    void itemChangedByAnyone(QTableWidgetItem* item);
    void captionClicked(int row, int column);
    void showScrollHint(Qt::Orientation bar, int position);
    template <typename Change> void byCode(Change change);

    FrozenCaptions* m_captions;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    bool m_changingByCode = false;
    bool m_columnCaptionHints = false;
    bool m_scrollHints = false;
    bool m_scrollHintCaptions = false;
    int m_scrollHintColumn = 0;
    bool m_sortOnCaptionClick = false;
    int m_sortedColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::map<int, CellEditor> m_rowEditors;
    std::map<int, SortKind> m_sortKinds;
};

} // namespace k4::ui
