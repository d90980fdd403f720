/*
 * Shows a dataset as a read-only grid that the user sorts by clicking captions and that can be
 * exported as shown. The model never moves the dataset's rows: m_order maps a shown row to a
 * dataset row and m_fields maps a column to a dataset field, and sorting only rearranges m_order.
 * Columns must be set before rows, because setRows looks up the fields by the columns' names. The
 * grid counts rows from 1, with row 0 as the captions, while the model counts data rows from 0, so
 * the view's methods convert by one.
 */
#include "ResultsGrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <numeric>

namespace k4::ui {

// ---- The model -------------------------------------------------------------------

void ResultsModel::setColumns(std::vector<ResultsColumn> columns) {
    beginResetModel();
    m_columns = std::move(columns);
    // New columns drop the old rows, since their field numbers belong to the old columns; -1 marks
    // a column without a field until setRows runs.
    m_rows = {};
    m_fields.assign(m_columns.size(), -1);
    m_order.clear();
    endResetModel();
}

void ResultsModel::setRows(db::Dataset rows) {
    beginResetModel();
    m_rows = std::move(rows);
    m_fields.clear();
    for (const ResultsColumn& column : m_columns)
        m_fields.push_back(m_rows.columnIndex(column.field));
    m_order.resize(static_cast<size_t>(m_rows.rowCount()));
    // The order starts as 0, 1, 2 and so on, which shows the rows as the dataset delivers them.
    std::iota(m_order.begin(), m_order.end(), 0);
    endResetModel();
}

QString ResultsModel::text(int row, int column) const {
    // The row check is needed in normal use too: rowCount reports one row for an empty dataset,
    // and the view then asks for texts of a row that m_order does not have.
    if (row < 0 || row >= static_cast<int>(m_order.size()) || column < 0 ||
        column >= static_cast<int>(m_fields.size()))
        return {};
    const int field = m_fields[static_cast<size_t>(column)];
    return field < 0 ? QString() : m_rows.field(m_order[static_cast<size_t>(row)], field).asString();
}

void ResultsModel::sortRows(int column, Qt::SortOrder order) {
    if (m_order.size() < 2 || column < 0 || column >= static_cast<int>(m_columns.size()))
        return;
    // Each text once, in the row order the sort starts from.
    std::vector<QString> keys(m_order.size());
    for (size_t row = 0; row < m_order.size(); ++row)
        keys[row] = text(static_cast<int>(row), column);
    std::vector<size_t> positions(m_order.size());
    std::iota(positions.begin(), positions.end(), size_t{0});
    const SortKind kind = m_columns[static_cast<size_t>(column)].sort;
    // The sort is stable and starts from the order now shown, so sorting by name and then by town
    // leaves equal towns in name order. Descending swaps the arguments instead of reversing the
    // result, so equal texts keep their order in both directions.
    std::stable_sort(positions.begin(), positions.end(), [&](size_t a, size_t b) {
        return order == Qt::AscendingOrder ? sortsBefore(kind, keys[a], keys[b])
                                           : sortsBefore(kind, keys[b], keys[a]);
    });
    std::vector<int> sorted;
    sorted.reserve(m_order.size());
    // The positions refer to the shown rows and must be translated back to dataset rows: with
    // m_order 2, 0, 1 and the texts b, c, a, the positions are 2, 0, 1 and the new order is 1, 2,
    // 0.
    for (const size_t position : positions)
        sorted.push_back(m_order[position]);
    // The current cell and the selection stay where they are, as with a grid
    // whose rows were moved under them.
    Q_EMIT layoutAboutToBeChanged();
    m_order = std::move(sorted);
    Q_EMIT layoutChanged();
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    // An empty grid still has one blank row. Use m_order, not this count, to find out whether
    // there is data.
    return parent.isValid() ? 0 : std::max(1, static_cast<int>(m_order.size()));
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    // A cell's hint is the caption of its column, which helps where a narrow column cuts the
    // caption off.
    if (role == Qt::ToolTipRole)
        return headerData(index.column(), Qt::Horizontal, role);
    return {};
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(m_columns.size()) ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_columns[static_cast<size_t>(section)].caption;
}

Qt::ItemFlags ResultsModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- The view --------------------------------------------------------------------

ResultsGrid::ResultsGrid(QWidget* parent)
    : QTableView(parent) {
    setModel(&m_model);
    verticalHeader()->hide();
    QHeaderView* captions = horizontalHeader();
    // Lets a column become narrower than the style's usual minimum.
    captions->setMinimumSectionSize(1);
    captions->setSectionsClickable(true);
    captions->setHighlightSections(false);
    captions->setSortIndicatorShown(false);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    connect(captions, &QHeaderView::sectionClicked, this, &ResultsGrid::captionClicked);
    // The selection model is created by setModel, so this connection has to come after it and
    // would be lost if another model were set.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                // Without a current cell both numbers are -1, as an invalid index has column -1.
                Q_EMIT currentCellChanged(current.isValid() ? current.row() + 1 : -1, current.column());
            });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { Q_EMIT rowDoubleClicked(index.row() + 1); });
    // sliderMoved comes only while the slider is dragged, so scrolling by wheel or keys shows no
    // hint.
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, [this](int position) {
        QToolTip::showText(QCursor::pos(), scrollHint(position), verticalScrollBar());
    });
}

