// The string grid: check-box cells, layout, editors, sorting and export.
#include "platform/ui/StringGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

using namespace k4::ui;

namespace {

// A checklist grid as the maintenance window builds it: a caption row, an item
// caption in column 0, caption-less boxes in columns 1 and 2, captioned boxes after.
class ChecklistGrid : public ::testing::Test {
protected:
    void SetUp() override {
        grid.setFixedRows(1);
        // Only columns 0 to 3 get a caption; the merge below stretches the last one over columns 4
        // and 5.
        for (int column = 0; column < 4; ++column)
            grid.setCellText(0, column, QStringList{"", "n.E. *", "i.O.", "Mängel / Daten"}.at(column));
        // The arguments are row, column, rows and columns: one row high and three columns wide
        // from column 3. Column 6 stays outside the merged caption.
        grid.mergeCells(0, 3, 1, 3);
        grid.setCellText(1, 0, "Zulauf");
        grid.addCheckBox(1, 1);
        grid.addCheckBox(1, 2);
        grid.setCellText(1, 3, "verstopft");
        grid.addCheckBox(1, 3);
        grid.setCellColor(1, 4, QColor(166, 202, 240));
        grid.setCellHint(1, 4, "Zählerstand [h]");
        grid.resize(600, 200);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // Asks the style where it draws the tick box of a cell, so that a click lands on the box and
    // not on the caption beside it. The features and the text describe a cell with both box and
    // caption, since the style places the box according to them. The result is in viewport
    // coordinates, as mouseClick on the viewport expects.
    QPoint checkBoxCentre(int row, int column) {
        QStyleOptionViewItem option;
        option.initFrom(grid.viewport());
        option.rect = grid.visualRect(grid.model()->index(row, column));
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = grid.cellText(row, column);
        return grid.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &grid).center();
    }

    // Row 0 holds the captions, row 1 the item under test, and row 2 stays empty until a test
    // fills it.
    StringGrid grid{3, 7};
};

} // namespace

TEST_F(ChecklistGrid, TicksSetByCodeRaiseNoEventAndTheUsersClickDoes) {
    QSignalSpy clicked(&grid, &StringGrid::checkBoxClicked);
    grid.setChecked(1, 3, true);
    grid.setChecked(1, 3, false);
    // The third argument adds the box already ticked, which must be as silent as a later
    // setChecked. A new caption in the next line must not raise an event either.
    grid.addCheckBox(2, 1, true);
    grid.setCellText(1, 3, "stark");
    EXPECT_EQ(clicked.count(), 0);

    // The box was last set to unticked, so one click has to leave it ticked and report true.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, checkBoxCentre(1, 3));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 1);
    EXPECT_EQ(clicked.at(0).at(1).toInt(), 3);
    EXPECT_TRUE(clicked.at(0).at(2).toBool()) << "the state after the toggle";
    EXPECT_TRUE(grid.isChecked(1, 3));
    EXPECT_EQ(grid.cellText(1, 3), "stark") << "the caption stays beside the box";

    grid.setFocus();
    // The space key acts on the current cell, so the second event has to name column 2.
    grid.setCurrentCell(1, 2);
    QTest::keyClick(grid.viewport(), Qt::Key_Space);
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.at(1).at(1).toInt(), 2);
    EXPECT_TRUE(grid.isChecked(1, 2));

    // A read-only tick only shows its value.
    grid.setCellReadOnly(1, 3, true);
    // The box is ticked at this point. A click that still worked would clear it and raise a third
    // event.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, checkBoxCentre(1, 3));
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_TRUE(grid.isChecked(1, 3));
}

