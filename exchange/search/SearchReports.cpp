/*
 * Prints the search window's results and details grids as reports. A button click goes through
 * showSearchReport to PrepareSearchReport, which hooks a before-print callback into the report
 * engine, loads a template and has it prepared. The callback finds the template's objects by name
 * and fills in the title, the grid cells and, for results only, the criteria table. It runs no
 * search: it reads the window's stored criteria and grids as they stand at that moment.
 */
#include "SearchReports.h"

#include "uFormSuche.h"

#include "core/uConfig.h"
#include "core/uFormDialog.h"
#include "core/uMisc.h"
#include "core/uReports.h"
#include "platform/text/DateText.h"
#include "platform/ui/BusyWindow.h"
#include "platform/ui/ResultsGrid.h"
#include "platform/ui/StringGrid.h"

#include <algorithm>
#include <array>

namespace k4::exchange {

namespace {

const QString kOff = QStringLiteral("-");
const QString kResultsTemplate = QStringLiteral("R25_QX4.fr3");
const QString kDetailsTemplate = QStringLiteral("R26_QX4.fr3");

// One criterion of a filter table: its label and value on one side of a row.
struct FilterEntry {
    // Zero-based; a label and its value share it.
    int row;
    int side; // 0: columns 1 and 2; 1: columns 3 and 4
    // Points at a string literal in UTF-8, as umlauts occur; table() decodes it.
    const char* label;
    QVariant value;
};

// An ordinary function, so `value` is computed even when `on` is false: period() formats its dates
// for a criterion that is off, too.
QVariant when(bool on, const QVariant& value) {
    return on ? value : QVariant(kOff);
}

QString period(const QDate& from, const QDate& to) {
    return text::writeDate(from) + QStringLiteral(" - ") + text::writeDate(to);
}

QString percent(int value) {
    return QString::number(value) + QLatin1Char('%');
}

// Turns entries, listed in any order, into cell values in the order the header promises. The sort
// goes by side first, then row. An entry {1, 1, "Zeitraum:", ...} becomes a label at row 1, column
// 3 and a value at row 1, column 4.
std::vector<CrossValue> table(std::vector<FilterEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const FilterEntry& left, const FilterEntry& right) {
        return left.side != right.side ? left.side < right.side : left.row < right.row;
    });
    std::vector<CrossValue> values;
    for (const FilterEntry& entry : entries) {
        const int column = 1 + 2 * entry.side;
        values.push_back({entry.row, column, QString::fromUtf8(entry.label)});
        values.push_back({entry.row, column + 1, entry.value});
    }
    return values;
}

} // namespace

QString SearchReportTitle(int kind, SearchReportKind report) {
    static const std::array<const char*, 6> kSubjects = {
        "Anlagen", "Protokolle", "Schlammabfuhr", "Schlammanteile", "Schlammentsorgung", "Wartungsfirmen"};
    // The clamp keeps the index inside the array: a kind of 7 would be titled as 5,
    // "Wartungsfirmen". The order of the subjects must match the cases of filterTableOfActiveKind.
    const QString subject = QString::fromLatin1(kSubjects[std::clamp(kind, 0, 5)]);
    if (report == SearchReportKind::Results)
        return QStringLiteral("Suchbericht: ") + subject + QStringLiteral(" [Ergebnisse]");
    // The plant search's details report has always been called so.
    const QString word = kind == 0 ? QStringLiteral("Suchebericht: ") : QStringLiteral("Suchbericht: ");
    return word + subject + QStringLiteral(" [Details]");
}

// Shows the texts of the chosen entries, such as BundeslandText, where the search statement
// compares the ids.
std::vector<CrossValue> FilterTable(const TGetResultsSet_Anlagen& c) {
    return table({
        {0, 0, "Erlaubnisnummer:", when(c.UseErlaubnisNr, c.ErlaubnisNrText)},
        {1, 0, "Ort / Ortsteil:",
         when(c.UseOrt && c.UseOrtsteil, c.OrtText + QStringLiteral(" / ") + c.OrtsteilText)},
        {2, 0, "Bundesland:", when(c.UseBundesland, c.BundeslandText)},
        {3, 0, "Verband:", when(c.UseVerband, c.VerbandText)},
        {4, 0, "Verfahren:", when(c.UseVerfahren, c.VerfahrenText)},
        {0, 1,
         "Wartunszeitraum:", when(c.UseWartungVon && c.UseWartungBis, period(c.WartungVon, c.WartungBis))},
        {1, 1, "Ablaufwert CSB >", when(c.UseCSB, c.CSBWert)},
        {2, 1, "Ablaufwert BSB5 >", when(c.UseBSB5, c.BSB5Wert)},
        {3, 1, "Mit Eigenwartung", when(c.UseEigenwartung, c.EigenwartungText)},
        {4, 1, "Bewertung", when(c.UseBewertung, c.BewertungText)},
    });
}

