#pragma once

#include "Expression.h"
#include "PageBreaker.h"
#include "PreparedPage.h"
#include "ReportDefinition.h"
#include "ReportVariables.h"
#include "StyleSheet.h"

#include <QStringList>

#include <functional>
#include <optional>

namespace k4::report {

class ReportDataset;

// Prepares a template into pages: bands in template order (page header and
// footer on every page, report title, master data once per row of its
// dataset, each followed by its chain of child bands, summary), items with
// their texts expanded, styles applied and host before-print hooks called.
// A cross-tab prints its rows below the band it stands on, at the item's
// left edge. A band kept with the next waits until the next strip is ready,
// and both are placed as one group. Faults are collected, never thrown: preparation goes on.
class ReportRenderer : private ExpressionContext {
public:
    struct Host {
        std::function<ReportDataset*(const QString& name)> dataset; // nullptr: unknown
        std::function<bool(const QString& name)> isFunction;        // declared host function?
        std::function<QVariant(const QString& upperName, const QVariantList&)> callFunction;
        std::function<void(ReportObject&)> beforePrint; // may be empty
    };

    ReportRenderer(ReportDefinition& definition, const StyleSheet& styles, const ReportVariables& variables,
                   Host host);

    std::vector<PreparedPage> render();
    const QStringList& errors() const { return m_errors; }

private:
    QVariant variable(const QString& name) override;
    QVariant field(const QString& dataset, const QString& field) override;
    QVariant call(const QString& function, const QVariantList& arguments) override;

    ReportDataset& openDataset(const QString& name);
    void renderPage(ReportPage& page);
    void printBandChain(Band& band, int depth = 0);
    void printBand(Band& band);
    // Runs the band's script; false when it failed or hid the band.
    bool runBeforePrint(Band& band);
    bool bandPrints(Band& band);
    std::vector<ReportObject> prepareItems(Band& band, double& height, std::vector<ReportObject>& crossTabs);
    std::optional<ReportObject> prepareItem(ReportObject& item);
    void printCrossTab(const ReportObject& crossTab);
    // Places the strip, or holds it back while it is to be kept with the next.
    void placeStrip(std::vector<ReportObject> items, double height, bool keepWithNext = false);
    void placeHeldStrips();
    void appendToPage(std::vector<ReportObject> items, double top);
    void startPage();
    void printPageBand(Band* band, double top);
    void finishPages();
    template <typename Action> bool guarded(const QString& where, Action action);

    ReportDefinition& m_definition;
    const StyleSheet& m_styles;
    const ReportVariables& m_variables;
    Host m_host;
    QStringList m_errors;
    std::vector<PreparedPage> m_pages;

    // State of the page being rendered.
    ReportPage* m_page = nullptr;
    std::optional<PageBreaker> m_breaker;
    Band* m_pageHeader = nullptr;
    Band* m_pageFooter = nullptr;
    int m_firstPageOfTemplatePage = 0;
    int m_line = 0;
    struct Strip {
        std::vector<ReportObject> items;
        double height = 0.0;
    };
    std::vector<Strip> m_heldStrips; // kept with the next strip, not yet placed
};

// The text that stands for the page count until all pages are known.
inline constexpr QStringView kTotalPagesMark = u"\x1fTOTALPAGES\x1f";

} // namespace k4::report
