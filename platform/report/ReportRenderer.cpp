/*
 * Runs a template and turns its bands into pages of positioned items. For each template page it
 * picks header and footer, then prints the other bands, master data once per row; a band's items
 * are prepared as copies, gathered into a strip and placed by the page breaker, which may start a
 * new page. Expressions in the template call back into this object for variables, fields and
 * functions. Faults are collected as messages, and rendering goes on with what is left. The total
 * page count is known only at the end, so a mark stands in the texts until finishPages replaces
 * it.
 */
#include "ReportRenderer.h"

#include "ReportDataset.h"
#include "ReportError.h"
#include "SqlDataset.h"
#include "TextBlock.h"

#include "platform/sys/SystemServices.h"

#include <algorithm>
#include <utility>

namespace k4::report {

ReportRenderer::ReportRenderer(ReportDefinition& definition, const StyleSheet& styles,
                               const ReportVariables& variables, Host host)
    : m_definition(definition)
    , m_styles(styles)
    , m_variables(variables)
    , m_host(std::move(host)) {
}

// Runs one step and turns an exception into an entry of m_errors, headed by the item or band name.
// On false, variables the action should have set keep their earlier value, so callers choose that
// value as the result for a fault.
template <typename Action> bool ReportRenderer::guarded(const QString& where, Action action) {
    try {
        action();
        // ReportError is caught before std::exception, its base, so that its message is taken as
        // the original QString.
        return true;
    } catch (const ReportError& error) {
        m_errors.append(where + QStringLiteral(": ") + error.message());
    } catch (const std::exception& error) {
        m_errors.append(where + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    } catch (...) {
        m_errors.append(where + QStringLiteral(": unbekannter Fehler"));
    }
    return false;
}

std::vector<PreparedPage> ReportRenderer::render() {
    m_pages.clear();
    // Guarded one by one: a failing script does not keep the next from running.
    for (const QString& script : m_definition.startScript)
        guarded(QStringLiteral("Skript"), [&] { runScript(script, *this); });
    for (auto& page : m_definition.pages)
        renderPage(page);
    finishPages();
    return std::move(m_pages);
}

// The built-in names come first, so a report variable called Page or Date is not reached.
QVariant ReportRenderer::variable(const QString& name) {
    // Counts the pages started so far. The current page is already in the list, so the first one
    // gives 1.
    if (name.compare(u"Page", Qt::CaseInsensitive) == 0)
        return static_cast<int>(m_pages.size());
    // Gives the mark, not a number: it can be printed, but an expression cannot calculate with it.
    if (name.compare(u"TotalPages", Qt::CaseInsensitive) == 0)
        return kTotalPagesMark.toString();
    if (name.compare(u"Line", Qt::CaseInsensitive) == 0)
        return m_line;
    if (name.compare(u"Date", Qt::CaseInsensitive) == 0)
        return sys::services().today();
    if (name.compare(u"Time", Qt::CaseInsensitive) == 0)
        return sys::services().now().time().toString(QStringLiteral("hh:mm"));
    if (const QVariant* value = m_variables.find(name))
        return *value;
    throw ReportError(QStringLiteral("Unbekannte Variable: %1").arg(name));
}

ReportDataset& ReportRenderer::openDataset(const QString& name) {
    ReportDataset* dataset = m_host.dataset(name);
    if (!dataset)
        throw ReportError(QStringLiteral("Unbekannte Datenquelle: %1").arg(name));
    // A query opens at its first use, by a band or by a field in an expression, and stays open
    // with its cursor where it is. Datasets of the host are used as they are.
    if (auto* query = dynamic_cast<SqlDataset*>(dataset); query && !query->isOpen()) {
        db::Params params;
        // Parameters may read variables or fields of another query, which then opens first through
        // this same function. A parameter must not read its own query, which is not open yet.
        for (const auto& parameter : query->parameters())
            params.set(parameter.name, evaluate(parameter.expression, *this));
        query->open(params);
    }
    return *dataset;
}

QVariant ReportRenderer::field(const QString& dataset, const QString& field) {
    return openDataset(dataset).value(field);
}

QVariant ReportRenderer::call(const QString& function, const QVariantList& arguments) {
    if (!m_host.isFunction || !m_host.isFunction(function))
        throw ReportError(QStringLiteral("Unbekannte Funktion: %1").arg(function));
    // The host receives the name in upper case however the template writes it.
    return m_host.callFunction(function.toUpper(), arguments);
}

void ReportRenderer::renderPage(ReportPage& page) {
    m_page = &page;
    m_pageHeader = nullptr;
    m_pageFooter = nullptr;
    // The first header and the first footer that print are chosen once here and serve the pages
    // made from this template page; visibleIf is not asked again on later ones.
    for (auto& band : page.bands) {
        if (band.kind == BandKind::PageHeader && !m_pageHeader && bandPrints(band))
            m_pageHeader = &band;
        if (band.kind == BandKind::PageFooter && !m_pageFooter && bandPrints(band))
            m_pageFooter = &band;
    }
    PageBreaker::Layout layout;
    layout.pageHeight = page.printableUnits().height();
    layout.headerHeight = m_pageHeader ? m_pageHeader->height : 0.0;
    layout.footerHeight = m_pageFooter ? m_pageFooter->height : 0.0;
    layout.headerOnFirstPage = !m_pageHeader || m_pageHeader->printOnFirstPage;
    // The breaker must exist before startPage, which asks it where the header goes.
    m_breaker.emplace(layout);
    // Lets startPage number pages within the template page: after three finished pages this is 3,
    // so the next page counts as 0 and the one after it as 1.
    m_firstPageOfTemplatePage = static_cast<int>(m_pages.size());
    startPage();

    for (auto& band : page.bands) {
        // Page bands are printed by startPage and at the end of this function, child bands through
        // the band that names them.
        if (band.kind == BandKind::PageHeader || band.kind == BandKind::PageFooter ||
            band.kind == BandKind::Child)
            continue;
        if (band.kind != BandKind::MasterData || band.dataset.isEmpty()) {
            printBandChain(band);
            continue;
        }
        // Asked before the dataset is opened, so a hidden band does not run its query.
        // printBandChain asks again for each row.
        if (!bandPrints(band))
            continue;
        ReportDataset* dataset = nullptr;
        if (!guarded(band.name, [&] { dataset = &openDataset(band.dataset); }))
            continue;
        m_line = 1;
        bool ok = guarded(band.name, [&] { dataset->first(); });
        // Ends at the last row or at the first fault of the dataset; going on after a failed
        // next() could print the same row forever. Faults in the band's own items are caught
        // further down and do not stop the rows.
        while (ok) {
            bool atEnd = true;
            ok = guarded(band.name, [&] { atEnd = dataset->eof(); });
            if (!ok || atEnd)
                break;
            printBandChain(band);
            ok = guarded(band.name, [&] { dataset->next(); });
            ++m_line;
        }
    }
    // A last band with keepWithNext is still waiting here. It must be placed before the footer, as
    // placing can start another page, which prints the footer of the page it leaves.
    placeHeldStrips();
    printPageBand(m_pageFooter, m_breaker->footerTop());
}

void ReportRenderer::printBandChain(Band& band, int depth) {
    // Stops bands that name each other as child, which would otherwise recurse without end.
    if (depth > 32) {
        m_errors.append(band.name + QStringLiteral(": Kette der Unterbänder zu lang"));
        return;
    }
    if (!bandPrints(band))
        return;
    // When its script stops the band, printBand places nothing, yet the child still follows. Only
    // bandPrints above ends the chain.
    printBand(band);
    if (band.child.isEmpty())
        return;
    // Searches the whole template, so the child may stand on another template page.
    if (Band* child = m_definition.findBand(band.child))
        printBandChain(*child, depth + 1);
    else
        m_errors.append(band.name + QStringLiteral(": Unterband fehlt: ") + band.child);
}

bool ReportRenderer::bandPrints(Band& band) {
    if (!band.visible)
        return false;
    // Stays true when visibleIf fails: the band prints and the fault is recorded.
    bool prints = true;
    if (!band.visibleIf.isEmpty())
        guarded(band.name, [&] { prints = isTrue(evaluate(band.visibleIf, *this)); });
    return prints;
}

bool ReportRenderer::runBeforePrint(Band& band) {
    if (!band.beforePrint.isEmpty() && !guarded(band.name, [&] { runScript(band.beforePrint, *this); }))
        return false;
    // Read after the script, which may have hidden the band. A script that fails keeps the band
    // from printing.
    return band.visible;
}

void ReportRenderer::printBand(Band& band) {
    if (!runBeforePrint(band))
        return;
    double height = band.height;
    std::vector<ReportObject> crossTabs;
    std::vector<ReportObject> items = prepareItems(band, height, crossTabs);
    // The items go out before the cross-tabs, whose rows follow below as strips of their own and
    // can therefore break across pages.
    placeStrip(std::move(items), height, band.keepWithNext);
    for (const auto& crossTab : crossTabs)
        printCrossTab(crossTab);
}

std::vector<ReportObject> ReportRenderer::prepareItems(Band& band, double& height,
                                                       std::vector<ReportObject>& crossTabs) {
    std::vector<ReportObject> items;
    // By index: host code called from a text may add items to this band.
    for (std::size_t i = 0; i < band.objects.size(); ++i) {
        // Stays valid when host code adds items, because the band keeps them in a deque. Such new
        // items are reached later in this same loop.
        ReportObject& object = band.objects[i];
        std::optional<ReportObject> item;
        // An item that fails or does not print is left out; the others of the band still print.
        if (!guarded(object.name, [&] { item = prepareItem(object); }) || !item)
            continue;
        if (item->kind == ItemKind::CrossTab) {
            crossTabs.push_back(std::move(*item));
            continue;
        }
        // The strip grows with its items but does not shrink: in a band of height 20, an item at
        // 15 stretched to 30 makes it 45 high.
        height = std::max(height, item->geometry.bottom());
        items.push_back(std::move(*item));
    }
    return items;
}

std::optional<ReportObject> ReportRenderer::prepareItem(ReportObject& object) {
    // The hook gets the template's item and comes before the visibility checks, so it can show or
    // hide it. What it changes holds for later rows too.
    if (m_host.beforePrint)
        m_host.beforePrint(object);
    if (!object.visible)
        return std::nullopt;
    if (!object.visibleIf.isEmpty() && !isTrue(evaluate(object.visibleIf, *this)))
        return std::nullopt;
    // From here on a copy is changed. Expanding the text in the template itself would lose the
    // expression for the next row.
    ReportObject item = object;
    // Applied before measuring, since the style can change the font. An unknown style name is
    // passed over.
    if (!item.style.isEmpty()) {
        if (const Style* style = m_styles.find(item.style))
            style->applyTo(item);
    }
    if (item.kind == ItemKind::Text) {
        if (item.expressions)
            item.text = expandText(item.text, *this);
        if (item.autoWidth || item.stretch) {
            const QSizeF size = TextBlock(item).textSize();
            // Text 40 units wide with a gapX of 2 gives 44. Stretching below only enlarges: at
            // gapY 1, text 40 high makes an item of 18 into 42, while shorter text leaves it at
            // 18.
            if (item.autoWidth)
                item.geometry.setWidth(size.width() + 2 * item.gapX);
            if (item.stretch)
                item.geometry.setHeight(std::max(item.geometry.height(), size.height() + 2 * item.gapY));
        }
    } else if (item.kind == ItemKind::Picture) {
        if (!item.source.isEmpty()) {
            const ReportObject* source = m_definition.findObject(item.source);
            if (!source)
                throw ReportError(QStringLiteral("Bildquelle fehlt: %1").arg(item.source));
            // Takes the image from the template's item, so one embedded there or set by host code;
            // a file named by that item is loaded only into its printed copy.
            item.image = source->image;
        } else if (!item.fileName.isEmpty()) {
            const QString file = expandText(item.fileName, *this);
            // An empty result keeps the image the item already has.
            if (!file.isEmpty())
                item.image.load(file);
        }
    }
    return item;
}

void ReportRenderer::printCrossTab(const ReportObject& crossTab) {
    const auto rows = crossTab.crossTab.rowKeys();
    const auto columns = crossTab.crossTab.columnKeys();
    ReportObject cell;
    cell.kind = ItemKind::Text;
    cell.font = crossTab.font;
    cell.textColor = crossTab.textColor;
    cell.frame = crossTab.frame;
    cell.wordWrap = false;
    cell.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    cell.autoWidth = true;

    // Widths are measured over all rows before the first is placed, so columns line up across page
    // breaks. Texts 50 and 61 wide with a gapX of 2 give a column of 65; the minimum is 20.
    std::vector<double> widths;
    for (int column : columns) {
        double width = 20.0;
        for (int row : rows) {
            cell.text = displayText(crossTab.crossTab.value(row, column));
            width = std::max(width, TextBlock(cell).textSize().width() + 2 * cell.gapX);
        }
        widths.push_back(width);
    }
    for (int row : rows) {
        // One strip per row, beginning at the cross-tab's left edge; its top within the band is
        // not used. Cells do not pass through prepareItem, so brackets in their values are not
        // evaluated.
        std::vector<ReportObject> strip;
        double left = crossTab.geometry.left();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            cell.name = QStringLiteral("%1_%2_%3").arg(crossTab.name).arg(row).arg(columns[c]);
            cell.text = displayText(crossTab.crossTab.value(row, columns[c]));
            cell.geometry = QRectF(left, 0.0, widths[c], crossTab.cellHeight);
            // Keys are sorted, so the row with the lowest key is the shaded one.
            cell.fill = row == rows.front() ? QColor(0xe8, 0xe8, 0xe8) : crossTab.fill;
            strip.push_back(cell);
            left += widths[c];
        }
        placeStrip(std::move(strip), crossTab.cellHeight);
    }
}

// Strips with keepWithNext pile up until one without it arrives; then the whole group goes to the
// breaker together.
void ReportRenderer::placeStrip(std::vector<ReportObject> items, double height, bool keepWithNext) {
    m_heldStrips.push_back({std::move(items), height});
    if (!keepWithNext)
        placeHeldStrips();
}

void ReportRenderer::placeHeldStrips() {
    // Takes the strips and empties the list in one step, so they cannot be placed a second time.
    std::vector<Strip> strips = std::exchange(m_heldStrips, {});
    std::vector<double> heights;
    for (const Strip& strip : strips)
        heights.push_back(strip.height);
    const auto placements = m_breaker->placeTogether(heights);
    for (std::size_t i = 0; i < strips.size(); ++i) {
        // The page must be started first, as appendToPage writes to the last page in the list.
        if (placements[i].newPage)
            startPage();
        appendToPage(std::move(strips[i].items), placements[i].top);
    }
}

void ReportRenderer::appendToPage(std::vector<ReportObject> items, double top) {
    // Moves items from band to paper coordinates: with 10 mm margins and top 50, an item at y 5
    // lands at about 92.8.
    const QPointF origin = m_page->printableUnits().topLeft() + QPointF(0.0, top);
    auto& page = m_pages.back();
    for (auto& item : items) {
        item.geometry.translate(origin);
        page.items.push_back(std::move(item));
    }
}

void ReportRenderer::startPage() {
    const int pageInTemplate = static_cast<int>(m_pages.size()) - m_firstPageOfTemplatePage;
    // The page being left gets its footer before the new one is added: only then is it still the
    // last page, and Page still gives its number. The first page of a template page has none to
    // close.
    if (pageInTemplate > 0)
        printPageBand(m_pageFooter, m_breaker->footerTop());
    m_pages.push_back(PreparedPage{m_page->sizeUnits(), {}});
    if (m_breaker->headerOnPage(pageInTemplate))
        printPageBand(m_pageHeader, m_breaker->headerTop());
}

// Runs the band's script and expressions again on each page, so a header can show the current page
// number. Does nothing when the template page has no such band.
void ReportRenderer::printPageBand(Band* band, double top) {
    if (!band || !runBeforePrint(*band))
        return;
    double height = band->height;
    std::vector<ReportObject> crossTabs;
    appendToPage(prepareItems(*band, height, crossTabs), top);
}

// Runs after the last template page, when the count is final. Only the text changes; sizes stay as
// measured with the mark in it.
void ReportRenderer::finishPages() {
    const QString total = QString::number(m_pages.size());
    for (auto& page : m_pages) {
        for (auto& item : page.items)
            item.text.replace(kTotalPagesMark.toString(), total);
    }
}

} // namespace k4::report
