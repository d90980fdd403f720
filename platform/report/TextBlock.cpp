/*
 * Breaks an item's text into lines once, in the constructor, and keeps each line with its metrics.
 * Measuring and drawing both use these lines, so the space reserved for an item matches what is
 * drawn. The item is held by reference: it must outlive the block, and its text, font and geometry
 * must not change between the two.
 */
#include "TextBlock.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

namespace k4::report {

namespace {

// Fonts are measured as on a 96 dpi device, where one pixel is one report unit.
const QPaintDevice& unitDevice() {
    // 3780 dots per metre times 0.0254 gives about 96 dots per inch. The image is never drawn on
    // and is built only once.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return device;
}

} // namespace

TextBlock::TextBlock(const ReportObject& item)
    : m_item(item) {
    const QFontMetricsF metrics(item.font, &unitDevice());
    const double innerWidth = std::max(0.0, item.geometry.width() - 2 * item.gapX);
    // autoWidth overrides wordWrap, so textSize reports the full unwrapped width.
    const bool wrap = item.wordWrap && !item.autoWidth;
    double width = 0.0;
    for (const QString& paragraph : item.text.split(u'\n')) {
        QString cleaned = paragraph;
        cleaned.remove(u'\r');
        QTextLayout layout(cleaned, item.font, &unitDevice());
        QTextOption option;
        option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Without wrapping, the huge width keeps a paragraph on one line.
            line.setLineWidth(wrap ? innerWidth : 1e6);
            const QString text = cleaned.mid(line.textStart(), line.textLength());
            // Measured without outer spaces, so a space left at a break doesn't shift centred or
            // right-aligned lines.
            const double lineWidth = metrics.horizontalAdvance(text.trimmed());
            m_lines.push_back({text.trimmed(), lineWidth, metrics.height(), metrics.ascent()});
            width = std::max(width, lineWidth);
        }
        layout.endLayout();
        if (cleaned.isEmpty())
            m_lines.push_back({QString(), 0.0, metrics.height(), metrics.ascent()});
    }
    double height = 0.0;
    // Spacing counts only between lines: three lines of 15 with spacing 2 give 49.
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        height += m_lines[i].height + (i + 1 < m_lines.size() ? item.lineSpacing : 0.0);
    m_size = QSizeF(width, height);
}

void TextBlock::draw(QPainter& painter) const {
    const QRectF inner = m_item.geometry.adjusted(m_item.gapX, m_item.gapY, -m_item.gapX, -m_item.gapY);
    double y = inner.top();
    // With an inner height of 40 and text of 30, centring moves down by 5 and bottom alignment by
    // 10. Taller text gives a negative shift and starts above the inner area.
    if (m_item.alignment & Qt::AlignVCenter)
        y += (inner.height() - m_size.height()) / 2;
    else if (m_item.alignment & Qt::AlignBottom)
        y += inner.height() - m_size.height();

    painter.save();
    if (m_item.clipped)
        painter.setClipRect(m_item.geometry, Qt::IntersectClip);
    // At 600 dpi, 12 points become 1.92, which is 16 units, as at 96 dpi.
    QFont font = m_item.font;
    // The painter's coordinates are report units; the font is given for a 96 dpi device.
    font.setPointSizeF(m_item.font.pointSizeF() * 96.0 / painter.device()->logicalDpiY());
    painter.setFont(font);
    painter.setPen(m_item.textColor);
    for (const Line& line : m_lines) {
        double x = inner.left();
        if (m_item.alignment & Qt::AlignHCenter)
            x += (inner.width() - line.width) / 2;
        else if (m_item.alignment & Qt::AlignRight)
            x += inner.width() - line.width;
        // The point given to drawText is the baseline, hence the ascent.
        painter.drawText(QPointF(x, y + line.ascent), line.text);
        y += line.height + m_item.lineSpacing;
    }
    painter.restore();
}

} // namespace k4::report