TEST_F(ChecklistGrid, CellsKeepTheirLayoutColoursAndHints) {
    EXPECT_EQ(grid.columnSpan(0, 3), 3);
    EXPECT_TRUE(grid.hasCheckBox(1, 1));
    EXPECT_FALSE(grid.hasCheckBox(1, 4));
    EXPECT_EQ(grid.cellColor(1, 4), QColor(166, 202, 240));
    // A cell that was never coloured answers with an invalid QColor, which tells it apart from any
    // colour that was set.
    EXPECT_FALSE(grid.cellColor(1, 5).isValid());

    // The tooltip event is built by hand, so the test needs neither a resting mouse nor the delay
    // before a tip. The event position is in viewport coordinates. sendEvent returns after
    // delivery, so the text can be read at once.
    QHelpEvent hint(QEvent::ToolTip, grid.visualRect(grid.model()->index(1, 4)).center(), QCursor::pos());
    QCoreApplication::sendEvent(grid.viewport(), &hint);
    EXPECT_EQ(QToolTip::text(), "Zählerstand [h]");
}

TEST(StringGridScrollHints, NameTheRowOrTheBarPosition) {
    StringGrid grid(40, 3);
    for (int row = 0; row < 40; ++row)
        grid.setCellText(row, 0, QString("Punkt %1").arg(row));
    grid.setScrollHintsShown(true);
    grid.resize(300, 150);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    // Emitting the signal stands in for a user dragging the slider. The bar itself does not move;
    // the hint is made from the 9 that is passed along.
    Q_EMIT grid.verticalScrollBar()->sliderMoved(9);
    EXPECT_EQ(QToolTip::text(), "Row : 9");
    EXPECT_EQ(grid.scrollHint(Qt::Horizontal, 2), "Col : 2");

    // From here on the hint shows the text in column 0 of the row at that position, so 9 gives
    // "Punkt 9" and no longer "Row : 9".
    grid.setScrollHintCaptions(true);
    Q_EMIT grid.verticalScrollBar()->sliderMoved(9);
    EXPECT_EQ(QToolTip::text(), "Punkt 9");
    EXPECT_EQ(grid.scrollHint(Qt::Horizontal, 2), "Punkt 2") << "the horizontal position is read as a row";
}

TEST(StringGridCaptions, StayInPlaceWhileTheOtherCellsScroll) {
    StringGrid grid(60, 20);
    grid.setFixedRows(1);
    grid.setFixedColumns(1);
    for (int column = 0; column < 20; ++column)
        grid.setCellText(0, column, QString("Spalte %1").arg(column));
    for (int row = 1; row < 60; ++row)
        grid.setCellText(row, 0, QString("Zeile %1").arg(row));
    // Merges the captions of columns 1 and 2, so the caption row that stays in place includes a
    // spanned cell.
    grid.mergeCells(0, 1, 1, 2);
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    grid.scrollToBottom();
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    // Both bars must really have moved. In an unscrolled grid the captions would be in place
    // anyway and the checks below would prove little.
    ASSERT_GT(grid.verticalScrollBar()->value(), 0);
    ASSERT_GT(grid.horizontalScrollBar()->value(), 0);

    // What shows at a point of the viewport: the cell of the view drawn on top there.
    auto shownAt = [&grid](QPoint point) {
        // childAt finds the topmost widget at the point, here the viewport of some table view, and
        // its parent is that view. This may be the grid itself or a view laid over it for the
        // captions. The point is then mapped into that view's own viewport, because indexAt counts
        // from there.
        const QPoint inGrid = grid.viewport()->geometry().topLeft() + point;
        auto* view = qobject_cast<QTableView*>(grid.childAt(inGrid)->parentWidget());
        const QModelIndex index = view->indexAt(view->viewport()->mapFrom(&grid, inGrid));
        return std::pair{index.row(), index.column()};
    };
    // The points checked lie five pixels inside the four corners. Top left must be cell 0,0. Along
    // the left and top edges one coordinate stays 0 while the other has scrolled. The bottom right
    // shows ordinary cells, with rows above 50 out of 0 to 59.
    const QSize area = grid.viewport()->size();
    EXPECT_EQ(shownAt({5, 5}), std::pair(0, 0));
    EXPECT_EQ(shownAt({5, area.height() - 5}).second, 0) << "the caption column stays at the left";
    EXPECT_GT(shownAt({5, area.height() - 5}).first, 50);
    EXPECT_EQ(shownAt({area.width() - 5, 5}).first, 0) << "the caption row stays at the top";
    EXPECT_GT(shownAt({area.width() - 5, 5}).second, 15);
    EXPECT_GT(shownAt({area.width() - 5, area.height() - 5}).first, 50);

    // PositionAtTop must put the cell below the caption row and not at the viewport's upper edge,
    // where the captions would cover it.
    grid.scrollTo(grid.model()->index(30, 10), QAbstractItemView::PositionAtTop);
    const QRect cell = grid.visualRect(grid.model()->index(30, 10));
    EXPECT_GE(cell.top(), grid.rowHeight(0)) << "a cell scrolled to is not hidden under the captions";
    EXPECT_GE(cell.left(), grid.columnWidth(0));
    // rowViewportPosition counts from the visible top; adding the header's offset gives the pixel
    // distance from the first row. The hint has to turn that distance back into row 30. In the
    // grid without fixed rows above, the position 9 meant row 9 directly.
    EXPECT_EQ(grid.scrollHint(Qt::Vertical, grid.rowViewportPosition(30) + grid.verticalHeader()->offset()),
              "Row : 30");
}

