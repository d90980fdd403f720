/*
 * Draws the items of prepared pages with a QPainter, choosing the paint function from a table by
 * item kind. paintPages is the route to paper and PDF: it sets the sheet, maps report units to
 * device pixels and hands each page of the range to paintPage. A caller that already has a scaled
 * painter uses paintPage directly. Items are painted in list order, so later ones cover earlier
 * ones.
 */
#include "PagePainter.h"

#include "TextBlock.h"

#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include <array>

namespace k4::report {

namespace {

// A width of 0 draws no outline.
QPen outline(const Frame& frame) {
    // Qt draws a pen of width 0 as a one-pixel line, so no outline needs NoPen.
    return frame.width > 0.0 ? QPen(frame.color, frame.width) : QPen(Qt::NoPen);
}

void paintFrame(QPainter& painter, const ReportObject& item) {
    const Frame& frame = item.frame;
    if (!frame.sides.any() || frame.width <= 0.0)
        return;
    painter.setPen(outline(frame));
    const QRectF r = item.geometry;
    if (frame.sides.left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (frame.sides.top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (frame.sides.right)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (frame.sides.bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void paintFill(QPainter& painter, const ReportObject& item) {
    if (item.fill.isValid())
        painter.fillRect(item.geometry, item.fill);
}

void paintText(QPainter& painter, const ReportObject& item) {
    paintFill(painter, item);
    TextBlock(item).draw(painter);
    paintFrame(painter, item);
}

QRectF pictureTarget(const ReportObject& item) {
    const QRectF box = item.geometry;
    QSizeF size = item.image.size();
    // Unstretched, one image pixel takes one report unit. Stretched with its aspect kept, a 200 x
    // 100 image in a 100 x 100 box becomes 100 x 50, and centring then moves it down by 25.
    if (item.stretchImage)
        size = item.keepAspect ? size.scaled(box.size(), Qt::KeepAspectRatio) : box.size();
    QRectF target(box.topLeft(), size);
    if (item.center)
        target.moveCenter(box.center());
    return target;
}

void paintPicture(QPainter& painter, const ReportObject& item) {
    paintFill(painter, item);
    if (!item.image.isNull()) {
        // An unstretched image can be larger than its box, so it is clipped; restoring drops the
        // clip before the frame is drawn, whose lines lie half outside the box.
        painter.save();
        painter.setClipRect(item.geometry, Qt::IntersectClip);
        painter.drawImage(pictureTarget(item), item.image);
        painter.restore();
    }
    paintFrame(painter, item);
}

void paintLine(QPainter& painter, const ReportObject& item) {
    painter.setPen(outline(item.frame));
    const QRectF r = item.geometry;
    // Runs from the top left to the bottom right corner: height 0 gives a horizontal line, width 0
    // a vertical one.
    painter.drawLine(r.topLeft(), r.topLeft() + QPointF(r.width(), r.height()));
}

void paintShape(QPainter& painter, const ReportObject& item) {
    painter.setPen(outline(item.frame));
    painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
    switch (item.shape) {
    case ShapeKind::Rectangle:
        painter.drawRect(item.geometry);
        break;
    case ShapeKind::RoundRectangle:
        painter.drawRoundedRect(item.geometry, 6.0, 6.0);
        break;
    case ShapeKind::Ellipse:
        painter.drawEllipse(item.geometry);
        break;
    }
    // The brush stays set on the painter, so it is cleared before the next item paints.
    painter.setBrush(Qt::NoBrush);
}

using Paint = void (*)(QPainter&, const ReportObject&);

// How each item kind paints; cross-tabs arrive as text cells.
constexpr std::array<std::pair<ItemKind, Paint>, 4> kPainters{{
    {ItemKind::Text, paintText},
    {ItemKind::Picture, paintPicture},
    {ItemKind::Line, paintLine},
    {ItemKind::Shape, paintShape},
}};

} // namespace

void paintPage(QPainter& painter, const PreparedPage& page) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const auto& item : page.items) {
        // A kind without an entry in the table paints nothing.
        for (const auto& [kind, paint] : kPainters) {
            if (kind == item.kind)
                paint(painter, item);
        }
    }
    painter.restore();
}

namespace {

void setSheet(QPagedPaintDevice& device, const PreparedPage& page) {
    // QPageSize is given in portrait form and the orientation turns it: a 297 x 210 mm page is
    // passed as 210 x 297 with Landscape.
    const QSizeF sizeMm = page.size / kUnitsPerMm;
    const bool landscape = sizeMm.width() > sizeMm.height();
    device.setPageLayout(
        QPageLayout(QPageSize(landscape ? sizeMm.transposed() : sizeMm, QPageSize::Millimeter),
                    landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
}

} // namespace

bool paintPages(QPagedPaintDevice& device, const std::vector<PreparedPage>& pages, int first, int last) {
    // Limits the range to the pages there are: -3 to 99 of four pages becomes 0 to 3. Without
    // pages, last is -1 and nothing is painted.
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(pages.size()) - 1);
    if (first > last)
        return false;
    // Set before begin, which opens the first sheet with the layout the device has then.
    setSheet(device, pages[first]);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            // The layout must precede newPage, as it takes effect on the sheet that newPage
            // starts; pages may differ in size.
            setSheet(device, pages[i]);
            device.newPage();
        }
        painter.save();
        // The device may keep a margin of its own; the page is drawn from the paper's corner.
        const QRectF paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
        const QRectF printable = device.pageLayout().paintRectPixels(device.logicalDpiX());
        painter.translate(paper.topLeft() - printable.topLeft());
        // Report units are 1/96 inch, so 600 dpi gives a factor of 6.25. The scale follows the
        // translation because that offset is in device pixels.
        const double scale = device.logicalDpiX() / 96.0;
        painter.scale(scale, scale);
        paintPage(painter, pages[i]);
        painter.restore();
    }
    return painter.end();
}

} // namespace k4::report
