/*
 * Draws a table's captions a second time in three child views: one for the rows, one for the
 * columns and one for the corner where both meet. setFixed() takes the counts and, once the table
 * is visible, has the views made; sync() copies sizes, spans and hidden sections into them and
 * ends with place(), which lays them over the viewport. Later size changes arrive through
 * followSize(), scrolling through linked scroll bars. The table needs its model before setFixed(),
 * because place() asks it for its row and column counts even while there are no views.
 */
#include "FrozenCaptions.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <set>
#include <utility>

namespace k4::ui {

FrozenCaptions::FrozenCaptions(QTableView* table)
    : QObject(table)
    , m_table(table) {
}

// The views are made once and kept: a later call with other counts changes only which of them show
// and what they hold. A negative count is taken as 0.
void FrozenCaptions::setFixed(int rows, int columns) {
    m_rows = std::max(0, rows);
    m_columns = std::max(0, columns);
    // A table that is not shown yet gets its views when it is first shown: a
    // window builds many tables on pages the user may never open.
    if ((m_rows > 0 || m_columns > 0) && m_overlays.empty()) {
        if (m_table->isVisible())
            createOverlays();
        else
            m_table->installEventFilter(this);
    }
    if (m_rows > 0)
        m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    if (m_columns > 0)
        m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    sync();
}

bool FrozenCaptions::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table && event->type() == QEvent::Show && m_overlays.empty() &&
        (m_rows > 0 || m_columns > 0)) {
        // One Show event is enough, since the views stay from then on. The event itself still goes
        // on to the table.
        m_table->removeEventFilter(this);
        createOverlays();
        sync();
    }
    return QObject::eventFilter(watched, event);
}

void FrozenCaptions::createOverlays() {
    // Drawn in this order, so the corner lies on top.
    for (Part part : {Part::Rows, Part::Columns, Part::Corner})
        m_overlays.push_back({part, createOverlay(part)});

    QHeaderView* columns = m_table->horizontalHeader();
    QHeaderView* rows = m_table->verticalHeader();
    connect(columns, &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { followSize(Qt::Horizontal, column, width); });
    connect(rows, &QHeaderView::sectionResized, this,
            [this](int row, int, int height) { followSize(Qt::Vertical, row, height); });
    // An insert shifts the sections behind it, so sizes, hidden flags and spans are all copied
    // anew.
    connect(m_table->model(), &QAbstractItemModel::rowsInserted, this, &FrozenCaptions::sync);
    connect(m_table->model(), &QAbstractItemModel::columnsInserted, this, &FrozenCaptions::sync);
}

QTableView* FrozenCaptions::createOverlay(Part part) {
    auto* view = new QTableView(m_table);
    // setModel() gives a view a selection model of its own, so the table's can only be set after
    // it.
    view->setModel(m_table->model());
    view->setSelectionModel(m_table->selectionModel());
    view->setItemDelegate(m_table->itemDelegate());
    for (QHeaderView* header : {view->horizontalHeader(), view->verticalHeader()}) {
        header->hide();
        // With the style's larger minimum, a very narrow section would come out wider here than in
        // the table and the cells would no longer line up.
        header->setMinimumSectionSize(1);
    }
    view->setFocusPolicy(Qt::NoFocus);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scroll bar values are handed over as they are, so the views must count in pixels like the
    // table does in its caption directions.
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setFrameShape(QFrame::NoFrame);
    view->hide();
    // Row captions follow the table sideways, column captions up and down. The corner gets no link
    // and stays at 0.
    if (part == Part::Rows)
        connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, view->horizontalScrollBar(),
                &QScrollBar::setValue);
    if (part == Part::Columns)
        connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, view->verticalScrollBar(),
                &QScrollBar::setValue);
    connect(view, &QTableView::clicked, this,
            [this](const QModelIndex& index) { Q_EMIT captionClicked(index.row(), index.column()); });
    return view;
}

bool FrozenCaptions::isShown(Part part) const {
    switch (part) {
    case Part::Rows:
        return m_rows > 0;
    case Part::Columns:
        return m_columns > 0;
    case Part::Corner:
        return m_rows > 0 && m_columns > 0;
    }
    return false;
}

// Column captions run along the whole height and so keep every row. With m_rows = 2 the other two
// parts keep rows 0 and 1 and hide the rest; keepsColumn() mirrors this for columns.
bool FrozenCaptions::keepsRow(Part part, int row) const {
    return part == Part::Columns || row < m_rows;
}

