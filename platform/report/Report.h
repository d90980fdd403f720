#pragma once

#include "PdfExport.h"
#include "PreparedPage.h"
#include "PreviewWindow.h"
#include "ReportDefinition.h"
#include "ReportVariables.h"
#include "SqlDataset.h"
#include "StyleSheet.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace k4::db {
class Connection;
}

namespace k4::report {

class ReportDataset;

// One report: a template loaded from disk, its style sheet, variables and
// datasets, the host's functions and hooks, and the pages it prepares.
class Report {
public:
    using UserFunction = std::function<QVariant(const QString& upperName, const QVariantList& arguments)>;
    using BeforePrint = std::function<void(ReportObject& item)>;

    Report();
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // Replaces the template; throws ReportError when it cannot be read.
    void loadFromFile(const QString& fileName);
    const QString& fileName() const { return m_definition.fileName; }
    ReportDefinition& definition() { return m_definition; }

    // Throws ReportError when the style sheet cannot be read.
    void loadStyleSheet(const QString& fileName);
    StyleSheet& styles() { return m_styles; }
    ReportVariables& variables() { return m_variables; }

    // Datasets of the host (not owned), found by their names like the template's queries.
    void addDataset(ReportDataset& dataset);
    ReportDataset* findDataset(const QString& name);
    SqlDataset* findQuery(const QString& name);
    // The connection the template's queries run on (not owned).
    void setConnection(db::Connection* connection);

    // Items and bands of the template, for host code during preparation.
    ReportObject* findObject(const QString& name) { return m_definition.findObject(name); }
    Band* findBand(const QString& name) { return m_definition.findBand(name); }
    ReportObject& createObject(Band& band, ReportObject object) {
        return m_definition.addObject(band, std::move(object));
    }

    // Host functions: a declaration "function Name(args):type" makes Name
    // callable from the template; every call goes to the user function.
    void addFunction(const QString& declaration, const QString& category = {},
                     const QString& description = {});
    const QStringList& functionNames() const { return m_functions; }
    void setUserFunction(UserFunction function) { m_userFunction = std::move(function); }
    bool hasUserFunction() const { return static_cast<bool>(m_userFunction); }
    // Called with each item before it prints.
    void setBeforePrint(BeforePrint hook) { m_beforePrint = std::move(hook); }

    // Prepares the pages; false when a fault occurred. Faults are shown in
    // the engine's error box unless the report is silent.
    bool prepare(bool clearLastReport = true);
    const std::vector<PreparedPage>& pages() const { return m_pages; }
    const QStringList& errors() const { return m_errors; }
    bool silent = false;

    PreviewOptions& previewOptions() { return m_previewOptions; }
    void setPdfExport(PdfExport* exporter) { m_pdfExport = exporter; }
    // Shows the prepared pages in the modal preview.
    void showPreview(QWidget* parent = nullptr);
    bool exportPdf(const QString& fileName) const;

private:
    ReportDefinition m_definition;
    StyleSheet m_styles;
    ReportVariables m_variables;
    std::vector<ReportDataset*> m_hostDatasets;
    std::vector<std::unique_ptr<SqlDataset>> m_queries;
    db::Connection* m_connection = nullptr;
    QStringList m_functions;
    UserFunction m_userFunction;
    BeforePrint m_beforePrint;
    std::vector<PreparedPage> m_pages;
    QStringList m_errors;
    PreviewOptions m_previewOptions;
    PdfExport* m_pdfExport = nullptr;
};

} // namespace k4::report
