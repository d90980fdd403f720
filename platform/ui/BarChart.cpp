/*
 * Draws a bar chart with a title, a value axis and bars with a depth effect, and lets the mouse
 * zoom and scroll it. Points are kept in the order added; an optional range picks the ones shown,
 * and without it all are. layoutFor turns points, range and title into positions, and both render
 * and the mouse handling use it, so a click finds the bar that was painted. A left drag to the
 * right zooms in, one to the left shows everything, and a right drag scrolls the range.
 */
#include "BarChart.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace k4::ui {

namespace {

constexpr double kMargin = 8.0;
constexpr double kDepthShare = 0.10; // depth of the bars as a share of a bar's slot
constexpr int kTicks = 5;
constexpr int kMinDrag = 6; // pixels before a drag counts

QStringList labelLines(const QString& label) {
    QString text = label;
    text.remove(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'));
}

// A step of 1, 2 or 5 times a power of ten that divides the range into at most kTicks steps.
double niceStep(double maximum) {
    // With no value above zero there is no range to divide, and log10 below needs a positive
    // number.
    if (maximum <= 0.0)
        return 1.0;
    const double raw = maximum / kTicks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    // A maximum of 37 gives raw 7.4 and power 1; 1, 2 and 5 are too small, so the step is 10. A
    // maximum of 120 gives raw 24 and power 10, so the step is 50.
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * power >= raw)
            return factor * power;
    }
    return 10.0 * power;
}

QFont axisFont() {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.0);
    return font;
}

QString tickText(double value) {
    return QString::number(value, 'f', 0);
}

} // namespace

// The geometry for one area and one device, worked out afresh at each use and not stored. plot is
// the front plane of the bars; the back wall lies depth to the right and above it. first and last
// are both included, so last = -1 stands for no bars.
struct BarChart::Layout {
    QRectF title;
    QRectF plot;
    double step = 1.0;
    double top = 1.0; // the value at the plot's top
    double slot = 0.0;
    double depth = 0.0;
    int first = 0;
    int last = -1;
};

BarChart::BarChart(QWidget* parent)
    : QWidget(parent) {
    setCursor(Qt::CrossCursor);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
}

void BarChart::clear() {
    m_points.clear();
    // A range left over from the old points would hide or miss new ones.
    m_range.reset();
    update();
}

void BarChart::addPoint(double value, const QString& label) {
    // The colour follows from the position at adding time and stays with the point when the range
    // changes. While a range is set, a new point lies outside it and is not shown.
    m_points.push_back({value, label, paletteColour(static_cast<int>(m_points.size()))});
    update();
}

void BarChart::setTitle(const QString& text) {
    m_title = text;
    update();
}

void BarChart::setTitleStyle(const QFont& font, const QColor& colour) {
    m_titleFont = font;
    m_titleColour = colour;
    update();
}

QColor BarChart::paletteColour(int position) {
    static const QColor kPalette[] = {
        QColor(255, 0, 0),   QColor(0, 128, 0),     QColor(255, 255, 0), QColor(0, 0, 255),
        QColor(255, 0, 255), QColor(0, 128, 128),   QColor(128, 0, 0),   QColor(0, 255, 0),
        QColor(128, 128, 0), QColor(128, 0, 128),   QColor(0, 0, 128),   QColor(192, 192, 192),
        QColor(255, 128, 0), QColor(128, 128, 255), QColor(0, 255, 255), QColor(128, 64, 0),
    };
    constexpr int count = static_cast<int>(std::size(kPalette));
    // Wraps round in both directions: position 16 is the first colour again, and -1 becomes 15,
    // the last one. A plain % would give a negative index.
    return kPalette[((position % count) + count) % count];
}

int BarChart::firstShown() const {
    return m_range ? m_range->first : 0;
}

int BarChart::lastShown() const {
    // -1 when there are no points, so loops from first to last do nothing.
    return m_range ? m_range->second : static_cast<int>(m_points.size()) - 1;
}

void BarChart::showRange(int first, int last) {
    const int count = static_cast<int>(m_points.size());
    first = std::clamp(first, 0, std::max(0, count - 1));
    // The lower bound is the first already clamped, so a reversed range shrinks to one bar: 5 to 2
    // shows only bar 5.
    last = std::clamp(last, first, std::max(0, count - 1));
    // The full range is stored as no range, so points added later are shown too.
    if (first == 0 && last == count - 1)
        m_range.reset();
    else
        m_range = std::make_pair(first, last);
    update();
}

void BarChart::showAll() {
    m_range.reset();
    update();
}

