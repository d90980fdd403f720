/*
 * Checks a grid that shows the rows of a Dataset under its own captions: cell texts, widths,
 * export contents, sorting by caption clicks, and the current row. captions() ties each grid
 * column to a dataset column by name, fetched() supplies the rows, and column() reads a grid
 * column back as texts. The grid counts the captions as row 0, so its first data row is 1, while
 * the selection model counts data rows from 0. Each test sets the columns before the rows.
 */
#include "platform/ui/ResultsGrid.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using k4::db::Column;
using k4::db::ColumnKind;
using k4::db::Dataset;
using k4::ui::ResultsGrid;
using k4::ui::SortKind;

namespace {

// A fetched result: an id, a town, a date and a decimal, in the order the
// server sent them; the grid shows them under its own captions.
Dataset fetched() {
    std::vector<Column> columns{{"ID", {}, ColumnKind::Integer},
                                {"Ort", {}, ColumnKind::Text},
                                {"Datum", {}, ColumnKind::Date},
                                {"Menge", {}, ColumnKind::Decimal, 2}};
    // The values are chosen so that a wrong sort shows: as text, 100 would come before 9 and
    // 15.01.2010 before 31.12.2009, and by character code Bremen would precede aachen. One date
    // and one decimal are NULL.
    std::vector<std::vector<QVariant>> rows{
        {10, "celle", QDate(2010, 1, 15), 9.5},
        {9, "Aurich", QDate(2009, 12, 31), QVariant()},
        {100, "Bremen", QDate(2010, 2, 1), 100.0},
        {11, "aachen", QVariant(), 12.25},
    };
    return Dataset(std::move(columns), std::move(rows));
}

// Each entry gives the caption, the dataset column it shows and the way it sorts. GibtEsNicht
// names no column of fetched(), so its cells stay empty.
std::vector<k4::ui::ResultsColumn> captions() {
    return {{"TFID", "ID", SortKind::Number},
            {"Ort", "Ort", SortKind::Text},
            {"Letzte Wartung", "Datum", SortKind::Date},
            {"Menge", "Menge", SortKind::Number},
            {"Fehlt", "GibtEsNicht", SortKind::Text}};
}

// The fetched result shown as the user sees it.
void showFetched(ResultsGrid& grid) {
    grid.setColumns(captions());
    grid.setRows(fetched());
    grid.resize(600, 300);
    grid.show();
}

// Row 0 is included, so every expected list begins with the caption.
QStringList column(const ResultsGrid& grid, int c) {
    QStringList texts;
    for (int row = 0; row < grid.rowCount(); ++row)
        texts.append(grid.cellText(row, c));
    return texts;
}

} // namespace

TEST(ResultsGrid, CaptionsInRowZeroTheResultBelowAndOneEmptyRowWithoutResult) {
    ResultsGrid grid;
    grid.setColumns(captions());
    // Without a result there are still two rows, the captions and one empty row.
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.columnCount(), 5);
    EXPECT_EQ(grid.cellText(0, 2), "Letzte Wartung");
    EXPECT_EQ(grid.cellText(1, 1), "");

    grid.setRows(fetched());
    EXPECT_EQ(grid.rowCount(), 5);
    EXPECT_EQ(column(grid, 0), (QStringList{"TFID", "10", "9", "100", "11"}));
    EXPECT_EQ(column(grid, 2), (QStringList{"Letzte Wartung", "15.01.2010", "31.12.2009", "01.02.2010", ""}));
    // Decimals appear with a comma and without trailing zeros, so 100.0 is 100; NULL is an empty
    // text.
    EXPECT_EQ(column(grid, 3), (QStringList{"Menge", "9,5", "", "100", "12,25"}));
    EXPECT_EQ(column(grid, 4), (QStringList{"Fehlt", "", "", "", ""}));
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), "Ort");
    EXPECT_EQ(grid.cellIndex(2, 1).data(Qt::ToolTipRole).toString(), "Ort");

    // A column is as wide as its widest text, measured once per text.
    const QFontMetrics metrics(grid.font());
    // mid(1) leaves the caption out, so the hint is measured against the data texts alone: wider
    // than the widest, by at most 12 pixels.
    for (int c = 1; c < 4; ++c) {
        int widest = 0;
        for (const QString& text : column(grid, c).mid(1))
            widest = std::max(widest, metrics.horizontalAdvance(text));
        EXPECT_GT(grid.sizeHintForColumn(c), widest) << c;
        EXPECT_LE(grid.sizeHintForColumn(c), widest + 12) << c;
    }

    // The export holds every row and column, the hidden id included, captions first.
    grid.setGridColumnWidth(0, 0);
    const k4::ui::GridContents contents = grid.contents();
    ASSERT_EQ(contents.rows.size(), 5u);
    EXPECT_EQ(contents.rows[0], (QStringList{"TFID", "Ort", "Letzte Wartung", "Menge", "Fehlt"}));
    EXPECT_EQ(contents.rows[2], (QStringList{"9", "Aurich", "31.12.2009", "", ""}));
    // One flag per column, true for the two declared as SortKind::Number.
    EXPECT_EQ(contents.numberColumns, (QList<bool>{true, false, false, true, false}));
}

