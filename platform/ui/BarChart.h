#pragma once

// A bar chart of one series: one bar per point, each in its own colour from a
// fixed palette, the value above each bar, the points' label texts (several
// lines each) under the bars, a left-aligned title of several lines and a
// title of the value axis. Drawn with a shallow depth. The left mouse button
// dragged to the right over a range of bars zooms into it, dragged to the left
// shows all bars again; the right mouse button dragged sideways moves the
// shown range. The same drawing serves the screen and the printer.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QPaintDevice;
class QPainter;

namespace k4::ui {

class BarChart : public QWidget {
public:
    struct Point {
        double value = 0.0;
        QString label; // lines separated by line feeds; carriage returns are ignored
        QColor colour;
    };

    explicit BarChart(QWidget* parent = nullptr);

    // Removes every point and shows the whole range again.
    void clear();
    // A point at the next position, in the palette's colour of that position.
    void addPoint(double value, const QString& label);
    const std::vector<Point>& points() const { return m_points; }

    // Lines separated by carriage returns or line feeds.
    void setTitle(const QString& text);
    QString title() const { return m_title; }
    void setTitleStyle(const QFont& font, const QColor& colour);
    void setValueAxisTitle(const QString& text) {
        m_valueAxisTitle = text;
        update();
    }
    const QString& valueAxisTitle() const { return m_valueAxisTitle; }

    // The range of bars shown: first and last position.
    int firstShown() const;
    int lastShown() const;
    void showRange(int first, int last);
    void showAll();

    // Draws the chart into the rectangle (widget or printer page).
    void render(QPainter& painter, const QRectF& area) const;

    static QColor paletteColour(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Layout;
    Layout layoutFor(const QRectF& area, const QFontMetricsF& metrics, const QPaintDevice* device) const;
    // The bar position under a horizontal widget position, clamped to the shown range.
    int positionAt(double x) const;

    std::vector<Point> m_points;
    QString m_title;
    QFont m_titleFont;
    QColor m_titleColour = Qt::black;
    QString m_valueAxisTitle;
    std::optional<std::pair<int, int>> m_range; // empty: all bars
    std::optional<QPoint> m_dragStart;
    Qt::MouseButton m_dragButton = Qt::NoButton;
    int m_panFirst = 0;
};

} // namespace k4::ui
