#pragma once

// The report runner: every printed report of the main program passes through
// it. A caller creates a runner, may store the database connection string,
// defines and fills the in-memory tables, loads a template by file name,
// prepares it with the fixed report variables and a style sheet, shows the
// prepared report and frees the runner. One runner serves one report.

#include "platform/report/MemoryTable.h"
#include "platform/report/PdfExport.h"
#include "platform/report/Report.h"
#include "platform/report/ReportDataset.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

namespace k4::db {
class Connection;
}

namespace k4::core {

// Folders of templates, style sheets and images: the program folder and a
// fixed part, each with its trailing separator. Every construction of a
// runner computes them again.
extern QString ReportPath;
extern QString ReportStylePath;
extern QString ReportImagePath;

// The maintenance protocol layouts that templates call as script functions
// (BuildR10, BuildR10_Q4). The maintenance window hands them to the runner that
// prepares its protocol; a call while the runner has none is a fault of the
// preparation.
using ReportLayoutRun =
    std::function<void(k4::report::Report& report, bool boolData, bool boolShort, bool boolchdVK_1_only)>;
struct ReportLayoutRuns {
    ReportLayoutRun buildR10;
    ReportLayoutRun buildR10_Q4;
};

class TReports {
public:
    TReports();
    virtual ~TReports();
    TReports(const TReports&) = delete;
    TReports& operator=(const TReports&) = delete;

    // The protocol layouts the template's script functions run.
    ReportLayoutRuns Layouts;
    std::unique_ptr<k4::report::Report> Report;
    std::unique_ptr<k4::report::UserDataset> MainUserDataSet;
    std::unique_ptr<k4::report::UserDataset> AuxUserDataSet;
    std::unique_ptr<k4::report::PdfExport> PdfExport;
    QString DatabaseName;
    std::unique_ptr<k4::report::MemoryTable> MainDataSet;
    std::unique_ptr<k4::report::MemoryTable> AuxDataSet;
    // The connection the template's own queries run on; the program's shared
    // connection when not set.
    k4::db::Connection* Connection = nullptr;

    bool LoadReport(const QString& FileName);
    int PrepareReport(bool ClearLastReport, int RecordID, bool DataFlag, bool HeaderFlag, bool LogoFlag,
                      const QString& LogoFileName, const QString& FooterText, const QString& StyleSheetName);
    void ShowReport();

    QVariant CallScriptFunction(const QString& MethodName, const QVariantList& Params);
    QString BuildR10_Q4_Custom_BioFields();
    QString BuildR10_Q4_Custom_WeitgbFields();

    bool MainCheckEOF();
    void MainFirst();
    void MainNext();
    void MainPrior();
    QVariant MainGetValue(const QString& VarName);
    bool AuxCheckEOF();
    void AuxFirst();
    void AuxNext();
    void AuxPrior();
    QVariant AuxGetValue(const QString& VarName);

private:
    void RegisterScriptFunctions();
    QString EmptyColumnList(const QString& QueryName, const QString& Table, const QStringList& Excluded);
};

// The logo rule of every report that offers a logo: true when
// "daten/img/logo.jpeg" below the program folder is larger than 700 bytes. A
// logo file that cannot be opened ends the caller's command: the user is told
// so and nothing is returned, and the caller shows no report.
std::optional<bool> ReportLogoRule();

} // namespace k4::core