// Only the shown bars count for the scale and the label height, so zooming rescales the value
// axis. The metrics must belong to the device painted on, because a font given in points has a
// different size in pixels at another resolution.
BarChart::Layout BarChart::layoutFor(const QRectF& area, const QFontMetricsF& metrics,
                                     const QPaintDevice* device) const {
    Layout layout;
    layout.first = firstShown();
    layout.last = lastShown();
    // "\r\n" stands first so that it counts as one break. render splits the title in the same way;
    // the two must agree, or the title would not fit the height reserved here.
    const QStringList titleLines = m_title.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    const QFontMetricsF titleMetrics(m_titleFont, device);
    layout.title = QRectF(area.left() + kMargin, area.top() + kMargin, area.width() - 2 * kMargin,
                          titleMetrics.lineSpacing() * titleLines.size());

    // Starting from 0 keeps negative values from affecting the scale.
    double maximum = 0.0;
    int labelRows = 1;
    for (int i = layout.first; i <= layout.last; ++i) {
        maximum = std::max(maximum, m_points[i].value);
        labelRows = std::max(labelRows, static_cast<int>(labelLines(m_points[i].label).size()));
    }
    layout.step = niceStep(maximum);
    // Rounds up to a whole step: 37 with step 10 gives 40. At least one step remains even if all
    // values are 0, so render never divides by zero.
    layout.top = std::max(layout.step, std::ceil(maximum / layout.step) * layout.step);

    const double tickWidth = metrics.horizontalAdvance(tickText(layout.top)) + kMargin;
    // From the left: the axis title, which is turned and so takes one text height, then the tick
    // numbers, with margins between.
    const double left = area.left() + kMargin + metrics.height() + kMargin + tickWidth;
    const double top = layout.title.bottom() + kMargin + metrics.height(); // room for the marks
    const double bottom = area.bottom() - kMargin - labelRows * metrics.lineSpacing() - kMargin;
    const double right = area.right() - 2 * kMargin;
    const int shown = std::max(1, layout.last - layout.first + 1);
    layout.slot = std::max(1.0, (right - left) / shown);
    // Depth and slot depend on each other, so this uses a first estimate of the slot. With 500
    // pixels and five bars it is 100, the depth 10; the plot then gives up 10 at the right, and
    // the final slot is 98.
    layout.depth = layout.slot * kDepthShare;
    layout.plot = QRectF(QPointF(left, top + layout.depth), QPointF(right - layout.depth, bottom));
    layout.slot = layout.plot.width() / shown;
    return layout;
}

// Paints from back to front, as later shapes cover earlier ones: wall and grid, axis, then the
// bars with marks and labels. It works on any painter and area and restores the painter's state at
// the end.
void BarChart::render(QPainter& painter, const QRectF& area) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, Qt::white);
    const QFont font = axisFont();
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const Layout layout = layoutFor(area, metrics, painter.device());

    // Title, left-aligned.
    painter.setFont(m_titleFont);
    painter.setPen(m_titleColour);
    const QFontMetricsF titleMetrics(m_titleFont, painter.device());
    double line = layout.title.top();
    for (const QString& text : m_title.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        painter.drawText(QPointF(layout.title.left(), line + titleMetrics.ascent()), text);
        line += titleMetrics.lineSpacing();
    }
    painter.setFont(font);

    // Back wall with the grid lines and the value axis.
    const QRectF& plot = layout.plot;
    // Upwards is negative y, so adding this moves a point right and up, from the front plane to
    // the back wall.
    const QPointF depth(layout.depth, -layout.depth);
    painter.setPen(QColor(0xc0, 0xc0, 0xc0));
    // The half step of slack keeps the topmost line when the repeated additions end slightly above
    // top.
    for (double value = 0.0; value <= layout.top + layout.step / 2; value += layout.step) {
        const double y = plot.bottom() - plot.height() * value / layout.top;
        painter.drawLine(QPointF(plot.left(), y) + depth, QPointF(plot.right(), y) + depth);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(area.left(), y - metrics.height() / 2,
                                plot.left() - area.left() - kMargin / 2, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, tickText(value));
        painter.setPen(QColor(0xc0, 0xc0, 0xc0));
    }
    painter.setPen(Qt::black);
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());

    // Value axis title, turned upwards, in bold.
    QFont bold = font;
    bold.setBold(true);
    painter.save();
    painter.setFont(bold);
    // The origin moves to the middle of the axis before the turn; after it the text's x direction
    // runs up the screen, so the box is as wide as the plot is high and centred on 0.
    painter.translate(area.left() + kMargin + metrics.ascent(), plot.center().y());
    painter.rotate(-90.0);
    painter.drawText(QRectF(-plot.height() / 2, -metrics.ascent(), plot.height(), metrics.height()),
                     Qt::AlignCenter, m_valueAxisTitle);
    painter.restore();

    // Bars with their depth, marks and labels.
    for (int i = layout.first; i <= layout.last; ++i) {
        const Point& point = m_points[i];
        const double slotLeft = plot.left() + (i - layout.first) * layout.slot;
        // The bar takes 70% of its slot, leaving 30% between neighbours; the side face, about 10%
        // deep, fits into that gap.
        const double width = layout.slot * 0.7;
        // A negative value gets a bar of no height, though its mark still shows the number. With
        // top at 40, a value of 37 fills 92.5% of the plot height.
        const double height = plot.height() * std::max(0.0, point.value) / layout.top;
        const QRectF bar(slotLeft + (layout.slot - width) / 2, plot.bottom() - height, width, height);
        painter.setPen(Qt::black);
        QPolygonF topFace({bar.topLeft(), bar.topLeft() + depth, bar.topRight() + depth, bar.topRight()});
        QPolygonF sideFace(
            {bar.topRight(), bar.topRight() + depth, bar.bottomRight() + depth, bar.bottomRight()});
        painter.setBrush(point.colour.lighter(120));
        painter.drawPolygon(topFace);
        painter.setBrush(point.colour.darker(140));
        painter.drawPolygon(sideFace);
        painter.setBrush(point.colour);
        painter.drawRect(bar);

        const QString mark = tickText(point.value);
        // Sits above the raised top face, hence the depth. For a bar of full height the mark
        // begins kMargin below the title, in the room layoutFor left for it.
        const QRectF markBox(bar.center().x() - layout.slot / 2, bar.top() - layout.depth - metrics.height(),
                             layout.slot, metrics.height());
        painter.setBrush(QColor(255, 255, 225));
        const double markWidth = metrics.horizontalAdvance(mark) + 6;
        painter.drawRect(
            QRectF(markBox.center().x() - markWidth / 2, markBox.top(), markWidth, markBox.height()));
        painter.drawText(markBox, Qt::AlignCenter, mark);

        double labelLine = plot.bottom() + kMargin / 2;
        for (const QString& text : labelLines(point.label)) {
            painter.drawText(QRectF(slotLeft, labelLine, layout.slot, metrics.lineSpacing()), Qt::AlignCenter,
                             text);
            labelLine += metrics.lineSpacing();
        }
    }
    painter.restore();
}

void BarChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render(painter, QRectF(rect()));
}

int BarChart::positionAt(double x) const {
    const QFontMetricsF metrics(axisFont(), this);
    const Layout layout = layoutFor(QRectF(rect()), metrics, this);
    // Counts whole slots from the plot's left edge, gaps included: with slots of 98, a point 240
    // to the right gives 2.44 and so the third bar shown. Positions outside the plot go to the
    // nearest shown bar.
    const int offset = static_cast<int>(std::floor((x - layout.plot.left()) / layout.slot));
    return std::clamp(layout.first + offset, layout.first, std::max(layout.first, layout.last));
}

void BarChart::mousePressEvent(QMouseEvent* event) {
    if (m_points.empty() || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton))
        return;
    m_dragStart = event->position().toPoint();
    m_dragButton = event->button();
    // Scrolling is measured from the range at the press, not from the previous move, so rounding
    // to whole bars does not add up during a drag.
    m_panFirst = firstShown();
}

void BarChart::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragStart || m_dragButton != Qt::RightButton)
        return;
    // One less than the number of bars shown; it is kept while scrolling.
    const int shown = lastShown() - firstShown();
    const QFontMetricsF metrics(axisFont(), this);
    const double slot = layoutFor(QRectF(rect()), metrics, this).slot;
    const int moved = static_cast<int>(std::round((m_dragStart->x() - event->position().x()) / slot));
    // Dragging left moves on to later bars. With ten points and bars 2 to 5 shown, first can reach
    // 6 at most, which shows 6 to 9.
    const int first =
        std::clamp(m_panFirst + moved, 0, std::max(0, static_cast<int>(m_points.size()) - 1 - shown));
    if (first != firstShown())
        showRange(first, first + shown);
}

void BarChart::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragStart || event->button() != m_dragButton)
        return;
    // Ends the drag for either button; scrolling has already happened during the moves, so only a
    // left drag goes on from here.
    const QPoint start = *std::exchange(m_dragStart, std::nullopt);
    if (m_dragButton != Qt::LeftButton)
        return;
    const double moved = event->position().x() - start.x();
    // Checked before the direction, so a click with a slight slip to the left does not undo the
    // zoom.
    if (std::abs(moved) < kMinDrag)
        return;
    if (moved < 0) {
        showAll();
        return;
    }
    // Both ends are looked up in the view still on screen before the range changes, so a drag
    // within a zoomed chart narrows it further.
    showRange(positionAt(start.x()), positionAt(event->position().x()));
}

} // namespace k4::ui