bool FrozenCaptions::keepsColumn(Part part, int column) const {
    return part == Part::Rows || column < m_columns;
}

void FrozenCaptions::sync() {
    for (const Overlay& overlay : m_overlays)
        if (isShown(overlay.part))
            syncOverlay(overlay);
    place();
}

void FrozenCaptions::syncOverlay(const Overlay& overlay) const {
    QTableView* view = overlay.view;
    const QAbstractItemModel* model = m_table->model();
    view->setShowGrid(m_table->showGrid());
    // Spans that the table has given up since the last call would otherwise remain.
    view->clearSpans();
    for (int column = 0; column < model->columnCount(); ++column) {
        view->setColumnHidden(column, !keepsColumn(overlay.part, column) || m_table->isColumnHidden(column));
        view->setColumnWidth(column, m_table->columnWidth(column));
    }
    std::set<std::pair<int, int>> spanned; // cells inside a span already copied
    for (int row = 0; row < model->rowCount(); ++row) {
        view->setRowHidden(row, !keepsRow(overlay.part, row) || m_table->isRowHidden(row));
        if (!keepsRow(overlay.part, row))
            continue;
        view->setRowHeight(row, m_table->rowHeight(row));
        for (int column = 0; column < model->columnCount() && keepsColumn(overlay.part, column); ++column) {
            const int rowSpan = m_table->rowSpan(row, column);
            const int columnSpan = m_table->columnSpan(row, column);
            // The table reports a span for each cell inside it, not just the first. A span of 2
            // rows and 3 columns at (0, 1) is set once there; (0, 2) to (1, 3) are then found in
            // `spanned` and skipped.
            if ((rowSpan == 1 && columnSpan == 1) || spanned.count({row, column}))
                continue;
            view->setSpan(row, column, rowSpan, columnSpan);
            for (int r = row; r < row + rowSpan; ++r)
                for (int c = column; c < column + columnSpan; ++c)
                    spanned.insert({r, c});
        }
    }
}

void FrozenCaptions::followSize(Qt::Orientation orientation, int section, int size) {
    for (const Overlay& overlay : m_overlays) {
        if (!isShown(overlay.part))
            continue;
        if (orientation == Qt::Horizontal && keepsColumn(overlay.part, section))
            overlay.view->setColumnWidth(section, size);
        if (orientation == Qt::Vertical && keepsRow(overlay.part, section))
            overlay.view->setRowHeight(section, size);
    }
    // Only a caption's own size changes the area the views cover. With m_columns = 2, resizing
    // column 5 widens it in the row captions but moves no view.
    const bool caption = orientation == Qt::Horizontal ? section < m_columns : section < m_rows;
    if (caption)
        place();
}

int FrozenCaptions::rowsHeight() const {
    int height = 0;
    // m_rows may be larger than the model's row count, so the smaller of the two bounds the loop.
    for (int row = 0; row < std::min(m_rows, m_table->model()->rowCount()); ++row)
        height += m_table->isRowHidden(row) ? 0 : m_table->rowHeight(row);
    return height;
}

int FrozenCaptions::columnsWidth() const {
    int width = 0;
    for (int column = 0; column < std::min(m_columns, m_table->model()->columnCount()); ++column)
        width += m_table->isColumnHidden(column) ? 0 : m_table->columnWidth(column);
    return width;
}

void FrozenCaptions::place() {
    // The views are children of the table, not of its viewport, so the viewport's geometry can be
    // used without mapping. Cutting to its size keeps tall or wide captions off the headers and
    // scroll bars: 300 pixels of rows in a viewport 200 high give a view 200 high.
    const QRect area = m_table->viewport()->geometry();
    const int height = std::min(rowsHeight(), area.height());
    const int width = std::min(columnsWidth(), area.width());
    for (const Overlay& overlay : m_overlays) {
        QTableView* view = overlay.view;
        view->setVisible(isShown(overlay.part));
        const bool fullWidth = overlay.part == Part::Rows;
        const bool fullHeight = overlay.part == Part::Columns;
        view->setGeometry(area.x(), area.y(), fullWidth ? area.width() : width,
                          fullHeight ? area.height() : height);
        view->horizontalScrollBar()->setValue(fullWidth ? m_table->horizontalScrollBar()->value() : 0);
        view->verticalScrollBar()->setValue(fullHeight ? m_table->verticalScrollBar()->value() : 0);
        // Raising in the order of m_overlays leaves the corner on top, where it hides the captions
        // sliding under it.
        view->raise();
    }
}

} // namespace k4::ui
