/*
 * Runs the search engine against the demo database and reads the outcome from two plain grid
 * objects, without a window. The criteria struct handed to Search decides which of the six kinds
 * runs; the engine then fills the results grid, the details grid and its HasResults flag. The
 * tests also follow what the grids keep when a search finds nothing, when the database throws, and
 * after SetupGrids or ClearResults.
 */
#include "exchange/search/uSearch_Klarion4.h"
#include "exchange/transfer/uDatabase.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/ui/ResultsGrid.h"
#include "platform/ui/StringGrid.h"

#include "support/ScriptedServices.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace k4::exchange;
using k4::test::TestDatabase;

namespace {

// The engine with its own connection and two grids, on the demo data.
class SearchEngineTest : public ::testing::Test {
protected:
    // The database is activated before the connection opens, and the engine gets its pointers
    // before a test can search. If Connect fails, ASSERT_TRUE leaves SetUp and the test body is
    // not run.
    void SetUp() override {
        database.activate();
        ASSERT_TRUE(connection.Connect(4, database.connectString()));
        engine.Connection = &connection;
        engine.ResultsGrid = &results;
        engine.DetailsGrid = &details;
    }

    // The engine holds plain pointers to the connection and the grids, so it is declared last:
    // members are destroyed in reverse order, and what it points to outlives it. The database,
    // declared first, goes last.
    TestDatabase database{TestDatabase::Content::Demo};
    k4::test::ScopedScriptedServices services;
    TDatabase connection;
    k4::ui::ResultsGrid results;
    k4::ui::StringGrid details;
    TSearch engine;
};

TEST_F(SearchEngineTest, SetupsDescribeSixKindsWithTheIdColumnFirst) {
    const int columns[kSearchKinds] = {13, 6, 16, 14, 9, 9};
    for (int kind = 0; kind < kSearchKinds; ++kind) {
        const TGridSetup& setup = engine.GridSetups[static_cast<size_t>(kind)];
        EXPECT_EQ(setup.Captions.size(), columns[kind]) << kind;
        EXPECT_EQ(setup.FieldNames.size(), columns[kind]) << kind;
        EXPECT_EQ(setup.Captions[0], "TFID");
        EXPECT_EQ(engine.ColumnSortStyle(kind, 0), TSortStyle::ssNumeric);
        EXPECT_EQ(engine.OpenTarget(kind), 1);
        EXPECT_EQ(setup.DetailQuery, kind == 4);
    }
    EXPECT_EQ(engine.ColumnSortStyle(2, 8), TSortStyle::ssAlphaNoCase);
    EXPECT_EQ(engine.ColumnSortStyle(3, 8), TSortStyle::ssNumeric);
    EXPECT_EQ(engine.ColumnSortStyle(0, 8), TSortStyle::ssDate);
    EXPECT_FALSE(engine.HasResults);
}

TEST_F(SearchEngineTest, ASearchFillsResultsAndDetailsAndANewSearchWithoutRowsEmptiesThem) {
    engine.Search(TGetResultsSet_Anlagen{});
    ASSERT_TRUE(engine.HasResults);
    // Seven rows are the header and six plants. Column 0 holds the id and has width 0, so it is
    // present but not seen.
    EXPECT_EQ(results.rowCount(), 7);
    EXPECT_EQ(results.columnCount(), 13);
    EXPECT_EQ(results.cellText(0, 5), "Straße");
    EXPECT_EQ(results.gridColumnWidth(0), 0);
    EXPECT_GT(results.gridColumnWidth(1), 15);
    EXPECT_EQ(results.columnSortKind(8), k4::ui::SortKind::Date);
    EXPECT_GT(engine.RowID(1), 0);
    EXPECT_EQ(engine.RowID(0), -1);
    // The details: the header and one row per column after the id.
    EXPECT_EQ(details.rowCount(), 13);
    EXPECT_EQ(details.cellText(0, 0), "Name");
    EXPECT_EQ(details.cellText(1, 0), "Erlaubnisnummer");
    EXPECT_EQ(details.cellText(1, 1), results.cellText(results.currentRow(), 1));
    EXPECT_TRUE(services->dialogs.empty());

    services->dialogAnswers.push_back(k4::sys::kDialogFirst);
    TGetResultsSet_Anlagen none;
    none.UseErlaubnisNr = true;
    none.ErlaubnisNrText = "gibt es nicht";
    engine.Search(none);
    EXPECT_FALSE(engine.HasResults);
    ASSERT_EQ(services->dialogs.size(), 1u);
    EXPECT_TRUE(services->dialogs[0].caption.endsWith("|  Kein Suchergebnis"));
    EXPECT_EQ(services->dialogs[0].text,
              "Es wurde kein Datensatz gefunden, der den angegebenen Suchkriterien entspricht.");
    EXPECT_TRUE(services->dialogs[0].buttons[0].visible);
    EXPECT_FALSE(services->dialogs[0].buttons[1].visible);
    // An empty result still leaves two rows, the header and a blank one; RowID gives -1 for that
    // blank row as it does for the header.
    EXPECT_EQ(results.rowCount(), 2);
    EXPECT_EQ(results.cellText(0, 1), "Erlaubnisnummer");
    EXPECT_EQ(results.cellText(1, 1), "");
    EXPECT_EQ(engine.RowID(1), -1);
}

TEST_F(SearchEngineTest, RemovalDetailsComeFromTheirOwnQueryAndSetupKeepsHasResults) {
    engine.Search(TGetResultsSet_Schlammentsorgung{});
    ASSERT_TRUE(engine.HasResults);
    EXPECT_EQ(results.rowCount(), 6); // five removals
    // Kind 4 has 9 grid columns, which would give a header and 8 detail rows. The 12 rows here are
    // the header and 11 fields, so the details were not built from the grid's columns.
    EXPECT_EQ(details.rowCount(), 12);
    EXPECT_EQ(details.cellText(1, 0), "ErlaubnisNr");
    EXPECT_FALSE(details.cellText(1, 1).isEmpty());

    // SetupGrids lays out the columns for another kind and blanks the rows but leaves HasResults
    // as it was, so the flag alone does not prove that the grid shows a result.
    engine.SetupGrids(0);
    EXPECT_TRUE(engine.HasResults);
    EXPECT_EQ(results.columnCount(), 13);
    EXPECT_EQ(results.rowCount(), 2);
    engine.SetupGrids(4);
    // No plant in the selected row: the names with empty values.
    EXPECT_EQ(details.rowCount(), 12);
    EXPECT_EQ(details.cellText(11, 0), "Gesamtmenge");
    EXPECT_EQ(details.cellText(1, 1), "");
}

TEST_F(SearchEngineTest, ADatabaseErrorReachesTheCallerAndClearResultsEmptiesTheGrids) {
    engine.Search(TGetResultsSet_Anlagen{});
    ASSERT_EQ(results.rowCount(), 7);
    // Each statement reads in a transaction of its own that ends with it.
    EXPECT_FALSE(connection.Transaction.isActive());
    TGetResultsSet_Anlagen unstorable;
    unstorable.UseErlaubnisNr = true;
    unstorable.ErlaubnisNrText = QString::fromUtf8("KEH-\u0141"); // no character of WIN1252
    EXPECT_THROW(engine.Search(unstorable), k4::db::DbError);
    EXPECT_FALSE(connection.Transaction.isActive());
    // A failed search leaves the earlier result standing: the six plants and HasResults are still
    // there.
    EXPECT_EQ(results.rowCount(), 7);
    EXPECT_TRUE(engine.HasResults);

    engine.ClearResults(0);
    EXPECT_FALSE(engine.HasResults);
    EXPECT_EQ(results.rowCount(), 2);
    EXPECT_EQ(results.cellText(0, 1), "Erlaubnisnummer");
    EXPECT_EQ(results.cellText(1, 1), "");
    EXPECT_EQ(details.cellText(1, 1), "");
}

// Over a maintenance dated "31.02.2023" every kind answers (the statements'
// own tests show what they find).
TEST_F(SearchEngineTest, EveryKindAnswersOverAMaintenanceDatedOnADayThatIsNone) {
    {
        // The inner block ends the admin transaction and connection before the first search, and
        // the commit makes the changed row visible to the engine's own connection.
        auto admin = database.connectAdmin();
        k4::db::Transaction transaction(*admin);
        k4::db::exec(transaction, "UPDATE \"tblwrt\" SET \"Wartungstermin\" = '31.02.2023' WHERE \"WrtID\" = "
                                  "(SELECT MAX(\"WrtID\") FROM \"tblwrt\")");
        transaction.commit();
    }
    TGetResultsSet_Anlagen period;
    period.UseWartungVon = period.UseWartungBis = true;
    period.WartungVon = QDate(2000, 1, 1);
    period.WartungBis = QDate(2030, 1, 1);
    const std::vector<SearchCriteria> kinds = {
        TGetResultsSet_Anlagen{},
        period,
        TGetResultsSet_Protokolle{QDate(2030, 1, 1)},
        TGetResultsSet_Schlammabfuhr{},
        TGetResultsSet_Schlammanteile{},
        TGetResultsSet_Schlammentsorgung{},
        TGetResultsSet_Wartungsfirmen{"Kläranlagenservice Niederbayern GmbH & Co. KG"}};
    for (const SearchCriteria& criteria : kinds) {
        // The index tells the criteria type, not the place in the list, so both plant searches
        // report the same number on failure.
        EXPECT_NO_THROW(engine.Search(criteria)) << criteria.index();
        EXPECT_TRUE(engine.HasResults) << criteria.index();
    }
}

} // namespace
