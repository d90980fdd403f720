/*
 * Runs an editable table whose first rows and columns act as captions, with Qt's own headers
 * hidden. Facts about a cell beyond its text and look (last known tick, read-only, own background)
 * sit in item data roles, so they travel with the item when sorting moves it. The grid's own
 * changes run inside byCode(), which lets itemChangedByAnyone() tell them from a user's tick.
 * Editing passes edit(), which refuses read-only cells, and then the delegate, which builds the
 * editor named for the row. FrozenCaptions is told of changed sizes, and its clicks reach
 * captionClicked() as clicks on cells do, leading to sortRows().
 */
#include "StringGrid.h"

#include <QScopedValueRollback>

#include "DateEdit.h"
#include "SpinEdit.h"

#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <numeric>

namespace k4::ui {

namespace {

constexpr int checkStateBeforeRole = Qt::UserRole + 1; // the tick the grid last knew
// Read by isCellReadOnly() to refuse editing, and by itemChangedByAnyone() to undo a tick.
constexpr int readOnlyRole = Qt::UserRole + 2;
// True once setCellColor() has coloured the cell; applyCaptionLook() then leaves the background
// alone.
constexpr int ownBackgroundRole = Qt::UserRole + 3;

// Opens the editor that the grid names for the cell's row.
class CellEditorDelegate : public QStyledItemDelegate {
public:
    explicit CellEditorDelegate(StringGrid* grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid) {}

    // The row alone decides the editor; the column plays no part.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const CellEditor editor = m_grid->rowEditor(index.row());
        switch (editor.kind) {
        case CellEditor::Kind::Date:
            return new DateEdit(parent);
        case CellEditor::Kind::ComboList: {
            auto* list = new QComboBox(parent);
            list->addItems(editor.items);
            return list;
        }
        case CellEditor::Kind::Spin: {
            // The spin field keeps its default of allowing the empty text, so an empty cell opens
            // as an empty field and not as 0.
            auto* spin = new SpinEdit(parent);
            spin->setDecimals(editor.decimals);
            spin->setRange(editor.minimum, editor.maximum);
            return spin;
        }
        case CellEditor::Kind::Text:
            break;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    // A text that is not among a list's items gives index -1, which leaves the list with nothing
    // chosen. A spin field remembers the number as it was given: "1,2345" in a field of 2 decimals
    // shows shortened, yet setModelData() writes "1,2345" back unless the user changed it.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* date = qobject_cast<DateEdit*>(editor))
            date->setDateText(text);
        else if (auto* list = qobject_cast<QComboBox*>(editor))
            list->setCurrentIndex(list->findText(text));
        else if (auto* spin = qobject_cast<SpinEdit*>(editor))
            spin->setValueText(text);
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* date = qobject_cast<DateEdit*>(editor))
            model->setData(index, date->dateText());
        else if (auto* list = qobject_cast<QComboBox*>(editor))
            model->setData(index, list->currentText());
        else if (auto* spin = qobject_cast<SpinEdit*>(editor))
            model->setData(index, spin->valueText());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

    // The cell is painted first so that the arrow lies on top of its background and text.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        if (!m_grid->showsSortIndicator(index.row(), index.column()))
            return;
        QStyleOption arrow;
        arrow.initFrom(m_grid);
        const int size = std::min(9, option.rect.height());
        // Puts the arrow near the right edge, centred in height. In a cell 20 high whose right
        // edge is at 99, the size is 9 and the arrow starts at x = 99 - 9 - 3 = 87.
        arrow.rect = QRect(option.rect.right() - size - 3, option.rect.center().y() - size / 2, size, size);
        const auto primitive = m_grid->sortOrder() == Qt::AscendingOrder ? QStyle::PE_IndicatorArrowUp
                                                                         : QStyle::PE_IndicatorArrowDown;
        m_grid->style()->drawPrimitive(primitive, &arrow, painter, m_grid);
    }

private:
    // Not owned: the grid is this delegate's QObject parent and deletes it.
    StringGrid* m_grid;
};

} // namespace