TEST_F(ChecklistGrid, WidthOrHeightZeroHidesAndExportStillWritesIt) {
    // Width 0 stands for hidden: the column reports both isColumnHidden and width 0. Any later
    // positive width, such as the 25 below, shows it again without a separate call.
    grid.setGridColumnWidth(6, 0);
    grid.setGridRowHeight(2, 0);
    EXPECT_TRUE(grid.isColumnHidden(6));
    EXPECT_EQ(grid.gridColumnWidth(6), 0);
    EXPECT_EQ(grid.gridRowHeight(2), 0);
    grid.setGridColumnWidth(6, 25);
    EXPECT_EQ(grid.gridColumnWidth(6), 25);
    EXPECT_FALSE(grid.isColumnHidden(6));

    grid.setGridColumnWidth(6, 0);
    grid.setCellText(2, 6, "4711");
    const GridContents contents = grid.contents();
    // The three rows include the caption row and the hidden row 2. The cell checked next lies in a
    // hidden row and a hidden column at once, and its text is still there.
    ASSERT_EQ(contents.rows.size(), 3u);
    EXPECT_EQ(contents.rows[2].at(6), "4711");
}

TEST_F(ChecklistGrid, CaptionsAndReadOnlyCellsOpenNoEditorAndEveryClosedEditorIsAnEvent) {
    QSignalSpy done(&grid, &StringGrid::editingDone);
    grid.setCellReadOnly(1, 6, true);
    // Cell 0,4 lies under the merged caption, cell 1,6 was made read-only just above. Neither may
    // put a line edit into the viewport.
    for (auto [row, column] : {std::pair{0, 4}, std::pair{1, 6}}) {
        grid.setCurrentCell(row, column);
        grid.editItem(grid.item(row, column));
        EXPECT_EQ(grid.viewport()->findChild<QLineEdit*>(), nullptr) << row << "," << column;
    }

    grid.setCurrentCell(1, 4);
    grid.editItem(grid.item(1, 4));
    // Item views create their editors as children of the viewport, so the open editor can be found
    // by its type.
    auto* editor = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("12.50");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor commits from the event loop
    EXPECT_EQ(grid.cellText(1, 4), "12.50");
    // One event in all: the closed editor raised it, and the two refused cells above raised none.
    EXPECT_EQ(done.count(), 1);
}

