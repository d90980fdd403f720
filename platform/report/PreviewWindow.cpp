/*
 * Shows prepared pages in a scrolling window and offers printing, zoom, search and PDF export on
 * them. PreviewWindow owns the controls and decides the zoom factor; PageView turns that factor
 * into page positions and paints them. The scroll bar and the zoom both lead to showPageNumber,
 * which reads the current page back from those positions. Both classes keep a reference to the
 * caller's pages, which must outlive the window and stay unchanged while it is open. The window's
 * last size is kept in a variable shared by the previews of the session.
 */
#include "PreviewWindow.h"

#include "PagePainter.h"
#include "PdfExport.h"

#include "platform/sys/SystemServices.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace k4::report {

namespace {

constexpr int kPageGap = 16;
constexpr int kPageWidthChoice = 5; // "Seitenbreite" in kZoomChoices

// The size the user left the last preview at, and whether it was maximised:
// the next preview of the session opens so.
struct PreviewPlace {
    QSize size;
    bool maximized = false;
};
// Empty until a first preview has been closed; until then the size is computed and the options
// decide on maximising.
std::optional<PreviewPlace> g_lastPlace;

struct ZoomChoice {
    const char* caption;
    double factor; // 0: page width
};

// The factors become the combo box's item data. The page width entry must stay at index
// kPageWidthChoice, because resizing and first showing refer to it by position.
constexpr ZoomChoice kZoomChoices[] = {
    {"50 %", 0.5}, {"75 %", 0.75}, {"100 %", 1.0}, {"150 %", 1.5}, {"200 %", 2.0}, {"Seitenbreite", 0.0},
};

QToolButton* addButton(QHBoxLayout* bar, const QString& caption, const QString& hint, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(button);
    return button;
}

} // namespace

PageView::PageView(const std::vector<PreparedPage>& pages, QWidget* parent)
    : QWidget(parent)
    , m_pages(pages) {
    updateSize();
}

void PageView::setZoom(double zoom) {
    m_zoom = zoom;
    updateSize();
    update();
}

// The rectangle is kept in report units and converted when painting, so the mark stays on its item
// when the zoom changes.
void PageView::setHighlight(int page, QRectF rect) {
    m_highlightPage = page;
    m_highlight = rect;
    update();
}

// Adds up the pages above: at zoom 1.0 with pages 1000 high, the second page starts at 16 + 1000 +
// 16 = 1032. The page must exist.
QRect PageView::pageRect(int page) const {
    int top = kPageGap;
    for (int i = 0; i < page; ++i)
        top += qRound(m_pages[i].size.height() * m_zoom) + kPageGap;
    const QSizeF size = m_pages[page].size * m_zoom;
    return QRect(kPageGap, top, qRound(size.width()), qRound(size.height()));
}

QRect PageView::unitsToWidget(int page, const QRectF& rect) const {
    const QRect sheet = pageRect(page);
    // Rounds outwards to whole pixels, so the result covers the item completely.
    return QRectF(sheet.topLeft() + rect.topLeft() * m_zoom, rect.size() * m_zoom).toAlignedRect();
}

// Rounds page by page just as pageRect does, so the last page ends exactly one gap above the
// bottom. One page of 800 x 1000 at zoom 1.0 gives 832 x 1032.
void PageView::updateSize() {
    int width = 0;
    int height = kPageGap;
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        width = std::max(width, qRound(m_pages[i].size.width() * m_zoom));
        height += qRound(m_pages[i].size.height() * m_zoom) + kPageGap;
    }
    setFixedSize(width + 2 * kPageGap, height);
}

void PageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
    for (int i = 0; i < static_cast<int>(m_pages.size()); ++i) {
        const QRect sheet = pageRect(i);
        // Pages outside the area to repaint are skipped, which keeps scrolling through long
        // reports quick.
        if (!sheet.intersects(event->rect()))
            continue;
        painter.fillRect(sheet, Qt::white);
        painter.save();
        // Moved first and scaled second, since the sheet's corner is in widget pixels while the
        // items are in report units.
        painter.translate(sheet.topLeft());
        painter.scale(m_zoom, m_zoom);
        paintPage(painter, m_pages[i]);
        painter.restore();
        // Drawn after restore because unitsToWidget already gives widget pixels; the colour is
        // translucent, so the text stays readable.
        if (i == m_highlightPage)
            painter.fillRect(unitsToWidget(i, m_highlight), QColor(255, 200, 0, 90));
    }
}