StringGrid::StringGrid(QWidget* parent)
    : StringGrid(0, 0, parent) {
}

StringGrid::StringGrid(int rows, int columns, QWidget* parent)
    : QTableWidget(rows, columns, parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // The style's default minimum would otherwise widen very narrow columns and low rows; 1 lets
    // the callers' sizes stand.
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    auto* prototype = new QTableWidgetItem;
    prototype->setFlags(prototype->flags() & ~Qt::ItemIsUserCheckable); // a check box only where one is added
    // The table takes ownership and clones this item for cells it creates itself, as when a user
    // edits an unset cell. ensureItem() clones the same one, so both kinds start with the same
    // flags.
    setItemPrototype(prototype);
    m_captions = new FrozenCaptions(this);
    connect(m_captions, &FrozenCaptions::captionClicked, this, &StringGrid::captionClicked);
    setItemDelegate(new CellEditorDelegate(this));
    connect(this, &QTableWidget::itemChanged, this, &StringGrid::itemChangedByAnyone);
    // Reports clicks on data cells too; captionClicked() drops those by their row.
    connect(this, &QTableWidget::cellClicked, this, &StringGrid::captionClicked);
    // sliderMoved is raised only while the user drags the slider, so scrolling by wheel, keys or
    // code shows no hint.
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this,
            [this](int position) { showScrollHint(Qt::Vertical, position); });
    connect(horizontalScrollBar(), &QScrollBar::sliderMoved, this,
            [this](int position) { showScrollHint(Qt::Horizontal, position); });
}

QString StringGrid::scrollHint(Qt::Orientation bar, int position) const {
    // Per-pixel scrolling passes pixels: the row or column at the start of the viewport after the move.
    QHeaderView* header = bar == Qt::Vertical ? verticalHeader() : horizontalHeader();
    const bool perPixel =
        (bar == Qt::Vertical ? verticalScrollMode() : horizontalScrollMode()) == ScrollPerPixel;
    // logicalIndexAt() adds the header's offset itself, and that offset is still the one before
    // the move, so it is subtracted first. With offset 100, position 260 and rows 20 high, it is
    // asked for 160, looks at pixel 260 and finds row 13.
    const int number = perPixel ? header->logicalIndexAt(position - header->offset()) : position;
    if (m_scrollHintCaptions)
        return cellText(number, m_scrollHintColumn);
    return (bar == Qt::Vertical ? QStringLiteral("Row : ") : QStringLiteral("Col : ")) +
           QString::number(number);
}

void StringGrid::showScrollHint(Qt::Orientation bar, int position) {
    if (!m_scrollHints)
        return;
    QScrollBar* scrollBar = bar == Qt::Vertical ? verticalScrollBar() : horizontalScrollBar();
    QToolTip::showText(QCursor::pos(), scrollHint(bar, position), scrollBar);
}

// Signals are not blocked, only marked as the grid's own. The rollback restores the former value
// instead of false, so a nested call, such as ensureItem() inside addCheckBox(), leaves the rest
// of the outer change marked.
template <typename Change> void StringGrid::byCode(Change change) {
    const QScopedValueRollback<bool> changingByCode(m_changingByCode, true);
    change();
}

// Cells without an item are normal here; the setters come through this method to get one. The row
// and column must lie within the table, which takes ownership of the clone. The caption look is
// applied at once, as a later restyling happens only when the fixed rows or columns are set.
QTableWidgetItem* StringGrid::ensureItem(int row, int column) {
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = itemPrototype()->clone();
        byCode([&] {
            setItem(row, column, cell);
            applyCaptionLook(cell, isFixedCell(row, column));
        });
    }
    return cell;
}

// Works both ways: a cell that is no longer a caption loses the button colour and becomes
// selectable again.
void StringGrid::applyCaptionLook(QTableWidgetItem* cell, bool caption) {
    if (!cell->data(ownBackgroundRole).toBool())
        cell->setBackground(caption ? palette().button() : QBrush());
    cell->setFlags(caption ? cell->flags() & ~Qt::ItemIsSelectable : cell->flags() | Qt::ItemIsSelectable);
}

