/*
 * Turns a criteria record into a statement, runs it and shows the rows in the results grid and the
 * selected row in the details grid. Search calls open, which fetches the rows into the
 * connection's dataset on a worker thread; FillResults then moves them into the results grid and
 * FillDetails follows. The kind, which is the variant index of the criteria, selects the columns
 * and the setup throughout. Connection and both grids must be assigned before a search. The
 * details query of one kind uses the same dataset, so the results have to leave it first.
 */
#include "uSearch_Klarion4.h"

#include "exchange/transfer/uDatabase.h"

#include "core/uFormDialog.h"
#include "core/uMisc.h"
#include "platform/db/DbLog.h"
#include "platform/sys/SystemServices.h"
#include "platform/text/NumberText.h"
#include "platform/thread/Worker.h"
#include "platform/ui/ResultsGrid.h"
#include "platform/ui/StringGrid.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <exception>
#include <utility>

namespace k4::exchange {

using namespace k4;

namespace {

// One results column: heading, result field and sort style. Column 0 of each kind must stay the
// plant id, because RowID reads it, sizeColumns hides it and ShowDetails starts behind it.
struct ColumnSpec {
    const char* caption;
    const char* field;
    TSortStyle sort;
};

constexpr TSortStyle N = TSortStyle::ssNumeric;
constexpr TSortStyle D = TSortStyle::ssDate;
constexpr TSortStyle A = TSortStyle::ssAlphaNoCase;

// The columns of every kind, column 0 (the plant id) first.
const std::vector<ColumnSpec> kColumns[kSearchKinds] = {
    {{"TFID", "TFID", N},
     {"Erlaubnisnummer", "ErlaubnisNr", A},
     {"PLZ", "PLZ", A},
     {"Ort", "Ort", A},
     {"Ortsteil", "Ortsteil", A},
     {"Straße", "Strasse", A},
     {"HNr.", "HausNr", A},
     {"Verfahren", "Verfahren", A},
     {"Letzte Wartung", "Wartungstermin", D},
     {"CSB", "P_CSB", N},
     {"BSB5", "P_BSB5", N},
     {"Eigenwartung", "Eigenwartung", A},
     {"Bewertung", "Bewertung", A}},
    {{"TFID", "TFID", N},
     {"Erlaubnisnummer", "ErlaubnisNr", A},
     {"Betreiber", "Betreiber", A},
     {"Wartungsfirma", "Firma1", A},
     {"Letzte Wartung", "Wartungstermin", D},
     {"Nächste Wartung", "DatumNaechsteWartung", D}},
    {{"TFID", "TFID", N},
     {"Erlaubnisnummer", "ErlaubnisNr", A},
     {"PLZ", "PLZ", A},
     {"Ort", "Ort", A},
     {"Straße", "Strasse", A},
     {"HNr.", "HausNr", A},
     {"Betreiber", "Betreiber", A},
     {"Letzte Wartung", "Wartungstermin", D},
     {"Name der Vorklärung", "Bezeichnung", A},
     {"Kammer 1 [m³]", "Kammer1", N},
     {"Kammer 2 [m³]", "Kammer2", N},
     {"Kammer 3 [m³]", "Kammer3", N},
     {"Kammer 4 [m³]", "Kammer4", N},
     {"Ges. [m³]", "Gesamtmenge", N},
     {"Solltermin", "SollTermin", D},
     {"Abfuhr Best.", "AbfuhrBestellt", D}},
    {{"TFID", "TFID", N},
     {"Erlaubnisnummer", "ErlaubnisNr", A},
     {"PLZ", "PLZ", A},
     {"Ort", "Ort", A},
     {"Straße", "Strasse", A},
     {"HNr.", "HausNr", A},
     {"Betreiber", "Betreiber", A},
     {"Letzte Wartung", "Wartungstermin", D},
     {"Name der Vorklärung", "Bezeichnung", N},
     {"Schlammant. Kammer 1", "Schlammanteil1", N},
     {"Schlammant. Kammer 2", "Schlammanteil2", N},
     {"Schlammant. Kammer 3", "Schlammanteil3", N},
     {"Schlammant. Kammer 4", "Schlammanteil4", N},
     {"Schlammant. gesamt", "SchlammWasser", N}},
    {{"TFID", "TFID", N},
     {"Gemeindekenn-Nr.", "KennNrGemeinde", A},
     {"Abfuhrsolltermin", "SollTermin", D},
     {"Abgef. Menge (m3)", "Abgefahren", N},
     {"Status", "Status", A},
     {"Abfuhr bestellt", "AbfuhrBestellt", D},
     {"Abfuhr erfolgt", "AbfuhrErfolgt", D},
     {"Bescheid versendet", "GebuehrenbVersendet", D},
     {"Gebühreneingang", "GebuehrenbEingegangen", D}},
    {{"TFID", "TFID", N},
     {"Erlaubnisnummer", "ErlaubnisNr", A},
     {"PLZ", "PLZ", A},
     {"Ort", "Ort", A},
     {"Straße", "Strasse", A},
     {"HNr.", "HausNr", A},
     {"Letzte Wartung", "Wartungstermin", D},
     {"Ergebnis", "Bewertung", A},
     {"Betreiber", "Betreiber", A}},
};

// Position of this kind both in the criteria variant and in kColumns; changing either order means
// changing this number too.
constexpr int kSchlammentsorgung = 4;
constexpr int kExtraWidth = 15;

// Text is the fallback: ssAlphaNoCase leaves the switch and reaches the last return.
ui::SortKind sortKind(TSortStyle style) {
    switch (style) {
    case TSortStyle::ssNumeric:
        return ui::SortKind::Number;
    case TSortStyle::ssDate:
        return ui::SortKind::Date;
    case TSortStyle::ssAlphaNoCase:
        break;
    }
    return ui::SortKind::Text;
}

} // namespace

// Picks the builder by the type held in the variant, so a new kind without an overload here does
// not compile. Only the two kinds with indexes 2 and 4 depend on the day.
SearchStatement StatementOf(const SearchCriteria& criteria, const QDate& today) {
    struct Build {
        const QDate& today;
        SearchStatement operator()(const TGetResultsSet_Anlagen& c) const { return anlagenStatement(c); }
        SearchStatement operator()(const TGetResultsSet_Protokolle& c) const {
            return protokolleStatement(c);
        }
        SearchStatement operator()(const TGetResultsSet_Schlammabfuhr& c) const {
            return schlammabfuhrStatement(c, today);
        }
        SearchStatement operator()(const TGetResultsSet_Schlammanteile& c) const {
            return schlammanteileStatement(c);
        }
        SearchStatement operator()(const TGetResultsSet_Schlammentsorgung& c) const {
            return schlammentsorgungStatement(c, today);
        }
        SearchStatement operator()(const TGetResultsSet_Wartungsfirmen& c) const {
            return wartungsfirmenStatement(c);
        }
    };
    return std::visit(Build{today}, criteria);
}

// The three lists of a setup grow together, so one column index fits all of them. Captions are
// decoded as UTF-8 because they contain umlauts and the cubic sign; the field names are plain
// ASCII.
TSearch::TSearch() {
    for (int kind = 0; kind < kSearchKinds; ++kind) {
        TGridSetup& setup = GridSetups[static_cast<size_t>(kind)];
        for (const ColumnSpec& column : kColumns[kind]) {
            setup.Captions.append(QString::fromUtf8(column.caption));
            setup.FieldNames.append(QString::fromLatin1(column.field));
            setup.SortStyles.push_back(column.sort);
        }
        setup.DetailQuery = kind == kSchlammentsorgung;
        setup.OpenTarget = 1;
    }
}

// Returns only when the worker has ended, and throws the worker's error again on the calling
// thread. The worker uses the connection and the statement by reference, so both must outlive the
// wait, and nothing else may touch the dataset meanwhile.
void TSearch::open(const SearchStatement& statement) {
    TDatabase& connection = *Connection;
    std::exception_ptr failure;
    thread::Worker worker([&connection, &statement](thread::Worker&) {
        try {
            connection.OpenQuery(statement.sql, statement.params);
        } catch (...) {
            // A database error during the rollback is only logged, so that the throw below still
            // passes on the error of the query itself.
            try {
                connection.Transaction.rollback();
            } catch (const db::DbError& error) {
                db::logDbError(error);
            }
            throw;
        }
        connection.Transaction.commit();
    });
    QEventLoop loop;
    worker.onError = [&failure](std::exception_ptr error) { failure = std::move(error); };
    worker.onFinished = [&loop] { loop.quit(); };
    worker.start();
    // Quitting a loop that has not started has no effect, so entering it after the worker has
    // finished could wait forever.
    if (!worker.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The failure is read after this wait, when the worker can no longer be running.
    worker.wait();
    if (failure)
        std::rethrow_exception(failure);
}

// The order matters: open throws before FillResults touches a grid, and FillDetails needs the row
// that FillResults selects.
void TSearch::Search(const SearchCriteria& criteria) {
    const int kind = static_cast<int>(criteria.index());
    open(StatementOf(criteria, sys::services().today()));
    FillResults(kind);
    FillDetails(kind);
}

// Gives each column its content width plus the margin, for example 80 becomes 95. Column 0 is set
// to zero last, since the loop widens it as well; its text stays readable for RowID.
void TSearch::sizeColumns() {
    ui::ResultsGrid& grid = *ResultsGrid;
    grid.resizeColumnsToContents();
    for (int column = 0; column < grid.columnCount(); ++column)
        grid.setGridColumnWidth(column, grid.columnWidth(column) + kExtraWidth);
    grid.setGridColumnWidth(0, 0);
}

std::vector<ui::ResultsColumn> TSearch::columnsOf(int kind) const {
    const TGridSetup& setup = GridSetups[static_cast<size_t>(kind)];
    std::vector<ui::ResultsColumn> columns;
    for (int column = 0; column < setup.Captions.size(); ++column) {
        columns.push_back({setup.Captions[column], setup.FieldNames[column],
                           sortKind(setup.SortStyles[static_cast<size_t>(column)])});
    }
    return columns;
}

void TSearch::FillResults(int kind) {
    ui::ResultsGrid& grid = *ResultsGrid;
    grid.setUpdatesEnabled(false);
    grid.setColumns(columnsOf(kind));
    // Has to be taken before the rows are handed over, because the exchange below leaves the
    // dataset empty.
    HasResults = !Connection->DataSet.isEmpty();
    if (!HasResults) {
        // Painting is switched on again before the dialog, so the grid behind it can show the new
        // columns.
        grid.setUpdatesEnabled(true);
        core::ShowDialog(QStringLiteral("Kein Suchergebnis"),
                         QStringLiteral("Es wurde kein Datensatz gefunden, der den angegebenen Suchkriterien "
                                        "entspricht."),
                         core::kOkButton);
    } else {
        // The grid takes the rows over; the texts are made as it shows them.
        grid.setRows(std::exchange(Connection->DataSet, {}));
        // Data rows start at 1 and column 0 has no width, so this selects the first visible cell.
        grid.setCurrentCell(1, 1);
    }
    sizeColumns();
    grid.setUpdatesEnabled(true);
    if (HasResults)
        grid.setFocus();
}

void TSearch::showNoRows(int kind) {
    ResultsGrid->setUpdatesEnabled(false);
    ResultsGrid->setColumns(columnsOf(kind));
    sizeColumns();
    ResultsGrid->setUpdatesEnabled(true);
}

// For the kind with a details query this still goes to the database, with the id -1 if no row
// supplies one; HasResults stays as it was.
void TSearch::SetupGrids(int kind) {
    showNoRows(kind);
    FillDetails(kind);
}

// Calls ShowDetails and not FillDetails, so no further query runs after a failure. With the
// dataset emptied, the kind with a details query shows just its heading row.
void TSearch::ClearResults(int kind) {
    HasResults = false;
    showNoRows(kind);
    Connection->DataSet = {};
    ShowDetails(kind);
}

void TSearch::FillDetails(int kind) {
    if (GridSetups[static_cast<size_t>(kind)].DetailQuery)
        QueryDetails_Schlammentsorgung();
    ShowDetails(kind);
}

// Replaces the content of the connection's dataset with the details, which ShowDetails reads from
// there.
void TSearch::QueryDetails_Schlammentsorgung() {
    open(schlammentsorgungDetailsStatement(RowID(ResultsGrid->currentRow())));
}

void TSearch::ShowDetails(int kind) {
    const TGridSetup& setup = GridSetups[static_cast<size_t>(kind)];
    ui::StringGrid& details = *DetailsGrid;
    const db::Dataset& rows = Connection->DataSet;
    details.clearContents();
    details.setColumnCount(2);
    // Row 0 is the heading. Without a details query the hidden id column is left out, so 13
    // captions give 13 rows: the heading and 12 values. With one, each field of the result needs a
    // row of its own.
    details.setRowCount(setup.DetailQuery ? rows.columnCount() + 1 : static_cast<int>(setup.Captions.size()));
    details.setFixedRows(1);
    details.setCellText(0, 0, QStringLiteral("Name"));
    details.setCellText(0, 1, QStringLiteral("Wert"));
    if (!setup.DetailQuery) {
        // Without a selected data row the first one is used.
        const int selected = std::max(ResultsGrid->currentRow(), 1);
        for (int column = 1; column < setup.Captions.size(); ++column) {
            details.setCellText(column, 0, setup.Captions[column]);
            details.setCellText(column, 1, ResultsGrid->cellText(selected, column));
        }
        return;
    }
    for (int field = 0; field < rows.columnCount(); ++field) {
        details.setCellText(field + 1, 0, rows.columns()[static_cast<size_t>(field)].name);
        // An empty result still lists its field names, with blank values.
        details.setCellText(
            field + 1, 1, rows.isEmpty() ? QString() : text::displayText(rows.field(0, field).typedValue()));
    }
}

// The column is checked and throws std::out_of_range beyond the last one, such as column 6 of the
// six-column kind 1; the kind is not checked and must be 0 to 5.
TSortStyle TSearch::ColumnSortStyle(int kind, int column) const {
    return GridSetups[static_cast<size_t>(kind)].SortStyles.at(static_cast<size_t>(column));
}

unsigned char TSearch::OpenTarget(int kind) const {
    return GridSetups[static_cast<size_t>(kind)].OpenTarget;
}

// Text that is not a whole number, including an empty cell, gives -1; blanks around the number are
// ignored.
int TSearch::RowID(int row) const {
    bool ok = false;
    const int id = ResultsGrid->cellText(row, 0).trimmed().toInt(&ok);
    return ok ? id : -1;
}

} // namespace k4::exchange