// No on/off flag here: the search always compares with the plan date.
std::vector<CrossValue> FilterTable(const TGetResultsSet_Protokolle& c) {
    return table({{0, 0, "Vorgesehener Wartungstermin:", text::writeDate(c.PlanTermin)}});
}

// Quarter 2 of 2024 prints as "2 / 2024"; the search turns the same pair into the period from 1
// April to 30 June.
std::vector<CrossValue> FilterTable(const TGetResultsSet_Schlammabfuhr& c) {
    return table({
        {0, 0, "Sofort erforderlich:", when(c.UseSofort, c.SofortText)},
        {1, 0, "Erforderlich in Quartal und Jahr:",
         when(c.UseQuartal && c.UseJahr,
              QString::number(c.Quartal) + QStringLiteral(" / ") + QString::number(c.Jahr))},
        {2, 0, "Letzte Schlammabfuhr vor:", when(c.UseLetzte, text::writeDate(c.LetzteVor))},
    });
}

// These minimums are never off, so a limit of 0 prints as "0%" and not as "-".
std::vector<CrossValue> FilterTable(const TGetResultsSet_Schlammanteile& c) {
    return table({
        {0, 0, "Kammer 1 min.:", percent(c.MinKammer1)},
        {1, 0, "Kammer 2 min.:", percent(c.MinKammer2)},
        {2, 0, "Kammer 3 min.:", percent(c.MinKammer3)},
        {3, 0, "Kammer 4 min.:", percent(c.MinKammer4)},
        {0, 1, "Gesamte Vorklärung min.:", percent(c.MinGesamt)},
    });
}

// The two status rows are alternatives: the search joins them with OR, so a removal matching
// either one is found.
std::vector<CrossValue> FilterTable(const TGetResultsSet_Schlammentsorgung& c) {
    // The period is shown with its status row, also where the search used none.
    return table({
        {0, 0, "Status:", when(c.UseStatusA, c.StatusAText)},
        {1, 0, "Status:", when(c.UseStatusB, c.StatusBText)},
        {0, 1, "Zeitraum:", when(c.UseStatusA, period(c.AVon, c.ABis))},
        {1, 1, "Zeitraum:", when(c.UseStatusB, period(c.BVon, c.BBis))},
    });
}

std::vector<CrossValue> FilterTable(const TGetResultsSet_Wartungsfirmen& c) {
    return table({{0, 0, "Wartungsfirma:", c.FirmaText}});
}

// ---- The search window's reports ---------------------------------------------

namespace {

// The name must match the template's exactly; a text object renamed there is left as the template
// has it.
bool isTitle(const report::ReportObject& item) {
    return item.kind == report::ItemKind::Text && item.name == u"memReportTitle";
}

bool isCrossTab(const report::ReportObject& item, QStringView name) {
    return item.kind == report::ItemKind::CrossTab && item.name == name;
}

// Copies the grid's cells from `firstColumn` on, keeping their row and column numbers: with 1, the
// cross-tab's first column is 1, not 0. A grid without rows adds nothing.
template <typename Grid> void addGrid(report::ReportObject& crossTab, const Grid& grid, int firstColumn) {
    for (int row = 0; row < grid.rowCount(); ++row) {
        for (int column = firstColumn; column < grid.columnCount(); ++column)
            crossTab.crossTab.addValue(row, column, grid.cellText(row, column));
    }
}

} // namespace