TEST(StringGridEditors, ARowOpensTheEditorItNames) {
    StringGrid grid(3, 2);
    grid.setFixedColumns(1);
    grid.setRowEditor(0, CellEditor::date());
    grid.setRowEditor(1, CellEditor::comboList({"Zu Bestellen", "Abfuhr bestellt", "Abfuhr erfolgt"}));
    grid.setRowEditor(2, CellEditor::spin(3, 0, 999));
    grid.setCellText(0, 1, "15.03.2010");
    grid.setCellText(1, 1, "Zu Bestellen");
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    // editItem needs an existing item. Where a cell has none yet, the comma expression first
    // creates it by storing an empty text and then fetches it. This matters for row 2, which gets
    // no text beforehand.
    auto editCell = [&](int row) {
        grid.setCurrentCell(row, 1);
        grid.editItem(grid.item(row, 1) ? grid.item(row, 1)
                                        : (grid.setCellText(row, 1, ""), grid.item(row, 1)));
    };

    editCell(0);
    auto* date = grid.viewport()->findChild<QDateEdit*>();
    ASSERT_NE(date, nullptr);
    // The editor starts with the date read from the cell's text; on Return the new date is written
    // back in the same form, 2 January 2011 as "02.01.2011".
    EXPECT_EQ(date->date(), QDate(2010, 3, 15));
    date->setDate(QDate(2011, 1, 2));
    QTest::keyClick(date, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.cellText(0, 1), "02.01.2011");

    editCell(1);
    auto* list = grid.viewport()->findChild<QComboBox*>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    // The list now stands on its third entry, but the cell takes the text only when Return closes
    // the editor and the events have been processed.
    list->setCurrentIndex(2);
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.cellText(1, 1), "Abfuhr erfolgt");

    editCell(2);
    // A QDateEdit is a QAbstractSpinBox too, so this search relies on the date editor of row 0
    // being gone by now. Keep processEvents after each Return.
    auto* spin = grid.viewport()->findChild<QAbstractSpinBox*>();
    ASSERT_NE(spin, nullptr);
    QTest::keyClicks(spin, "1,5");
    QTest::keyClick(spin, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The decimal comma stays as typed; the cell does not receive "1.5".
    EXPECT_EQ(grid.cellText(2, 1), "1,5");
}

namespace {

// Reads one column from top to bottom with the caption row included, which is why the expected
// lists below begin with the caption.
QStringList column(const StringGrid& grid, int c) {
    QStringList texts;
    for (int row = 0; row < grid.rowCount(); ++row)
        texts.append(grid.cellText(row, c));
    return texts;
}

// Builds a grid from rows of text, the first of which is the caption row and sets the number of
// columns. The list must not be empty, and no row may be longer than the first. Columns 0 and 2
// start as Number and Date; a test with other contents there sets the kind anew. The grid comes as
// a pointer because a widget can be neither copied nor moved.
std::unique_ptr<StringGrid> resultGrid(const QList<QStringList>& rows) {
    auto grid =
        std::make_unique<StringGrid>(static_cast<int>(rows.size()), static_cast<int>(rows.first().size()));
    grid->setFixedRows(1);
    for (int row = 0; row < rows.size(); ++row)
        for (int c = 0; c < rows[row].size(); ++c)
            grid->setCellText(row, c, rows[row][c]);
    grid->setColumnSortKind(0, SortKind::Number);
    grid->setColumnSortKind(2, SortKind::Date);
    return grid;
}

// The values are picked so that a wrong sort kind shows. As text the ids would run 10, 100, 11, 9;
// the dates would run 01.02.2010, 15.01.2010, 31.12.2009, the reverse of their true order. The
// places mix upper and lower case, and one date and one CSB value are blank.
const QList<QStringList> results{
    {"TFID", "Ort", "Letzte Wartung", "CSB"},
    {"10", "celle", "15.01.2010", "9,5"},
    {"9", "Aurich", "31.12.2009", ""},
    {"100", "Bremen", "01.02.2010", "100"},
    {"11", "aachen", "", "12,25"},
};

} // namespace

