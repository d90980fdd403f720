#pragma once

// The search window: six pages of criteria, one per kind of search, the
// results and the details of the selected result, opening a result's plant in
// the plant window, and the exports of the results (plants as a transfer
// file, Excel workbook, CSV file). It reads the database through a connection
// of its own and writes nothing.

#include "SearchCriteria.h"
#include "SearchReports.h"
#include "exchange/transfer/uDatabase.h"
#include "uSearch_Klarion4.h"

#include "platform/ui/MdiChild.h"

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace k4::core {
class TfrmMain;
}
namespace k4::core {
class TReports;
}
namespace k4::db {
class Transaction;
}
namespace k4::report {
struct ReportObject;
}
namespace k4::ui {
class ColumnComboBox;
class DateEdit;
class PageControl;
class ResultsGrid;
class SpinEdit;
class StringGrid;
} // namespace k4::ui

namespace k4::exchange {

class TfrmSuche : public ui::MdiChild {
public:
    static constexpr int kDetailsReduced = 3; // the button's image numbers
    static constexpr int kDetailsEnlarged = 4;

    // FormCreate: the own connection, the engine, SucheOpen, BuildForm.
    explicit TfrmSuche(core::TfrmMain& main);
    ~TfrmSuche() override;

    void BuildForm();
    void FillAnlVerbaende();

    // The handlers the controls run.
    void agbSucheStartenClick();
    void apcSucheChange();
    void asgResultsClick();
    void asgResultsDblClickCell(int row);
    void agbAuswahlOeffnenClick();
    void agbExpandCollapseClick();
    void agbExportXMLClick();
    void agbReportResultsClick();
    void agbReportDetailsClick();
    void agbExportExcelClick();
    void agbExportCSVClick();
    void cmbAnlBundeslandChange();
    void cmbSEntStatusAChange();
    void cmbSEntStatusBChange();

    // The reports of what the window shows: prepared and previewed under the hourglass.
    void ShowReportResults();
    void ShowReportDetails();
    // The report engine's before-print handlers: titles, filter table and grids.
    void ReportResultsOnBeforePrint(report::ReportObject& Sender);
    void ReportDetailsOnBeforePrint(report::ReportObject& Sender);
    // Loads and prepares the report into the runner with these handlers; the runner's result.
    int PrepareSearchReport(core::TReports& runner, SearchReportKind report);

    // The kind of search of the active page.
    int activeKind() const;
    // The image the expand/collapse button shows (kDetailsReduced or kDetailsEnlarged).
    int expandCollapseImage() const { return m_expandImage; }

    // The criteria of the last search of each kind.
    TGetResultsSet_Anlagen GetResultsSet_Anlagen;
    TGetResultsSet_Protokolle GetResultsSet_Protokolle;
    TGetResultsSet_Schlammabfuhr GetResultsSet_Schlammabfuhr;
    TGetResultsSet_Schlammanteile GetResultsSet_Schlammanteile;
    TGetResultsSet_Schlammentsorgung GetResultsSet_Schlammentsorgung;
    TGetResultsSet_Wartungsfirmen GetResultsSet_Wartungsfirmen;

    TDatabase dbSuche{db::TransactionOptions::forReading()}; // read-only, ended with each query
    TSearch SearchEngine;