// The count is stored first because styleFixedCells() reads it. It may exceed the number of rows.
void StringGrid::setFixedRows(int rows) {
    m_fixedRows = rows;
    styleFixedCells();
    m_captions->setFixed(m_fixedRows, m_fixedColumns);
}

void StringGrid::updateGeometries() {
    QTableWidget::updateGeometries();
    m_captions->place();
}

// The base class counts a cell as visible even when the frozen captions cover it, so the rest of
// the way is scrolled here. With per-pixel scrolling, captions 40 high and a cell whose top is at
// 25, covered is 15; the bar goes back by 15 and the cell comes to lie at 40. Caption cells are
// left out, since they belong in the covered area.
void StringGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QTableWidget::scrollTo(index, hint);
    if (!index.isValid())
        return;
    const QRect cell = visualRect(index);
    if (const int covered = m_captions->rowsHeight() - cell.top(); index.row() >= m_fixedRows && covered > 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() - covered);
    if (const int covered = m_captions->columnsWidth() - cell.left();
        index.column() >= m_fixedColumns && covered > 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - covered);
}

void StringGrid::setFixedColumns(int columns) {
    m_fixedColumns = columns;
    styleFixedCells();
    m_captions->setFixed(m_fixedRows, m_fixedColumns);
}

// The first pass restyles the items that exist, including those that have just left the fixed
// area. The other two create the missing caption cells, which ensureItem() styles; data cells
// without an item stay without one.
void StringGrid::styleFixedCells() {
    byCode([&] {
        for (int row = 0; row < rowCount(); ++row)
            for (int column = 0; column < columnCount(); ++column)
                if (QTableWidgetItem* cell = item(row, column))
                    applyCaptionLook(cell, isFixedCell(row, column));
        for (int row = 0; row < std::min(m_fixedRows, rowCount()); ++row)
            for (int column = 0; column < columnCount(); ++column)
                ensureItem(row, column);
        for (int row = 0; row < rowCount(); ++row)
            for (int column = 0; column < std::min(m_fixedColumns, columnCount()); ++column)
                ensureItem(row, column);
    });
}

// Reading creates no item: an unset cell simply gives an empty text.
QString StringGrid::cellText(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void StringGrid::setCellText(int row, int column, const QString& text) {
    byCode([&] { ensureItem(row, column)->setText(text); });
}

QStringList StringGrid::rowTexts(int row) const {
    QStringList texts;
    for (int column = 0; column < columnCount(); ++column)
        texts.append(cellText(row, column));
    return texts;
}

// The cell stops being editable, so a double click on the box opens no text editor. Adding a box
// raises no checkBoxClicked.
void StringGrid::addCheckBox(int row, int column, bool checked) {
    byCode([&] {
        QTableWidgetItem* cell = ensureItem(row, column);
        cell->setFlags((cell->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
        cell->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        // Must match the state just set. Without it the role would read as false, and a user's
        // unticking of a box added ticked would compare false with false and go unnoticed.
        cell->setData(checkStateBeforeRole, checked);
    });
}

// The flag is the only mark of a check box. Qt sets it on new items by default, which is why the
// prototype has it removed.
bool StringGrid::hasCheckBox(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell && cell->flags().testFlag(Qt::ItemIsUserCheckable);
}

bool StringGrid::isChecked(int row, int column) const {
    return hasCheckBox(row, column) && item(row, column)->checkState() == Qt::Checked;
}

void StringGrid::setChecked(int row, int column, bool checked) {
    if (!hasCheckBox(row, column))
        return;
    byCode([&] {
        item(row, column)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        item(row, column)->setData(checkStateBeforeRole, checked);
    });
}

// itemChanged tells neither who changed the item nor what changed. The byCode() mark rules out the
// grid's own changes, and comparing the tick with the remembered one rules out changes of text or
// colour. If false is remembered and the user ticks the box, true is stored and reported.
void StringGrid::itemChangedByAnyone(QTableWidgetItem* cell) {
    if (m_changingByCode || !cell->flags().testFlag(Qt::ItemIsUserCheckable))
        return;
    const bool checked = cell->checkState() == Qt::Checked;
    if (checked == cell->data(checkStateBeforeRole).toBool())
        return; // the text changed, not the tick
    if (cell->data(readOnlyRole).toBool()) {
        // A read-only tick only shows a value: the click is taken back.
        byCode([&] { cell->setCheckState(checked ? Qt::Unchecked : Qt::Checked); });
        return;
    }
    // Stored before the signal, so that a handler changing the same cell does not have this tick
    // reported a second time. Writing the role raises itemChanged again, hence byCode().
    byCode([&] { cell->setData(checkStateBeforeRole, checked); });
    Q_EMIT checkBoxClicked(cell->row(), cell->column(), checked);
}

void StringGrid::setCellHint(int row, int column, const QString& hint) {
    byCode([&] { ensureItem(row, column)->setToolTip(hint); });
}

QString StringGrid::cellHint(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->toolTip() : QString();
}

// The cell's own hint comes first, then, if switched on, the text of row 0 in its column, even
// when several rows are fixed. Returning true keeps the base class from handling the tooltip as
// well.
bool StringGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        QString hint;
        if (index.isValid()) {
            hint = cellHint(index.row(), index.column());
            if (hint.isEmpty() && m_columnCaptionHints)
                hint = cellText(0, index.column());
        }
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport());
        return true;
    }
    return QTableWidget::viewportEvent(event);
}

