#pragma once

#include "ReportDefinition.h"

#include <QString>

#include <map>
#include <optional>

namespace k4::report {

// A named style: what it sets replaces the item's own font, colours and frame.
struct Style {
    std::optional<QFont> font;
    std::optional<QColor> textColor;
    std::optional<QColor> fill;
    std::optional<Frame> frame;

    void applyTo(ReportObject& object) const;
};

class StyleSheet {
public:
    void clear() { m_styles.clear(); }
    void add(const QString& name, Style style) { m_styles[name.toLower()] = std::move(style); }
    const Style* find(const QString& name) const;
    bool isEmpty() const { return m_styles.empty(); }

private:
    std::map<QString, Style> m_styles;
};

// Reads a style sheet file:
//   <styles><style name="DataTiny" font="Arial,7" color="#000000" fill="" frame="LTRB"
//   frameWidth="1" frameColor="#000000"/></styles>
// Throws ReportError when the file is missing or malformed.
StyleSheet readStyleSheet(const QString& fileName);

} // namespace k4::report