TEST(StringGridSorting, EachColumnSortsByItsKindBelowTheCaptionRow) {
    struct Case {
        int column;
        SortKind kind;
        Qt::SortOrder order;
        QStringList expected;
    };
    // Blank cells come first in ascending and last in descending order. Text ignores case:
    // "aachen" stands before "Aurich" and "celle" after "Bremen". Column 3 is sorted by two kinds:
    // as numbers 9,5 comes before 12,25 and 100, as text it comes last.
    const QList<Case> cases{
        {0, SortKind::Number, Qt::AscendingOrder, {"TFID", "9", "10", "11", "100"}},
        {1, SortKind::Text, Qt::AscendingOrder, {"Ort", "aachen", "Aurich", "Bremen", "celle"}},
        {2,
         SortKind::Date,
         Qt::AscendingOrder,
         {"Letzte Wartung", "", "31.12.2009", "15.01.2010", "01.02.2010"}},
        {3, SortKind::Number, Qt::AscendingOrder, {"CSB", "", "9,5", "12,25", "100"}},
        {3, SortKind::Number, Qt::DescendingOrder, {"CSB", "100", "12,25", "9,5", ""}},
        {3, SortKind::Text, Qt::AscendingOrder, {"CSB", "", "100", "12,25", "9,5"}},
    };
    for (const Case& c : cases) {
        // A new grid for each case keeps the order left by one sort from influencing the next.
        const auto grid = resultGrid(results);
        grid->setColumnSortKind(c.column, c.kind);
        grid->sortRows(c.column, c.order);
        EXPECT_EQ(column(*grid, c.column), c.expected) << "column " << c.column;
        EXPECT_EQ(grid->rowCount(), 5);
    }
}

TEST(StringGridSorting, RowsMoveWholeAndKeepTheirHiddenState) {
    const auto grid = resultGrid(results);
    // Hides the row with id 11. Sorted by number the ids are 9, 10, 11, 100, so it moves from row
    // 4 to row 3 and must take its hidden state along, while row 4 now holds the visible 100.
    grid->setGridRowHeight(4, 0);
    grid->sortRows(0, Qt::AscendingOrder);
    EXPECT_EQ(grid->rowTexts(3), (QStringList{"11", "aachen", "", "12,25"}));
    EXPECT_TRUE(grid->isRowHidden(3));
    EXPECT_FALSE(grid->isRowHidden(4));
}

TEST(StringGridSorting, AClickOnACaptionSortsAndASecondClickReverses) {
    const auto grid = resultGrid(results);
    grid->setSortOnCaptionClick(true);
    grid->resize(500, 200);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
    const QPoint caption = grid->visualRect(grid->model()->index(0, 0)).center();

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, caption);
    EXPECT_EQ(column(*grid, 0), (QStringList{"TFID", "9", "10", "11", "100"}));
    EXPECT_TRUE(grid->showsSortIndicator(0, 0));
    EXPECT_FALSE(grid->showsSortIndicator(0, 1));
    // The same caption again turns the order round; a click on it does not always start with
    // ascending.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, caption);
    EXPECT_EQ(column(*grid, 0), (QStringList{"TFID", "100", "11", "10", "9"}));
    EXPECT_EQ(grid->sortOrder(), Qt::DescendingOrder);

    const auto single = resultGrid({results[0], results[3], results[1]});
    single->setSortOnCaptionClick(true);
    // Removes the row with id 10, which leaves the caption and one row. A click must leave such a
    // grid as it is, with the caption on top.
    single->removeRow(2);
    single->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(single.get()));
    // The point was measured on the first grid, so it must also fall on the first caption of this
    // one.
    QTest::mouseClick(single->viewport(), Qt::LeftButton, {}, caption);
    EXPECT_EQ(column(*single, 0), (QStringList{"TFID", "100"}));
}

namespace {

class GridExport : public ::testing::Test {
protected:
    // The assertion ends a test early if no temporary folder could be made, since the tests write
    // their files there.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        grid->setGridColumnWidth(0, 0); // the id column is exported all the same
    }

    // A file that cannot be opened gives empty bytes, so the comparison with the expected contents
    // fails.
    QByteArray readAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    std::unique_ptr<StringGrid> grid =
        resultGrid({{"TFID", "Betreiber", "CSB"}, {"7", "Müller, Hans", "12,5"}, {"8", "Gut \"Eiche\"", ""}});
};

} // namespace