void ResultsGrid::setColumns(std::vector<ResultsColumn> columns) {
    forgetSorting();
    m_model.setColumns(std::move(columns));
}

void ResultsGrid::setRows(db::Dataset rows) {
    // New rows arrive in dataset order, so a remembered column would leave a wrong arrow, and the
    // next click on it would sort descending.
    forgetSorting();
    m_model.setRows(std::move(rows));
}

void ResultsGrid::forgetSorting() {
    m_sortedColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    horizontalHeader()->setSortIndicatorShown(false);
}

QString ResultsGrid::cellText(int row, int column) const {
    if (row == 0) {
        const auto& columns = m_model.resultsColumns();
        return column >= 0 && column < static_cast<int>(columns.size())
                   ? columns[static_cast<size_t>(column)].caption
                   : QString();
    }
    return m_model.text(row - 1, column);
}

QModelIndex ResultsGrid::cellIndex(int row, int column) const {
    // The caption row has no index in the model, so row 0 and below give an invalid one.
    return row < 1 ? QModelIndex() : m_model.index(row - 1, column);
}

SortKind ResultsGrid::columnSortKind(int column) const {
    const auto& columns = m_model.resultsColumns();
    return column >= 0 && column < static_cast<int>(columns.size())
               ? columns[static_cast<size_t>(column)].sort
               : SortKind::Text;
}

int ResultsGrid::currentRow() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : -1;
}

void ResultsGrid::setCurrentCell(int row, int column) {
    selectionModel()->setCurrentIndex(cellIndex(row, column),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ResultsGrid::setGridColumnWidth(int column, int width) {
    // A width of 0 or less hides the column, and gridColumnWidth reports 0 for it in turn; a
    // positive width shows it again.
    setColumnHidden(column, width <= 0);
    if (width > 0)
        setColumnWidth(column, width);
}

int ResultsGrid::gridColumnWidth(int column) const {
    return isColumnHidden(column) ? 0 : columnWidth(column);
}

void ResultsGrid::sortRows(int column, Qt::SortOrder order) {
    m_model.sortRows(column, order);
    m_sortedColumn = column;
    m_sortOrder = order;
    horizontalHeader()->setSortIndicator(column, order);
    horizontalHeader()->setSortIndicatorShown(true);
}

bool ResultsGrid::showsSortIndicator(int row, int column) const {
    return row == 0 && column == m_sortedColumn;
}

void ResultsGrid::captionClicked(int column) {
    // Sorting by click needs at least two data rows; the caption row is taken off the count first.
    if (rowCount() - 1 < 2 || !m_model.hasRows())
        return;
    // Clicks on the same caption alternate: ascending, descending, ascending again. Another
    // caption starts with ascending.
    const bool again = column == m_sortedColumn && m_sortOrder == Qt::AscendingOrder;
    sortRows(column, again ? Qt::DescendingOrder : Qt::AscendingOrder);
}

int ResultsGrid::sizeHintForColumn(int column) const {
    if (column < 0 || column >= columnCount())
        return -1;
    ensurePolished();
    const QFontMetrics metrics(font());
    // The room the item delegate leaves on both sides of a text; without it a text of exactly this
    // width would be cut off.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const int precision = horizontalHeader()->resizeContentsPrecision();
    // A negative precision measures all rows, 0 measures one, and a positive number that many at
    // most, counted from the first row and not from the visible ones.
    const int rows =
        precision < 0 ? m_model.rowCount() : std::min(m_model.rowCount(), std::max(1, precision));
    // A text no wider than its characters at the widest could be, and one
    // measured already, cannot widen the column: only the others are measured.
    const int widestCharacter = metrics.maxWidth();
    QSet<QString> measured;
    int widest = 0;
    for (int row = 0; row < rows; ++row) {
        QString text = m_model.text(row, column);
        // With 200 pixels found so far and a widest character of 20, a text of up to 10 characters
        // is skipped, as it cannot exceed 200.
        if (text.size() * widestCharacter <= widest || measured.contains(text))
            continue;
        widest = std::max(widest, metrics.horizontalAdvance(text));
        measured.insert(std::move(text));
    }
    return widest + margins + (showGrid() ? 1 : 0);
}

QString ResultsGrid::scrollHint(int position) const {
    // The slider position counts from 0 and the grid's data rows from 1, so position 0 shows the
    // first column's text of row 1.
    return cellText(position + 1, 0);
}

GridContents ResultsGrid::contents() const {
    GridContents result;
    result.rows.reserve(static_cast<size_t>(rowCount()));
    // Starts at row 0, so the captions become the first exported line; the data follows in the
    // order now shown. Hidden columns are exported as well.
    for (int row = 0; row < rowCount(); ++row) {
        QStringList texts;
        texts.reserve(columnCount());
        for (int column = 0; column < columnCount(); ++column)
            texts.append(cellText(row, column));
        result.rows.push_back(std::move(texts));
    }
    for (int column = 0; column < columnCount(); ++column)
        result.numberColumns.append(columnSortKind(column) == SortKind::Number);
    return result;
}

bool ResultsGrid::saveToCsv(const QString& path) const {
    return writeCsv(path, contents());
}

bool ResultsGrid::saveToXlsx(const QString& path) const {
    return writeXlsx(path, contents());
}

} // namespace k4::ui
