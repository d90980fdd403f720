/*
 * Runs report templates over two in-memory tables and hands the templates their variables, script
 * functions and database connection. Callers fill the tables, then call LoadReport, PrepareReport
 * and ShowReport in that order. While preparing, the report engine walks the rows through the Main
 * and Aux callbacks and calls back into CallScriptFunction for functions declared for the R10
 * templates. PrepareReport empties active tables once the engine has finished, so they must be
 * defined again for another run. The folder paths are process-wide variables set by the
 * constructor.
 */
#include "uReports.h"

#include "uMisc.h"

#include "platform/report/ReportError.h"
#include "platform/sys/ProgramFolder.h"

#include <QDir>

#include <array>

namespace k4::core {

using namespace k4::report;

// These three stay empty until the first TReports is constructed; each further construction sets
// them again.
QString ReportPath;
QString ReportStylePath;
QString ReportImagePath;

namespace {

const QString kBuildR10 =
    QStringLiteral("function BuildR10(boolData:boolean;boolShort:boolean;boolchdVK_1_only:boolean):integer");
const QString kBuildR10_Q4 = QStringLiteral(
    "function BuildR10_Q4(boolData:boolean;boolShort:boolean;boolchdVK_1_only:boolean):integer");
const QString kBioFields = QStringLiteral("function BuildR10_Q4_Custom_BioFields():string");
const QString kWeitgbFields = QStringLiteral("function BuildR10_Q4_Custom_WeitgbFields():string");

// The end of a template's name decides which script functions it gets.
struct FunctionSet {
    // Written in capitals, because RegisterScriptFunctions compares it with the file name in upper
    // case.
    QString ending;
    QStringList declarations;
};

const std::array<FunctionSet, 3>& FunctionSets() {
    // No ending is the tail of another: "R10_Q4.FR3" doesn't end with "R10.FR3". A template
    // therefore matches one set at most; a new entry should keep it so.
    static const std::array<FunctionSet, 3> kSets{{
        {QStringLiteral("R10.FR3"), {kBuildR10}},
        {QStringLiteral("R10_Q4.FR3"), {kBuildR10_Q4, kBioFields, kWeitgbFields}},
        {QStringLiteral("R10_QX4.FR3"), {kBuildR10_Q4, kBioFields, kWeitgbFields}},
    }};
    return kSets;
}

void RunLayout(const ReportLayoutRun& run, const QString& name, Report& report, const QVariantList& params) {
    if (!run)
        throw ReportError(QStringLiteral("%1 ist nicht verfügbar").arg(name));
    // value() gives an invalid variant beyond the end of the list, so a missing parameter counts
    // as false.
    run(report, params.value(0).toBool(), params.value(1).toBool(), params.value(2).toBool());
}

QString ProgramDirectory() {
    // absolutePath drops a trailing slash, so the one added here is needed before relative paths
    // are appended.
    return QDir(k4::sys::programFolder()).absolutePath() + QLatin1Char('/');
}

} // namespace

TReports::TReports() {
    DatabaseName.clear();
    ReportPath = ProgramDirectory() + QStringLiteral("daten/reports/");
    ReportStylePath = ProgramDirectory() + QStringLiteral("daten/reports/styles/");
    ReportImagePath = ProgramDirectory() + QStringLiteral("daten/img/");

    Report = std::make_unique<k4::report::Report>();
    MainDataSet = std::make_unique<MemoryTable>();
    // The callbacks hold this, so the object must stay at its address for as long as the dataset
    // can call them. The Aux dataset below is wired the same way.
    MainUserDataSet = std::make_unique<UserDataset>(
        QStringLiteral("UDS_Main"),
        UserDataset::Requests{[this] { return MainCheckEOF(); }, [this] { MainFirst(); },
                              [this] { MainNext(); }, [this] { MainPrior(); },
                              [this](const QString& name) { return MainGetValue(name); }});
    AuxDataSet = std::make_unique<MemoryTable>();
    AuxUserDataSet = std::make_unique<UserDataset>(
        QStringLiteral("UDS_Aux"),
        UserDataset::Requests{[this] { return AuxCheckEOF(); }, [this] { AuxFirst(); }, [this] { AuxNext(); },
                              [this] { AuxPrior(); },
                              [this](const QString& name) { return AuxGetValue(name); }});
    PdfExport = std::make_unique<k4::report::PdfExport>();
    PdfExport->showDialog = true;
    PdfExport->showProgress = false;
    // The report gets a plain pointer while PdfExport keeps ownership, which is why the destructor
    // withdraws it first.
    Report->setPdfExport(PdfExport.get());

    PreviewOptions& preview = Report->previewOptions();
    preview.buttons = PreviewOptions::bit(PreviewButton::Print) | PreviewOptions::bit(PreviewButton::Zoom) |
                      PreviewOptions::bit(PreviewButton::Find) |
                      PreviewOptions::bit(PreviewButton::ExportQuick);
    preview.allowEdit = false;
}

TReports::~TReports() {
    // The export is detached before it is freed, and the user datasets go before the tables their
    // callbacks read.
    Report->setPdfExport(nullptr);
    PdfExport.reset();
    AuxUserDataSet.reset();
    MainUserDataSet.reset();
    MainDataSet.reset();
    AuxDataSet.reset();
    Report.reset();
}

bool TReports::LoadReport(const QString& FileName) {
    try {
        // Succeeds only if the template loads and both datasets are added. The cause of a failure
        // isn't passed on; callers see just false.
        Report->loadFromFile(ReportPath + FileName);
        Report->addDataset(*MainUserDataSet);
        Report->addDataset(*AuxUserDataSet);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int TReports::PrepareReport(bool ClearLastReport, int RecordID, bool DataFlag, bool HeaderFlag, bool LogoFlag,
                            const QString& LogoFileName, const QString& FooterText,
                            const QString& StyleSheetName) {
    if (Report->fileName().isEmpty())
        return 0; // no template was loaded: nothing to prepare or show
    try {
        // Row counts are taken here, so records have to be appended beforehand. A table that isn't
        // active counts as 0 rows, which makes its end check true at once.
        MainUserDataSet->setRangeEndCount(MainDataSet->isActive() ? MainDataSet->recordCount() : 0);
        AuxUserDataSet->setRangeEndCount(AuxDataSet->isActive() ? AuxDataSet->recordCount() : 0);
        // Changes the current directory of the whole process, and it stays changed after the
        // return.
        QDir::setCurrent(ProgramDirectory());
        Report->loadStyleSheet(ReportStylePath + StyleSheetName);

        ReportVariables& variables = Report->variables();
        // Without this, variables from an earlier preparation would still be there on a second
        // run.
        variables.clear();
        variables.add(QStringLiteral("cDBName"), DatabaseName);
        variables.add(QStringLiteral("intID"), RecordID);
        variables.add(QStringLiteral("boolData"), DataFlag);
        variables.add(QStringLiteral("boolHeader"), HeaderFlag);
        variables.add(QStringLiteral("cFooter"), FooterText);
        variables.add(QStringLiteral("boolLogo"), LogoFlag);
        // With an empty LogoFileName this is just the image folder; the plant type evaluation
        // passes it that way together with boolLogo false.
        variables.add(QStringLiteral("cLogoName"), ReportImagePath + LogoFileName);

        // Has to precede prepare, during which the template's script may call these functions.
        RegisterScriptFunctions();
        // A connection set by the caller wins; otherwise the report reads through the shared one.
        Report->setConnection(Connection ? Connection : &dbMain());
        const bool prepared = Report->prepare(ClearLastReport);

        // Reached whether prepare returned true or false, but not after an exception. Removing the
        // fields lets the next run define its own set without leftovers; ShowReport needs only the
        // finished pages.
        for (MemoryTable* table : {MainDataSet.get(), AuxDataSet.get()}) {
            if (table->isActive()) {
                table->close();
                table->clearFields();
            }
        }
        return prepared ? 1 : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

void TReports::RegisterScriptFunctions() {
    // Upper case makes the match independent of how the file name is written: "r10_q4.fr3" finds
    // its set too.
    const QString fileName = Report->fileName().toUpper();
    for (const FunctionSet& set : FunctionSets()) {
        if (!fileName.endsWith(set.ending))
            continue;
        for (const QString& declaration : set.declarations)
            Report->addFunction(declaration, QString(), QString());
        // One handler serves all declared functions, so a new declaration also needs a branch in
        // CallScriptFunction.
        Report->setUserFunction([this](const QString& name, const QVariantList& params) {
            return CallScriptFunction(name, params);
        });
    }
}

void TReports::ShowReport() {
    // Pages exist only after preparing, so calling this too early shows nothing.
    if (!Report->pages().empty())
        Report->showPreview();
}

QVariant TReports::CallScriptFunction(const QString& MethodName, const QVariantList& Params) {
    // Names are compared exactly and in capitals, unlike the mixed case of the declarations. The
    // layout functions return 1 because they are declared as integer.
    if (MethodName == u"BUILDR10") {
        RunLayout(Layouts.buildR10, QStringLiteral("BuildR10"), *Report, Params);
        return 1;
    }
    if (MethodName == u"BUILDR10_Q4") {
        RunLayout(Layouts.buildR10_Q4, QStringLiteral("BuildR10_Q4"), *Report, Params);
        return 1;
    }
    if (MethodName == u"BUILDR10_Q4_CUSTOM_BIOFIELDS")
        return BuildR10_Q4_Custom_BioFields();
    if (MethodName == u"BUILDR10_Q4_CUSTOM_WEITGBFIELDS")
        return BuildR10_Q4_Custom_WeitgbFields();
    // An unknown name gives an invalid variant, not an error.
    return {};
}

QString TReports::EmptyColumnList(const QString& QueryName, const QString& Table,
                                  const QStringList& Excluded) {
    SqlDataset* query = Report->findQuery(QueryName);
    if (!query)
        throw ReportError(QStringLiteral("Abfrage %1 fehlt in der Vorlage").arg(QueryName));
    // The condition is false for every row, so the query returns no data but still describes the
    // table's columns. It replaces the SQL that the template's query held before.
    query->setSql(QStringLiteral("SELECT * FROM %1 WHERE 1=2").arg(k4::db::quoteIdentifier(Table)));
    query->open();
    QString result;
    for (const auto& column : query->columns()) {
        // For columns BioNummer, A and B with BioNummer excluded, the result is: NULL AS "A", NULL
        // AS "B", with a comma and blank at the end. The SQL that takes it in must therefore
        // continue with another column.
        if (!Excluded.contains(column.name, Qt::CaseSensitive))
            result += QStringLiteral("NULL AS %1, ").arg(k4::db::quoteIdentifier(column.name));
    }
    query->close();
    return result;
}

QString TReports::BuildR10_Q4_Custom_BioFields() {
    return EmptyColumnList(QStringLiteral("FIBQueryWrtBio1"), QStringLiteral("tblwrt_bio"),
                           {QStringLiteral("BioNummer"), QStringLiteral("Vorhanden")});
}

QString TReports::BuildR10_Q4_Custom_WeitgbFields() {
    return EmptyColumnList(QStringLiteral("FIBQueryWrtWeitgb_1"), QStringLiteral("tblwrt_weitgb"),
                           {QStringLiteral("Vorhanden")});
}

bool TReports::MainCheckEOF() {
    // The position comes from the user dataset, while MainFirst, MainNext and MainPrior move the
    // table; the two must move in step. With 3 records, position 3 is past the end.
    return MainUserDataSet->recNo() >= MainUserDataSet->rangeEndCount();
}

void TReports::MainFirst() {
    MainDataSet->first();
}

void TReports::MainNext() {
    MainDataSet->next();
}

void TReports::MainPrior() {
    MainDataSet->prior();
}

QVariant TReports::MainGetValue(const QString& VarName) {
    // The lookup goes by field name, so names given to addField must match those used in the
    // template.
    return MainDataSet->value(VarName);
}

bool TReports::AuxCheckEOF() {
    return AuxUserDataSet->recNo() >= AuxUserDataSet->rangeEndCount();
}

void TReports::AuxFirst() {
    AuxDataSet->first();
}

void TReports::AuxNext() {
    AuxDataSet->next();
}

void TReports::AuxPrior() {
    AuxDataSet->prior();
}

QVariant TReports::AuxGetValue(const QString& VarName) {
    return AuxDataSet->value(VarName);
}

std::optional<bool> ReportLogoRule() {
    const QString logo = k4::sys::programPath(QStringLiteral("daten/img/logo.jpeg"));
    try {
        // Exactly 700 bytes gives false, 701 gives true. An empty file that can be opened also
        // gives false, without a message.
        return FileSizeOf(logo) > 700;
    } catch (const std::runtime_error&) {
        k4::sys::MessageBoxRequest request;
        request.title = QStringLiteral("Klarion 4.0");
        request.text = QStringLiteral("Die Logo-Datei \"") + logo +
                       QStringLiteral("\" kann nicht geöffnet werden. Der Bericht wird nicht erstellt.");
        request.icon = k4::sys::MessageIcon::Critical;
        k4::sys::services().messageBox(request);
        // Tells the caller to create no report at all, which differs from false; the user has
        // already seen the message by then.
        return std::nullopt;
    }
}

} // namespace k4::core
