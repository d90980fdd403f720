/*
 * Checks the search reports at two levels. The first tests call the functions that turn search
 * criteria into a table of row, column and value and that build the report titles; they need no
 * window or database. The fixture then opens the real search window, clicks its tabs and buttons,
 * prepares a report and compares the named items on the report pages with the grids on screen.
 * Report cells are found by names made of the cross-tab, the row and the column, so those names
 * and the grid positions have to stay in step.
 */
#include "exchange/search/SearchReports.h"
#include "exchange/ExchangeModule.h"
#include "exchange/search/uFormSuche.h"

#include "core/uReports.h"
#include "plants/PlantWindowFixture.h"
#include "platform/report/PreviewWindow.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ResultsGrid.h"
#include "platform/ui/StringGrid.h"

#include "support/ReportItems.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <set>

using namespace k4::exchange;
using k4::core::ChildWindow;

namespace {

// Gives the first value at that position as text. The marker for a missing cell differs from the
// empty text, so a test can tell "no such cell" from "cell with nothing in it".
QString cell(const std::vector<CrossValue>& table, int row, int column) {
    for (const CrossValue& value : table) {
        if (value.row == row && value.column == column)
            return value.value.toString();
    }
    return QStringLiteral("<keiner>");
}

TEST(SearchReportFilter, APlantSearchWithoutCriteriaShowsTenLabelsAndTenDashesColumnByColumn) {
    const std::vector<CrossValue> table = FilterTable(TGetResultsSet_Anlagen{});
    ASSERT_EQ(table.size(), 20u);
    const QStringList left = {"Erlaubnisnummer:", "Ort / Ortsteil:", "Bundesland:", "Verband:", "Verfahren:"};
    const QStringList right = {"Wartunszeitraum:", "Ablaufwert CSB >", "Ablaufwert BSB5 >",
                               "Mit Eigenwartung", "Bewertung"};
    // The table lists the left label and value pairs from top to bottom, then the right ones. For
    // i = 7 the side is 1 and the row 2: entry 14 is the label "Ablaufwert BSB5 >" in column 3,
    // entry 15 its dash in column 4.
    for (int i = 0; i < 10; ++i) {
        const int side = i / 5;
        const int row = i % 5;
        EXPECT_EQ(table[2 * i], (CrossValue{row, 1 + 2 * side, (side == 0 ? left : right)[row]}));
        EXPECT_EQ(table[2 * i + 1], (CrossValue{row, 2 + 2 * side, QStringLiteral("-")}));
    }
}

TEST(SearchReportFilter, ValuesOfCriteriaThatAreOnAsTheSearchTookThem) {
    TGetResultsSet_Anlagen plants;
    plants.UseOrt = plants.UseOrtsteil = true;
    plants.OrtText = "ab*";
    plants.OrtsteilText = "*";
    plants.UseCSB = plants.UseBSB5 = true;
    plants.CSBWert = 150;
    plants.BSB5Wert = 40;
    plants.UseWartungVon = plants.UseWartungBis = true;
    plants.WartungVon = QDate(2009, 1, 2);
    plants.WartungBis = QDate(2010, 12, 31);
    // The dash stands for a criterion that is off. One that is on but has no text gives an empty
    // value, so the two cases stay distinct in the report.
    plants.UseBundesland = true; // without its text the value is the empty text
    const std::vector<CrossValue> table = FilterTable(plants);
    EXPECT_EQ(cell(table, 1, 2), "ab* / *");
    EXPECT_EQ(cell(table, 0, 4), "02.01.2009 - 31.12.2010");
    EXPECT_EQ(cell(table, 2, 2), "");
    // The limits must stay integers in the table. The cell helper turns values into text and would
    // hide a change of type, so the entries are looked up directly.
    for (const auto& [row, number] : {std::pair{1, 150}, std::pair{2, 40}}) {
        const auto found = std::find_if(table.begin(), table.end(),
                                        [row](const CrossValue& v) { return v.row == row && v.column == 4; });
        ASSERT_NE(found, table.end());
        EXPECT_EQ(found->value.typeId(), QMetaType::Int);
        EXPECT_EQ(found->value.toInt(), number);
    }

    TGetResultsSet_Schlammentsorgung removals;
    removals.UseStatusA = true;
    removals.UsePeriodA = false; // "more than five years ago": the search used no period
    removals.StatusAText = "Abfuhr liegt mehr als 5 Jahre zurück";
    // The dates are shown although UsePeriodA is off, because the status they belong to is on.
    removals.AVon = QDate(2009, 1, 1);
    removals.ABis = QDate(2009, 6, 30);
    const std::vector<CrossValue> status = FilterTable(removals);
    EXPECT_EQ(cell(status, 0, 2), "Abfuhr liegt mehr als 5 Jahre zurück");
    EXPECT_EQ(cell(status, 0, 4), "01.01.2009 - 30.06.2009");
    EXPECT_EQ(cell(status, 1, 1), "Status:");
    EXPECT_EQ(cell(status, 1, 2), "-");
    EXPECT_EQ(cell(status, 1, 4), "-");

    TGetResultsSet_Schlammabfuhr removal;
    removal.UseQuartal = removal.UseJahr = true;
    removal.Quartal = 3;
    removal.Jahr = 2010;
    const std::vector<CrossValue> due = FilterTable(removal);
    EXPECT_EQ(cell(due, 0, 2), "-");
    EXPECT_EQ(cell(due, 1, 1), "Erforderlich in Quartal und Jahr:");
    EXPECT_EQ(cell(due, 1, 2), "3 / 2010");
    EXPECT_EQ(cell(due, 2, 2), "-");

    // Kinds without flags always show their values.
    const std::vector<CrossValue> shares = FilterTable(TGetResultsSet_Schlammanteile{10, 20, 30, 40, 50});
    EXPECT_EQ(cell(shares, 3, 1), "Kammer 4 min.:");
    EXPECT_EQ(cell(shares, 3, 2), "40%");
    EXPECT_EQ(cell(shares, 0, 3), "Gesamte Vorklärung min.:");
    EXPECT_EQ(cell(shares, 0, 4), "50%");
    EXPECT_EQ(cell(FilterTable(TGetResultsSet_Protokolle{QDate(2010, 5, 1)}), 0, 2), "01.05.2010");
    EXPECT_EQ(cell(FilterTable(TGetResultsSet_Wartungsfirmen{"Firma A"}), 0, 1), "Wartungsfirma:");
    EXPECT_EQ(cell(FilterTable(TGetResultsSet_Wartungsfirmen{"Firma A"}), 0, 2), "Firma A");
}

TEST(SearchReportFilter, TitlesOfEveryKind) {
    // The order is that of the kind numbers, which are also the page numbers of the search
    // window's tabs.
    const char* subjects[] = {"Anlagen",        "Protokolle",        "Schlammabfuhr",
                              "Schlammanteile", "Schlammentsorgung", "Wartungsfirmen"};
    for (int kind = 0; kind < 6; ++kind) {
        const QString subject = QString::fromLatin1(subjects[kind]);
        EXPECT_EQ(SearchReportTitle(kind, SearchReportKind::Results),
                  "Suchbericht: " + subject + " [Ergebnisse]");
        EXPECT_EQ(SearchReportTitle(kind, SearchReportKind::Details),
                  (kind == 0 ? "Suchebericht: " : "Suchbericht: ") + subject + " [Details]");
    }
}

// The search window on the demo data, with its reports prepared as its buttons prepare them.
class SearchReportsTest : public PlantWindowFixture {
protected:
    // The base fixture comes first because it provides the main window, and the module is
    // registered before its menu item is triggered. The cast gives null if no search window
    // opened, which the assertion turns into a failure before a test body uses it.
    void SetUp() override {
        PlantWindowFixture::SetUp();
        k4::exchange::RegisterExchangeModule(*main);
        main->menuItem("Suche1")->trigger();
        QApplication::processEvents();
        search = dynamic_cast<TfrmSuche*>(main->FindChildWindow(ChildWindow::Suche));
        ASSERT_NE(search.data(), nullptr);
    }
    // The search window goes before the base fixture takes down the rest. TearDown also runs after
    // a failed SetUp; the pointer is then null, and deleting null does nothing.
    void TearDown() override {
        delete search.data();
        PlantWindowFixture::TearDown();
    }
    // Clicks the tab as a user would and checks that the active kind follows. The assertion leaves
    // only this helper, so a test goes on after a failed page change.
    void choosePage(int page) {
        QTabBar* tabs = search->apcSuche->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        ASSERT_EQ(search->activeKind(), page);
    }
    void start() {
        QTest::mouseClick(search->agbSucheStarten, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Prepares the report and gives each named cell's texts.
    std::unique_ptr<k4::core::TReports> prepared(SearchReportKind kind) {
        auto runner = std::make_unique<k4::core::TReports>();
        // Uses EXPECT rather than ASSERT because the function has to return a runner in either
        // case.
        EXPECT_EQ(search->PrepareSearchReport(*runner, kind), 1);
        return runner;
    }
    // The name must occur exactly once over the whole report. Otherwise the count comes back, "<0
    // mal>" for a missing item, so the failed comparison tells what happened.
    static QString text(const k4::core::TReports& runner, const QString& name) {
        const QStringList texts = k4::test::itemTexts(*runner.Report, name);
        return texts.size() == 1 ? texts.front() : QStringLiteral("<%1 mal>").arg(texts.size());
    }
    // Every cell of the named cross-tab as its row and column keys.
    static std::set<std::pair<int, int>> cells(const k4::core::TReports& runner, const QString& crossTab) {
        std::set<std::pair<int, int>> found;
        // An item named "CrossFilter_1_2" gives the pair {1, 2}. The anchors keep out longer names
        // that merely contain the cross-tab's name, and the set counts a cell repeated on several
        // pages once.
        const QRegularExpression pattern(QStringLiteral("^%1_(\\d+)_(\\d+)$").arg(crossTab));
        for (const auto& page : runner.Report->pages()) {
            for (const auto& item : page.items) {
                const QRegularExpressionMatch match = pattern.match(item.name);
                if (match.hasMatch())
                    found.insert({match.captured(1).toInt(), match.captured(2).toInt()});
            }
        }
        return found;
    }

    QPointer<TfrmSuche> search;
};

TEST_F(SearchReportsTest, TheResultsReportShowsTitleCriteriaAndTheGridWithoutItsIdColumn) {
    EXPECT_FALSE(search->agbReportResults->isEnabled());
    search->chkAnlOrtsteil->setChecked(true);
    search->aedAnlOrt->setText("*");
    start();
    ASSERT_TRUE(search->SearchEngine.HasResults);
    EXPECT_TRUE(search->agbReportResults->isEnabled());
    EXPECT_TRUE(search->agbReportDetails->isEnabled());
    // Changes after the search do not reach the report.
    search->aedAnlOrt->setText("geändert");

    const auto runner = prepared(SearchReportKind::Results);
    EXPECT_EQ(text(*runner, "memReportTitle"), "Suchbericht: Anlagen [Ergebnisse]");
    EXPECT_EQ(text(*runner, "CrossFilter_1_1"), "Ort / Ortsteil:");
    EXPECT_EQ(text(*runner, "CrossFilter_1_2"), "* / *");
    EXPECT_EQ(text(*runner, "CrossFilter_0_2"), "-");
    EXPECT_EQ(text(*runner, "CrossFilter_4_3"), "Bewertung");
    EXPECT_EQ(cells(*runner, "CrossFilter").size(), 20u);

    const k4::ui::ResultsGrid& grid = *search->asgResults;
    // Row 0, the header, belongs to the report, while column 0, the id, does not. A grid of 7 rows
    // and 13 columns would give 7 * 12 = 84 cells. Comparing whole sets catches surplus cells as
    // well as missing ones.
    std::set<std::pair<int, int>> expected;
    for (int row = 0; row < grid.rowCount(); ++row) {
        for (int column = 1; column < grid.columnCount(); ++column)
            expected.insert({row, column});
    }
    EXPECT_EQ(cells(*runner, "CrossResults"), expected);
    EXPECT_EQ(text(*runner, "CrossResults_0_1"), grid.cellText(0, 1));
    const int last = grid.rowCount() - 1;
    EXPECT_EQ(text(*runner, QStringLiteral("CrossResults_%1_2").arg(last)), grid.cellText(last, 2));
    EXPECT_NE(text(*runner, "memFooter").indexOf("Erstellt mit Klarion Version "), -1);
}

TEST_F(SearchReportsTest, TheDetailsReportShowsBothColumnsWithTheirHeadRow) {
    choosePage(1);
    start();
    ASSERT_TRUE(search->SearchEngine.HasResults);
    // Before a result is chosen the details grid holds only its head row.
    search->asgDetails->setRowCount(1);
    {
        const auto runner = prepared(SearchReportKind::Details);
        EXPECT_EQ(text(*runner, "memReportTitle"), "Suchbericht: Protokolle [Details]");
        EXPECT_EQ(cells(*runner, "CrossDetails"), (std::set<std::pair<int, int>>{{0, 0}, {0, 1}}));
    }
    // Selecting a data row is what fills the details grid; the events are processed before its row
    // count is read.
    search->asgResults->setCurrentCell(1, 2);
    QApplication::processEvents();
    ASSERT_GT(search->asgDetails->rowCount(), 1);
    const auto runner = prepared(SearchReportKind::Details);
    EXPECT_EQ(text(*runner, "CrossDetails_0_0"), "Name");
    EXPECT_EQ(text(*runner, "CrossDetails_0_1"), "Wert");
    EXPECT_EQ(text(*runner, "CrossDetails_1_0"), search->asgDetails->cellText(1, 0));
    EXPECT_EQ(text(*runner, "CrossDetails_1_1"), search->asgDetails->cellText(1, 1));
    EXPECT_EQ(static_cast<int>(cells(*runner, "CrossDetails").size()), 2 * search->asgDetails->rowCount());

    choosePage(0);
    start();
    // The temporary runner lives until the end of the full expression, and text returns a copy, so
    // nothing refers to the report afterwards.
    EXPECT_EQ(text(*prepared(SearchReportKind::Details), "memReportTitle"),
              "Suchebericht: Anlagen [Details]");
}

TEST_F(SearchReportsTest, TheButtonsShowThePreviewAndGiveTheWindowBack) {
    start();
    for (QPushButton* button : {search->agbReportResults, search->agbReportDetails}) {
        QString found;
        // The timer has to be set before the click, because the click returns only once the modal
        // preview has closed. The callback runs in the preview's event loop and must close it, or
        // the test would hang. If no preview is active, found stays empty and the check below
        // fails.
        QTimer::singleShot(0, [&] {
            if (auto* preview = dynamic_cast<k4::report::PreviewWindow*>(QApplication::activeModalWidget())) {
                preview->findEdit()->setText("Suchbericht: Anlagen");
                found = preview->findNext() ? "gefunden" : "nicht gefunden";
                preview->close();
            }
        });
        QTest::mouseClick(button, Qt::LeftButton);
        // The search text is the start of the results title only; the details title of plants
        // begins with "Suchebericht: ". The differing outcomes show that each button opens its own
        // report.
        EXPECT_EQ(found, button == search->agbReportResults ? "gefunden" : "nicht gefunden");
        // After the preview closes, the window must accept input again and no wait cursor may be
        // left on the application's cursor stack.
        EXPECT_TRUE(search->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_TRUE(services->dialogs.empty());
}

} // namespace