void StringGrid::setCellColor(int row, int column, const QColor& background) {
    byCode([&] {
        QTableWidgetItem* cell = ensureItem(row, column);
        cell->setBackground(background);
        cell->setData(ownBackgroundRole, true);
    });
}

// Gives an invalid colour unless setCellColor() was used, so the button colour of a caption is not
// reported as the cell's own.
QColor StringGrid::cellColor(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return cell && cell->data(ownBackgroundRole).toBool() ? cell->background().color() : QColor();
}

void StringGrid::setCellFontColor(int row, int column, const QColor& foreground) {
    byCode([&] { ensureItem(row, column)->setForeground(foreground); });
}

void StringGrid::setCellReadOnly(int row, int column, bool readOnly) {
    byCode([&] { ensureItem(row, column)->setData(readOnlyRole, readOnly); });
}

bool StringGrid::isCellReadOnly(int row, int column) const {
    const QTableWidgetItem* cell = item(row, column);
    return isFixedCell(row, column) || (cell && cell->data(readOnlyRole).toBool());
}

// Returning false early keeps the event from the delegate too, not just the editor from opening.
bool StringGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    if (index.isValid() && isCellReadOnly(index.row(), index.column()))
        return false;
    return QTableWidget::edit(index, trigger, event);
}

// The hint is not examined, so editingDone is raised for a cancelled edit as well. When the hint
// asks for the next cell, the base class may already have opened that editor by then.
void StringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableWidget::closeEditor(editor, hint);
    Q_EMIT editingDone();
}

// A negative width hides the column just as 0 does.
void StringGrid::setGridColumnWidth(int column, int width) {
    setColumnHidden(column, width <= 0);
    if (width > 0)
        setColumnWidth(column, width);
    m_captions->sync();
}

int StringGrid::gridColumnWidth(int column) const {
    return isColumnHidden(column) ? 0 : columnWidth(column);
}

void StringGrid::setGridRowHeight(int row, int height) {
    setRowHidden(row, height <= 0);
    if (height > 0)
        setRowHeight(row, height);
    m_captions->sync();
}

int StringGrid::gridRowHeight(int row) const {
    return isRowHidden(row) ? 0 : rowHeight(row);
}

void StringGrid::mergeCells(int row, int column, int rowSpan, int columnSpan) {
    setSpan(row, column, rowSpan, columnSpan);
    m_captions->sync();
}

