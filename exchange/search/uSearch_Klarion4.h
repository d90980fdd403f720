#pragma once

// The search engine behind the search window: six kinds of search, one
// statement each, run on the window's own connection; it fills the window's
// results and details grids and answers the window's questions about them.

#include "SearchCriteria.h"
#include "SearchStatements.h"

#include <QString>
#include <QStringList>

#include <array>
#include <variant>
#include <vector>

namespace k4::ui {
class ResultsGrid;
struct ResultsColumn;
class StringGrid;
} // namespace k4::ui

namespace k4::exchange {

class TDatabase;

// How the results grid sorts a column when the user clicks its caption.
enum class TSortStyle { ssNumeric, ssDate, ssAlphaNoCase };

// The results of one kind of search.
struct TGridSetup {
    QStringList Captions; // column 0 first; also the column count
    std::vector<TSortStyle> SortStyles;
    QStringList FieldNames;       // the result field of each column
    bool DetailQuery = false;     // true: the details come from a query of their own
    unsigned char OpenTarget = 1; // 1: a double click opens the plant window
};

// The criteria record of a kind; its index is the kind.
using SearchCriteria = std::variant<TGetResultsSet_Anlagen, TGetResultsSet_Protokolle,
                                    TGetResultsSet_Schlammabfuhr, TGetResultsSet_Schlammanteile,
                                    TGetResultsSet_Schlammentsorgung, TGetResultsSet_Wartungsfirmen>;

inline constexpr int kSearchKinds = 6;

// The statement of the criteria's kind on the day `today`.
SearchStatement StatementOf(const SearchCriteria& criteria, const QDate& today);

class TSearch {
public:
    // Builds the six setups; the caller assigns Connection and the grids.
    TSearch();

    // Runs the statement of the criteria's kind, then fills the results and
    // the details. A database error reaches the caller; the grids then keep
    // what they showed. The statement runs on a thread of its own while the
    // program goes on painting (it takes no input meanwhile).
    void Search(const SearchCriteria& criteria);
    // The details of the selected results row.
    void FillDetails(int kind);
    // The kind's columns without rows, and the details as FillDetails gives them.
    void SetupGrids(int kind);
    // After a search that failed: the kind's columns without rows, no results.
    void ClearResults(int kind);
    TSortStyle ColumnSortStyle(int kind, int column) const;
    unsigned char OpenTarget(int kind) const;
    // The plant id in column 0 of a results row; -1 when it holds none.
    int RowID(int row) const;
    static TextComparison TextCriterion(const QString& text) { return textComparison(text); }

    TDatabase* Connection = nullptr; // not owned
    ui::ResultsGrid* ResultsGrid = nullptr;
    ui::StringGrid* DetailsGrid = nullptr;
    std::array<TGridSetup, kSearchKinds> GridSetups;
    bool HasResults = false;

private:
    void FillResults(int kind);
    void ShowDetails(int kind);
    void QueryDetails_Schlammentsorgung();
    std::vector<ui::ResultsColumn> columnsOf(int kind) const;
    // The kind's columns without rows, sized.
    void showNoRows(int kind);
    void sizeColumns();
    // Runs a statement into the connection's dataset off the main thread, in
    // a transaction that ends with it: the rows are fetched whole.
    void open(const SearchStatement& statement);
};

} // namespace k4::exchange
