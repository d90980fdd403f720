/*
 * Fills and reads a drop-down list whose entries are shown as rows of a table. Each row ends in an
 * extra hidden cell with the text for the closed box, which displayText builds from the entry's
 * texts; the combo box's model column points at that cell. setColumns has to come before the
 * entries, since it empties the model. Selecting by id and reading the current entry both go
 * through entryText, which answers a position outside the list with an empty text.
 */
#include "ColumnComboBox.h"

#include <QFont>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>

namespace k4::ui {

namespace {
const QString columnGap = QStringLiteral("  ");
}

// The model holds the entry's columns and, after them, one invisible column
// with the text the closed box shows.
ColumnComboBox::ColumnComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_model(new QStandardItemModel(this))
    , m_view(new QTableView(this)) {
    m_view->horizontalHeader()->hide();
    m_view->verticalHeader()->hide();
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setShowGrid(true);
    m_view->setWordWrap(false);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModel(m_model);
    setView(m_view);
    setColumns({100});
}

// Clearing the model takes its columns along, so the count is set first, one more than the widths
// to make room for the hidden text. Hiding and sizing come last because they need columns that
// exist.
void ColumnComboBox::setColumns(const QList<int>& widths) {
    m_widths = widths;
    m_model->clear();
    m_model->setColumnCount(columnCount() + 1);
    setModelColumn(displayColumn());
    applyColumnWidths();
}

void ColumnComboBox::applyColumnWidths() {
    int total = 0;
    for (int column = 0; column < columnCount(); ++column) {
        const int width = m_widths.at(column);
        m_view->setColumnHidden(column, width <= 0);
        if (width > 0)
            m_view->setColumnWidth(column, width);
        total += std::max(width, 0);
    }
    m_view->setColumnHidden(displayColumn(), true);
    // Widths {0, 80, 60} hide column 0 and give 140 + 4 = 144 as the least width of the list.
    m_view->setMinimumWidth(total + 4);
}

void ColumnComboBox::setEditColumn(int column) {
    m_editColumn = column;
    refreshDisplayTexts();
}

void ColumnComboBox::setColumnBold(int column, bool bold) {
    // Removing first keeps a column from being listed twice when it is set bold again.
    m_boldColumns.removeAll(column);
    if (bold)
        m_boldColumns.append(column);
}

void ColumnComboBox::clearEntries() {
    m_model->removeRows(0, m_model->rowCount());
}

void ColumnComboBox::addEntry(const QStringList& texts) {
    QList<QStandardItem*> row;
    for (int column = 0; column < columnCount(); ++column) {
        auto* cell = new QStandardItem(texts.value(column));
        if (m_boldColumns.contains(column)) {
            QFont bold = font();
            bold.setBold(true);
            cell->setFont(bold);
        }
        row.append(cell);
    }
    row.append(new QStandardItem(displayText(texts)));
    m_model->appendRow(row);
}

QString ColumnComboBox::displayText(const QStringList& texts) const {
    if (m_editColumn != AllColumns)
        return texts.value(m_editColumn);
    // Widths {0, 80, 60} with the texts "7", "Oak", "Dry" give "Oak" and "Dry" with the gap
    // between them; the id stays out.
    QStringList shown;
    for (int column = 0; column < columnCount(); ++column)
        if (m_widths.at(column) > 0)
            shown.append(texts.value(column));
    return shown.join(columnGap);
}

void ColumnComboBox::refreshDisplayTexts() {
    for (int entry = 0; entry < m_model->rowCount(); ++entry) {
        QStringList texts;
        for (int column = 0; column < columnCount(); ++column)
            texts.append(entryText(entry, column));
        m_model->setItem(entry, displayColumn(), new QStandardItem(displayText(texts)));
    }
}

void ColumnComboBox::fillEntries(const std::vector<QStringList>& rows, WhenEmpty whenEmpty) {
    clearEntries();
    for (const QStringList& texts : rows)
        addEntry(texts);
    if (rows.empty() && whenEmpty == WhenEmpty::OneEmptyEntry)
        addEntry({});
    // An empty list gets -1, so no old selection survives the refill.
    setCurrentIndex(count() > 0 ? 0 : -1);
}

QString ColumnComboBox::entryText(int entry, int column) const {
    if (column < 0 || column >= columnCount())
        return {};
    const QStandardItem* item = m_model->item(entry, column);
    return item ? item->text() : QString();
}

bool ColumnComboBox::selectId(const QString& id) {
    // Without an id column the loop does not run and the selection is cleared, as for an unknown
    // id. Of several entries with the same id the first is taken.
    for (int entry = 0; m_idColumn >= 0 && entry < count(); ++entry) {
        if (entryText(entry, m_idColumn) == id) {
            setCurrentIndex(entry);
            return true;
        }
    }
    setCurrentIndex(-1);
    return false;
}

QString ColumnComboBox::currentId() const {
    return currentColumnText(m_idColumn);
}

QString ColumnComboBox::currentColumnText(int column) const {
    return currentIndex() < 0 ? QString() : entryText(currentIndex(), column);
}

void ColumnComboBox::showPopup() {
    // Set before the base call and reset after it in hidePopup, so the flag is also true while the
    // list is opening or closing.
    m_droppedDown = true;
    QComboBox::showPopup();
}

void ColumnComboBox::hidePopup() {
    QComboBox::hidePopup();
    m_droppedDown = false;
}

} // namespace k4::ui
