/*
 * Holds a report together from loading to output. Loading a template creates one SqlDataset per
 * query; prepare closes these, lets a ReportRenderer run over the template and collects its pages
 * and errors, and preview and PDF export then work from the collected pages. The renderer reaches
 * back through callbacks for datasets and host functions. Template, styles and variables must be
 * set up before prepare, since the renderer reads them while it runs.
 */
#include "Report.h"

#include "ReportDataset.h"
#include "ReportError.h"
#include "ReportRenderer.h"
#include "TemplateReader.h"

#include "platform/db/DbError.h"
#include "platform/db/DbLog.h"
#include "platform/db/Transaction.h"
#include "platform/sys/SystemServices.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace k4::report {

namespace {

// The template's queries read in one read-only transaction while the report
// is prepared, instead of one each. When it cannot start, each query starts
// its own as before, so a failure is told by the query that meets it.
class SharedReading {
public:
    // Keeps a reference to the query list, so the list must neither go away nor be replaced while
    // this object lives.
    SharedReading(db::Connection* connection, const std::vector<std::unique_ptr<SqlDataset>>& queries)
        : m_queries(queries) {
        if (!connection || queries.empty())
            return;
        try {
            m_transaction.emplace(*connection, db::TransactionOptions::forReading());
        } catch (const std::exception&) {
            return;
        }
        // The queries get the address of the transaction inside this object, which is also why it
        // cannot be copied.
        for (const auto& query : m_queries)
            query->setTransaction(&*m_transaction);
    }
    ~SharedReading() {
        if (!m_transaction)
            return;
        // The queries let go of the transaction before it is committed and destroyed, so none
        // keeps a pointer to it for a later run.
        for (const auto& query : m_queries)
            query->setTransaction(nullptr);
        try {
            m_transaction->commit();
        } catch (const db::DbError& error) {
            db::logDbError(error); // read only: nothing was to be kept
        }
    }
    SharedReading(const SharedReading&) = delete;
    SharedReading& operator=(const SharedReading&) = delete;

private:
    const std::vector<std::unique_ptr<SqlDataset>>& m_queries;
    std::optional<db::Transaction> m_transaction;
};

} // namespace

Report::Report() = default;
Report::~Report() = default;

void Report::loadFromFile(const QString& fileName) {
    // Everything is built in locals first: when reading throws, the old template, its queries and
    // the prepared pages stay as they were. After success, pointers obtained earlier from
    // findQuery, findObject or findBand are no longer valid.
    ReportDefinition definition = readTemplate(fileName);
    std::vector<std::unique_ptr<SqlDataset>> queries;
    for (const auto& query : definition.queries) {
        queries.push_back(std::make_unique<SqlDataset>(query));
        // Queries take the connection known now; setConnection passes a later one on, so the two
        // calls may come in either order.
        queries.back()->setConnection(m_connection);
    }
    m_definition = std::move(definition);
    m_queries = std::move(queries);
    m_pages.clear();
}

void Report::loadStyleSheet(const QString& fileName) {
    m_styles = readStyleSheet(fileName);
}

void Report::addDataset(ReportDataset& dataset) {
    // Adding the same object twice keeps one entry. Only the pointer is stored, so the dataset
    // must outlive its use by the report.
    if (std::find(m_hostDatasets.begin(), m_hostDatasets.end(), &dataset) == m_hostDatasets.end())
        m_hostDatasets.push_back(&dataset);
}

// Host datasets are searched first, so one with the name of a template query hides that query,
// whatever the case of the letters.
ReportDataset* Report::findDataset(const QString& name) {
    for (ReportDataset* dataset : m_hostDatasets) {
        if (dataset->name().compare(name, Qt::CaseInsensitive) == 0)
            return dataset;
    }
    return findQuery(name);
}

SqlDataset* Report::findQuery(const QString& name) {
    for (const auto& query : m_queries) {
        if (query->name().compare(name, Qt::CaseInsensitive) == 0)
            return query.get();
    }
    return nullptr;
}

void Report::setConnection(db::Connection* connection) {
    m_connection = connection;
    for (const auto& query : m_queries)
        query->setConnection(connection);
}

// Only the name is taken from the declaration: "function Total(A: Integer): Double" registers
// Total. Arguments and result type are not checked, and category and description are ignored.
void Report::addFunction(const QString& declaration, const QString& /*category*/,
                         const QString& /*description*/) {
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*function\s+([A-Za-z_][A-Za-z0-9_]*))"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto match = pattern.match(declaration);
    if (!match.hasMatch())
        throw ReportError(QStringLiteral("Ungültige Funktionsdeklaration: %1").arg(declaration));
    m_functions.append(match.captured(1));
}

bool Report::prepare(bool clearLastReport) {
    if (clearLastReport)
        m_pages.clear();
    // The renderer opens a query only when it is closed, so closing here makes this run evaluate
    // the parameters anew and read fresh rows.
    for (const auto& query : m_queries)
        query->close();

    ReportRenderer::Host host;
    host.dataset = [this](const QString& name) { return findDataset(name); };
    host.isFunction = [this](const QString& name) {
        // Without a user function no declared name counts as callable, so callFunction is not
        // reached with an empty std::function.
        return m_userFunction && m_functions.contains(name, Qt::CaseInsensitive);
    };
    host.callFunction = [this](const QString& name, const QVariantList& arguments) {
        return m_userFunction(name, arguments);
    };
    host.beforePrint = m_beforePrint;
    // The renderer works on the template itself, so changes that hooks make to items and bands
    // remain for the next prepare.
    ReportRenderer renderer(m_definition, m_styles, m_variables, std::move(host));
    std::vector<PreparedPage> pages;
    {
        // The block ends the shared transaction as soon as rendering is done, before the modal
        // error box below can keep it open while waiting for the user.
        const SharedReading reading(m_connection, m_queries);
        pages = renderer.render();
    }
    m_errors = renderer.errors();
    // With clearLastReport false the new pages follow the old ones. The renderer counts only its
    // own pages, so Page and TotalPages start afresh for the appended part.
    for (auto& page : pages)
        m_pages.push_back(std::move(page));

    if (!m_errors.isEmpty() && !silent) {
        sys::MessageBoxRequest box;
        box.title = QStringLiteral("Fehler");
        box.text = m_errors.join(u'\n');
        box.icon = sys::MessageIcon::Critical;
        sys::services().messageBox(box);
    }
    // False does not mean that there are no pages: those prepared despite the faults are kept and
    // can be shown.
    return m_errors.isEmpty();
}

void Report::showPreview(QWidget* parent) {
    PreviewWindow window(m_pages, m_previewOptions, m_pdfExport, parent);
    window.exec();
}

bool Report::exportPdf(const QString& fileName) const {
    // Passes on the name without folder and last extension: "out/list.v2.pdf" gives "list.v2".
    return writePdf(m_pages, fileName, QFileInfo(fileName).completeBaseName());
}

} // namespace k4::report