void StringGrid::setRowEditor(int row, const CellEditor& editor) {
    m_rowEditors[row] = editor;
}

CellEditor StringGrid::rowEditor(int row) const {
    const auto found = m_rowEditors.find(row);
    return found == m_rowEditors.end() ? CellEditor{} : found->second;
}

void StringGrid::setColumnSortKind(int column, SortKind kind) {
    m_sortKinds[column] = kind;
}

SortKind StringGrid::columnSortKind(int column) const {
    const auto found = m_sortKinds.find(column);
    return found == m_sortKinds.end() ? SortKind::Text : found->second;
}

// Whole items move, so ticks, colours, hints and roles stay with their texts; the fixed rows keep
// their place. With fewer than two data rows nothing happens, and the sorted column is not
// recorded either.
void StringGrid::sortRows(int column, Qt::SortOrder order) {
    const int first = m_fixedRows;
    const int count = rowCount() - first;
    if (count < 2)
        return;
    struct Row {
        QList<QTableWidgetItem*> cells;
        int height;
        bool hidden;
    };
    std::vector<Row> rows;
    byCode([&] {
        for (int row = first; row < rowCount(); ++row) {
            Row taken{{}, rowHeight(row), isRowHidden(row)};
            for (int c = 0; c < columnCount(); ++c)
                taken.cells.append(takeItem(row, c));
            rows.push_back(std::move(taken));
        }
    });
    const SortKind kind = columnSortKind(column);
    auto key = [column](const Row& row) {
        const QTableWidgetItem* cell = row.cells.value(column);
        return cell ? cell->text() : QString();
    };
    // Descending order swaps the arguments instead of reversing the result, so rows with equal
    // keys keep their order both ways: keys 2, 1, 2 in rows A, B, C give A, C, B.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        return order == Qt::AscendingOrder ? sortsBefore(kind, key(a), key(b))
                                           : sortsBefore(kind, key(b), key(a));
    });
    byCode([&] {
        for (int i = 0; i < count; ++i) {
            const Row& row = rows[static_cast<std::size_t>(i)];
            for (int c = 0; c < columnCount(); ++c)
                setItem(first + i, c, row.cells.value(c));
            setRowHeight(first + i, row.height);
            setRowHidden(first + i, row.hidden);
        }
    });
    // Recorded for sorting by code too: after an ascending sort from code, the first click on that
    // caption sorts descending.
    m_sortedColumn = column;
    m_sortOrder = order;
    // The arrow may move to another caption although no caption item changed, so the repaint is
    // asked for here.
    viewport()->update();
}

// With several fixed rows the arrow stands in the lowest one; without fixed rows the row would
// have to be -1, so no cell shows it.
bool StringGrid::showsSortIndicator(int row, int column) const {
    return m_sortOnCaptionClick && column == m_sortedColumn && row == m_fixedRows - 1;
}

// Repeated clicks on one caption alternate between ascending and descending; a click on another
// column starts with ascending.
void StringGrid::captionClicked(int row, int column) {
    if (!m_sortOnCaptionClick || row >= m_fixedRows || rowCount() - m_fixedRows < 2)
        return;
    const bool again = column == m_sortedColumn && m_sortOrder == Qt::AscendingOrder;
    sortRows(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Hidden rows and columns are included, as neither loop looks at visibility, and the caption rows
// come first. numberColumns gets one entry per column, in column order.
GridContents StringGrid::contents() const {
    GridContents result;
    for (int row = 0; row < rowCount(); ++row)
        result.rows.push_back(rowTexts(row));
    for (int column = 0; column < columnCount(); ++column)
        result.numberColumns.append(columnSortKind(column) == SortKind::Number);
    return result;
}

bool StringGrid::saveToCsv(const QString& path) const {
    return writeCsv(path, contents());
}

bool StringGrid::saveToXlsx(const QString& path) const {
    return writeXlsx(path, contents());
}

} // namespace k4::ui