    ui::PageControl* apcSuche;
    // Page 0.
    QCheckBox* chkAnlErlaubnisnummer;
    QLineEdit* aedAnlErlaubnisnummer;
    QCheckBox* chkAnlOrtsteil;
    QLineEdit* aedAnlOrt;
    QLineEdit* aedAnlOrtsteil;
    QCheckBox* chkAnlBundesland;
    ui::ColumnComboBox* cmbAnlBundesland;
    QCheckBox* chkAnlVerband;
    ui::ColumnComboBox* cmbAnlVerband;
    QCheckBox* chkAnlVerfahren;
    ui::ColumnComboBox* cmbAnlVerfahren;
    QCheckBox* chkAnlWartungszeitraum;
    ui::DateEdit* dtpAnlWartungszeitraumVon;
    ui::DateEdit* dtpAnlWartungszeitraumBis;
    QLabel* lblAnlWartungszeitraum;
    QCheckBox* chkAnlCSB;
    ui::SpinEdit* aseAnlCSB;
    QLabel* lblAnlCSB;
    QCheckBox* chkAnlBSB5;
    ui::SpinEdit* aseAnlBSB5;
    QLabel* lblAnlBSB5;
    QCheckBox* chkAnlEigenwartung;
    QComboBox* cmbAnlEigenwartung;
    QCheckBox* chkAnlBewertung;
    QComboBox* cmbAnlBewertung;
    // Page 1.
    ui::DateEdit* dtpProtWartungstermin;
    // Page 2.
    QCheckBox* chkSAbfAbfuhrSofort;
    QComboBox* cmbSAbfAbfuhrSofort;
    QCheckBox* chkSAbfQuartalJahr;
    QComboBox* cmbSAbfQuartal;
    QComboBox* cmbSAbfJahr;
    QLabel* lblSAbfQuartalJahr;
    QCheckBox* chkSAbfLetzte;
    ui::DateEdit* dtpSAbfLetzte;
    // Page 3: chambers 1 to 4, then the whole pre-clarification.
    std::array<ui::SpinEdit*, 5> aseSSAnt{};
    // Page 4, rows A and B.
    struct StatusRow {
        QCheckBox* chkStatus;
        QComboBox* cmbStatus;
        ui::DateEdit* dtpVon;
        ui::DateEdit* dtpBis;
        QLabel* lblZeitraum;
    };
    StatusRow SEntA{};
    StatusRow SEntB{};
    // Page 5.
    QComboBox* cmblWFrWartungsfirma;

    QFrame* fraDetails;
    ui::StringGrid* asgDetails;
    QPushButton* agbExpandCollapse;
    QFrame* fraResults;
    QLabel* lblResults;
    ui::ResultsGrid* asgResults;

    QPushButton* agbSucheStarten;
    QPushButton* agbAuswahlOeffnen;
    QPushButton* agbReportResults;
    QPushButton* agbReportDetails;
    QPushButton* agbExportXML;
    QPushButton* agbExportExcel;
    QPushButton* agbExportCSV;
    QPushButton* agbSchliessen;

protected:
    void FormClose() override;
    void showEvent(QShowEvent* event) override; // FormShow: the close button takes the focus

private:
    void AddMissingReadDates();
    QWidget* buildAnlagenPage();
    QWidget* buildProtokollePage();
    QWidget* buildSchlammabfuhrPage();
    QWidget* buildSchlammanteilePage();
    QWidget* buildSchlammentsorgungPage();
    QWidget* buildWartungsfirmenPage();
    void buildResults(QWidget* panel);
    void buildButtons();
    void connectCriteria();
    void setPage2Hints();

    // The criteria of the active page as its controls set them; the window's
    // record of that kind keeps them once a search with them has run.
    SearchCriteria criteriaOfActivePage() const;
    void keepCriteria(const SearchCriteria& criteria);
    void setResultButtons(bool hasResults, int kind);
    static bool periodOn(const StatusRow& row);
    void statusRowChange(const StatusRow& row);
    // Fills the engine's grids without the grid's own change signals.
    template <typename Fill> void fillGrids(Fill fill);
    void exportGrid(const QString& title, const QString& filter, bool excel);
    void showDetailsLayout(bool enlarged);
    std::vector<CrossValue> filterTableOfActiveKind() const;
    void showSearchReport(SearchReportKind report);

    core::TfrmMain& m_main;
    QGridLayout* m_panelLayout = nullptr;
    int m_expandImage = kDetailsReduced;
};

// Hands the search window (command "&Suche...", Ctrl+S) to the main window.
void RegisterSearchWindow(core::TfrmMain& main);

} // namespace k4::exchange