TEST_F(GridExport, CsvHoldsEveryRowAndColumnQuotedWhereNeeded) {
    const QString path = folder.filePath("ergebnis.csv");
    // resultGrid made column 2 a date column; here it holds CSB values.
    grid->setColumnSortKind(2, SortKind::Number);
    ASSERT_TRUE(grid->saveToCsv(path));
    // The file starts with the UTF-8 byte order mark and its lines end in CR LF. The comma is the
    // separator, so "Müller, Hans" and the decimal 12,5 need quotes. Quotes inside a cell are
    // doubled, and an empty cell is written as nothing at all.
    EXPECT_EQ(readAll(path), QByteArray("\xEF\xBB\xBF"
                                        "TFID,Betreiber,CSB\r\n"
                                        "7,\"Müller, Hans\",\"12,5\"\r\n"
                                        "8,\"Gut \"\"Eiche\"\"\",\r\n"));
}

TEST_F(GridExport, CsvKeepsFormulaLikeCellsText) {
    const QString path = folder.filePath("formeln.csv");
    // Spreadsheet programs take a cell that begins like =1+1 for a formula. Such a cell gets a
    // leading apostrophe and quotes, also after a tab or carriage return. Signed numbers stay
    // numbers: -3 and +7 are bare, and -12,5 is quoted only for its comma. "-2+3" starts with a
    // sign but is no number, and in "ab=1" the equals sign is not at the start.
    const auto cells = resultGrid({{"TFID", "Text", "Zahl"},
                                   {"1", "=1+1", "-12,5"},
                                   {"2", "+49 30 1234", "-3"},
                                   {"3", "@SUMME(A1)", "+7"},
                                   {"4", "-2+3", "ab=1"},
                                   {"5", "\t=1", "\r=2"}});
    ASSERT_TRUE(cells->saveToCsv(path));
    EXPECT_EQ(readAll(path), QByteArray("\xEF\xBB\xBF"
                                        "TFID,Text,Zahl\r\n"
                                        "1,\"'=1+1\",\"-12,5\"\r\n"
                                        "2,\"'+49 30 1234\",-3\r\n"
                                        "3,\"'@SUMME(A1)\",+7\r\n"
                                        "4,\"'-2+3\",ab=1\r\n"
                                        "5,\"'\t=1\",\"'\r=2\"\r\n"));
}

TEST_F(GridExport, XlsxIsAWorkbookWithTheValuesOnItsFirstSheet) {
    const QString path = folder.filePath("ergebnis.xlsx");
    grid->setColumnSortKind(2, SortKind::Number);
    ASSERT_TRUE(grid->saveToXlsx(path));

    QProcess unzip;
    // Needs the unzip program on the search path. With -p it writes the named entry to standard
    // output, so nothing is unpacked to disk.
    unzip.start("unzip", {"-p", path, "xl/worksheets/sheet1.xml"});
    ASSERT_TRUE(unzip.waitForFinished(10000));
    ASSERT_EQ(unzip.exitCode(), 0) << "a valid zip with the first sheet";
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    // The texts are looked for in the sheet itself, so the export has to store them there and not
    // in a separate table of strings.
    for (const char* text : {"TFID", "Betreiber", "Müller, Hans", "Gut \"Eiche\"", "CSB"})
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(text))) << text;
    // The cell's "12,5" becomes 12.5 in the workbook, which uses a decimal point. The 7 checked
    // next comes from the id column, a number column by resultGrid and hidden by width 0.
    EXPECT_TRUE(sheet.contains("<v>12.5</v>")) << "numbers of a number column are numbers";
    EXPECT_TRUE(sheet.contains("<v>7</v>"));
}

TEST_F(GridExport, AFileThatCannotBeWrittenIsReportedAsAFailure) {
    // The subfolder "fehlt" is never created, so neither file can be opened for writing.
    const QString path = folder.filePath("fehlt/ergebnis");
    EXPECT_FALSE(grid->saveToCsv(path + ".csv"));
    EXPECT_FALSE(grid->saveToXlsx(path + ".xlsx"));
}