PreviewWindow::PreviewWindow(const std::vector<PreparedPage>& pages, const PreviewOptions& options,
                             PdfExport* pdfExport, QWidget* parent)
    : QDialog(parent)
    , m_pages(pages)
    , m_pdfExport(pdfExport) {
    setWindowTitle(QStringLiteral("Vorschau"));
    setModal(options.modal);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    layout->addLayout(bar);

    if (options.has(PreviewButton::Print)) {
        m_print = addButton(bar, QStringLiteral("Drucken"), QStringLiteral("Bericht drucken"), this);
        connect(m_print, &QToolButton::clicked, this, &PreviewWindow::print);
    }
    if (options.has(PreviewButton::Zoom)) {
        m_zoom = new QComboBox(this);
        for (const auto& choice : kZoomChoices)
            m_zoom->addItem(QString::fromUtf8(choice.caption), choice.factor);
        // Selects 100 %, the zoom PageView starts with. This comes before connect because
        // applyZoom uses the view, the scroll area and the page label, which are created further
        // down.
        m_zoom->setCurrentIndex(2);
        m_zoom->setToolTip(QStringLiteral("Zoom"));
        bar->addWidget(m_zoom);
        connect(m_zoom, &QComboBox::currentIndexChanged, this, &PreviewWindow::applyZoom);
    }
    if (options.has(PreviewButton::Find)) {
        m_find = new QLineEdit(this);
        m_find->setPlaceholderText(QStringLiteral("Suchen"));
        bar->addWidget(m_find);
        m_findNext = addButton(bar, QStringLiteral("Suchen"), QStringLiteral("Text im Bericht suchen"), this);
        connect(m_findNext, &QToolButton::clicked, this, &PreviewWindow::findNext);
        connect(m_find, &QLineEdit::returnPressed, this, &PreviewWindow::findNext);
    }
    // Needs an export object besides the option; without one the button is left out and
    // exportButton returns null.
    if (options.has(PreviewButton::ExportQuick) && m_pdfExport) {
        m_export = addButton(bar, QStringLiteral("PDF"), QStringLiteral("Export nach PDF"), this);
        connect(m_export, &QToolButton::clicked, this, &PreviewWindow::exportPdf);
    }
    bar->addStretch();
    m_pageLabel = new QLabel(this);
    bar->addWidget(m_pageLabel);
    if (!options.has(PreviewButton::NoClose)) {
        QToolButton* close =
            addButton(bar, QStringLiteral("Schließen"), QStringLiteral("Vorschau schließen"), this);
        // Accepting the dialog leads to done, which remembers the window's size.
        connect(close, &QToolButton::clicked, this, &QDialog::accept);
    }

    m_view = new PageView(m_pages, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_scroll);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &PreviewWindow::showPageNumber);
    // Sets the label once by hand, as the scroll bar has not yet reported a value.
    showPageNumber();

    // A window the user can maximise, opening at the size it was left at or
    // at one that shows a whole page width.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // The view is still at 100 % here, which pageWidthSize relies on. The size is set even for a
    // maximised window, so that it has one to return to.
    resize(g_lastPlace ? g_lastPlace->size : pageWidthSize());
    if (g_lastPlace ? g_lastPlace->maximized : options.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Wide enough for a page at 100 % beside the vertical scroll bar, as high as
// most of the screen; never larger than the screen.
QSize PreviewWindow::pageWidthSize() const {
    // The view's width already includes the gap on both sides of the page; scroll bar, frame and
    // margins come on top. An available height of 1000 gives a window 900 high.
    const QMargins margins = layout()->contentsMargins();
    const int width = m_view->width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll) +
                      2 * m_scroll->frameWidth() + margins.left() + margins.right();
    const QRect available = screen()->availableGeometry();
    return QSize(width, available.height() * 9 / 10).boundedTo(available.size());
}

void PreviewWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A page wider than the window is shown at page width instead.
    if (!m_shown && m_zoom && m_view->width() > m_scroll->viewport()->width())
        m_zoom->setCurrentIndex(kPageWidthChoice);
    m_shown = true;
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Page width depends on the window, so it is worked out again; the fixed factors are not
    // affected.
    if (m_zoom && m_zoom->currentIndex() == kPageWidthChoice)
        applyZoom();
}

void PreviewWindow::done(int result) {
    // For a maximised window the size it would return to is stored, not the screen-filling one, or
    // restoring the next preview would not make it smaller.
    g_lastPlace = PreviewPlace{isMaximized() ? normalGeometry().size() : size(), isMaximized()};
    QDialog::done(result);
}

void PreviewWindow::applyZoom() {
    double factor = m_zoom->currentData().toDouble();
    // The first page sets the factor for all: with contents 1032 wide, a scroll bar of 16 and two
    // gaps of 16, a page of 800 gets 984 / 800 = 1.23.
    if (factor <= 0.0 && !m_pages.empty())
        // Room for the vertical scroll bar, whether it shows yet or not.
        factor = (m_scroll->contentsRect().width() -
                  style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll) - 2.0 * kPageGap) /
                 m_pages.front().size.width();
    // The lower limit keeps a very narrow window from giving a zero or negative zoom.
    m_view->setZoom(std::max(factor, 0.1));
    // Pages move when the zoom changes even if the scroll value stays the same, so the label is
    // refreshed here too.
    showPageNumber();
}

void PreviewWindow::showPageNumber() {
    int page = 0;
    const int top = m_scroll->verticalScrollBar()->value();
    for (int i = 0; i < static_cast<int>(m_pages.size()); ++i) {
        // Takes the first page that reaches the top edge of the visible part. With pages 1000 high
        // at 100 %, the first ends at pixel 1015, so scrolling to 1016, into the gap, already
        // shows page 2.
        if (m_view->pageRect(i).bottom() >= top) {
            page = i;
            break;
        }
    }
    m_pageLabel->setText(
        QStringLiteral("Seite %1 von %2").arg(m_pages.empty() ? 0 : page + 1).arg(m_pages.size()));
}

void PreviewWindow::print() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setFromTo(1, static_cast<int>(m_pages.size()));
    if (!sys::services().printDialog(printer, this))
        return;
    int first = 0;
    int last = static_cast<int>(m_pages.size()) - 1;
    // The dialog counts from 1 and paintPages from 0, so pages 2 to 4 become 1 to 3.
    if (printer.printRange() == QPrinter::PageRange) {
        first = printer.fromPage() - 1;
        last = printer.toPage() - 1;
    }
    paintPages(printer, m_pages, first, last);
}

bool PreviewWindow::exportPdf() {
    return m_pdfExport && m_pdfExport->exportInteractive(m_pages, this);
}

bool PreviewWindow::findNext() {
    const QString wanted = m_find ? m_find->text() : QString();
    if (wanted.isEmpty())
        return false;
    // Continues behind the last hit. Before any hit both members are -1, which gives page 0 and
    // item 0.
    int page = m_foundPage < 0 ? 0 : m_foundPage;
    int item = m_foundItem + 1;
    // The item index returns to 0 when the page changes, so the first page searched starts behind
    // the last hit and later ones from their beginning.
    for (; page < static_cast<int>(m_pages.size()); ++page, item = 0) {
        const auto& items = m_pages[page].items;
        for (; item < static_cast<int>(items.size()); ++item) {
            if (items[item].kind == ItemKind::Text &&
                items[item].text.contains(wanted, Qt::CaseInsensitive)) {
                m_foundPage = page;
                m_foundItem = item;
                m_view->setHighlight(page, items[item].geometry);
                // ensureVisible expects widget pixels, so the item's rectangle is converted at the
                // current zoom; the margins keep the hit away from the window's edge.
                const QRect target = m_view->unitsToWidget(page, items[item].geometry);
                m_scroll->ensureVisible(target.center().x(), target.center().y(), 50, 100);
                return true;
            }
        }
    }
    // Nothing more was found, so the next call starts again at the first page. The last mark stays
    // visible.
    m_foundPage = -1;
    m_foundItem = -1;
    return false;
}

} // namespace k4::report