// The type of the criteria member picks the FilterTable overload. Kind 5 is handled by the
// default.
std::vector<CrossValue> TfrmSuche::filterTableOfActiveKind() const {
    switch (activeKind()) {
    case 0:
        return FilterTable(GetResultsSet_Anlagen);
    case 1:
        return FilterTable(GetResultsSet_Protokolle);
    case 2:
        return FilterTable(GetResultsSet_Schlammabfuhr);
    case 3:
        return FilterTable(GetResultsSet_Schlammanteile);
    case 4:
        return FilterTable(GetResultsSet_Schlammentsorgung);
    default:
        return FilterTable(GetResultsSet_Wartungsfirmen);
    }
}

// Called for the report's objects in turn; one that matches none of the names passes unchanged.
void TfrmSuche::ReportResultsOnBeforePrint(report::ReportObject& Sender) {
    if (isTitle(Sender)) {
        Sender.text = SearchReportTitle(activeKind(), SearchReportKind::Results);
        Sender.expressions = false; // the brackets are text
    }
    if (isCrossTab(Sender, u"CrossFilter")) {
        for (const CrossValue& value : filterTableOfActiveKind())
            Sender.crossTab.addValue(value.row, value.column, value.value);
    }
    if (isCrossTab(Sender, u"CrossResults"))
        addGrid(Sender, *asgResults, 1); // column 0 holds the record id
}

void TfrmSuche::ReportDetailsOnBeforePrint(report::ReportObject& Sender) {
    if (isTitle(Sender)) {
        Sender.text = SearchReportTitle(activeKind(), SearchReportKind::Details);
        // As in the results report, "[Details]" must print as it stands and not be evaluated.
        Sender.expressions = false;
    }
    if (isCrossTab(Sender, u"CrossDetails"))
        addGrid(Sender, *asgDetails, 0);
}

// Returns the runner's own result, which showSearchReport takes as success when it is 1. The
// caller owns the runner, so the prepared report is still there to be shown afterwards.
int TfrmSuche::PrepareSearchReport(core::TReports& runner, SearchReportKind report) {
    core::TConfiguration configuration;
    configuration.Load();
    const bool details = report == SearchReportKind::Details;
    // Set before PrepareReport, which needs it to fill the objects. The lambda holds `this`, so
    // the window must outlive the runner's use of it; `details` is copied because it is a local.
    runner.Report->setBeforePrint([this, details](report::ReportObject& item) {
        if (details)
            ReportDetailsOnBeforePrint(item);
        else
            ReportResultsOnBeforePrint(item);
    });
    runner.LoadReport(details ? kDetailsTemplate : kResultsTemplate);
    return runner.PrepareReport(true, 0, true, true, false, QStringLiteral("logo.jpeg"),
                                QStringLiteral("Erstellt mit Klarion Version ") +
                                    configuration.ProgramVersion,
                                QStringLiteral("normal.fs3"));
}

void TfrmSuche::showSearchReport(SearchReportKind report) {
    // Becomes false only when preparation failed and the engine recorded no error, so the user
    // gets one message and not two.
    bool told = true;
    {
        // The inner block ends the busy window before the dialog below opens. The error list is
        // read inside it, while the runner still exists.
        ui::BusyWindow busy(this);
        core::TReports runner;
        if (PrepareSearchReport(runner, report) == 1)
            runner.ShowReport();
        else
            told = !runner.Report->errors().isEmpty(); // the engine has shown its faults
    }
    if (!told) {
        const QString file = report == SearchReportKind::Details ? kDetailsTemplate : kResultsTemplate;
        core::ShowDialog(
            QStringLiteral("Bericht nicht erstellt"),
            QStringLiteral("Der Bericht \"") + file +
                QStringLiteral("\" konnte nicht erstellt werden: die Vorlage oder ihr Stil fehlt "
                               "oder ist fehlerhaft."),
            core::kOkButton);
    }
}

void TfrmSuche::ShowReportResults() {
    showSearchReport(SearchReportKind::Results);
}

// Prints the details grid from column 0 on, without a criteria table.
void TfrmSuche::ShowReportDetails() {
    showSearchReport(SearchReportKind::Details);
}

void TfrmSuche::agbReportResultsClick() {
    ShowReportResults();
}

void TfrmSuche::agbReportDetailsClick() {
    ShowReportDetails();
}

} // namespace k4::exchange