TEST(ResultsGrid, ACaptionClickSortsByTheColumnsKindAndASecondReverses) {
    ResultsGrid grid;
    showFetched(grid);
    QHeaderView* header = grid.horizontalHeader();
    // The section position is relative to the header's viewport, so the click goes there, five
    // pixels inside the section.
    const auto clickCaption = [&](int c) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + 5, header->height() / 2));
    };
    struct Case {
        int column;
        QStringList expected;
    };
    // Empty cells come first in ascending order, and letter case does not count for towns.
    const QList<Case> cases{
        {0, {"TFID", "9", "10", "11", "100"}},
        {1, {"Ort", "aachen", "Aurich", "Bremen", "celle"}},
        {2, {"Letzte Wartung", "", "31.12.2009", "15.01.2010", "01.02.2010"}},
        {3, {"Menge", "", "9,5", "12,25", "100"}},
    };
    // Each click is the first on its column, so the order is ascending every time.
    for (const Case& c : cases) {
        clickCaption(c.column);
        EXPECT_EQ(column(grid, c.column), c.expected) << c.column;
        EXPECT_TRUE(grid.showsSortIndicator(0, c.column));
        EXPECT_EQ(grid.sortOrder(), Qt::AscendingOrder);
    }
    // The loop ended on this column, so this is its second click and the order turns round, with
    // the empty cell last.
    clickCaption(3);
    EXPECT_EQ(column(grid, 3), (QStringList{"Menge", "100", "12,25", "9,5", ""}));
    EXPECT_EQ(grid.sortOrder(), Qt::DescendingOrder);
    // Rows move whole.
    EXPECT_EQ(column(grid, 1), (QStringList{"Ort", "Bremen", "aachen", "celle", "Aurich"}));

    // New rows come in their own order, unsorted; one row is never sorted.
    Dataset one(fetched().columns(), {{7, "Celle", QDate(2011, 3, 1), 1.0}});
    // Setting rows also clears the sort mark left on column 3.
    grid.setRows(std::move(one));
    EXPECT_FALSE(grid.showsSortIndicator(0, 3));
    clickCaption(1);
    EXPECT_FALSE(grid.showsSortIndicator(0, 1));
}

TEST(ResultsGrid, TheCurrentRowAndDoubleClicksUseTheGridsRowNumbers) {
    ResultsGrid grid;
    showFetched(grid);
    QSignalSpy moved(&grid, &ResultsGrid::currentCellChanged);
    QSignalSpy opened(&grid, &ResultsGrid::rowDoubleClicked);
    EXPECT_EQ(grid.currentRow(), -1);
    grid.setCurrentCell(3, 1);
    EXPECT_EQ(grid.currentRow(), 3);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0][0].toInt(), 3);
    EXPECT_EQ(moved[0][1].toInt(), 1);
    grid.setCurrentCell(3, 2); // another cell of the same row moves the current cell too
    EXPECT_EQ(moved.size(), 2);
    // Grid row 3 is row 2 of the model, which has no caption row.
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(2, {}));

    // visualRect gives viewport coordinates, so the mouse events go to the viewport. The plain
    // click before the double click must not report a row, hence exactly one signal.
    const QPoint cell = grid.visualRect(grid.cellIndex(2, 1)).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0][0].toInt(), 2);
    EXPECT_EQ(grid.currentRow(), 2);
}
