#pragma once

#include "ReportDefinition.h"

class QPainter;

namespace k4::report {

// Lays out the text of a text item in report units (1/96 inch): word wrap,
// line spacing, gaps and alignment. Used to measure while preparing and to
// draw on any painter whose coordinates are report units.
class TextBlock {
public:
    explicit TextBlock(const ReportObject& item);

    // Width and height of the text alone (without gaps) when wrapped at the
    // item's inner width (or unwrapped).
    QSizeF textSize() const { return m_size; }
    void draw(QPainter& painter) const;

private:
    struct Line {
        QString text;
        double width;
        double height;
        double ascent;
    };

    const ReportObject& m_item;
    std::vector<Line> m_lines;
    QSizeF m_size;
};

} // namespace k4::report
