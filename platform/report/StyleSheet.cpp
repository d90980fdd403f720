/*
 * Reads named styles from XML and lays them over report items. A style holds only what its element
 * sets, and applying it leaves the item's other properties alone. Names are lowered both when
 * stored and when looked up, so they ignore case.
 */
#include "StyleSheet.h"

#include "PropertyText.h"
#include "ReportError.h"
#include "XmlTree.h"

namespace k4::report {

void Style::applyTo(ReportObject& object) const {
    if (font)
        object.font = *font;
    if (textColor)
        object.textColor = *textColor;
    if (fill)
        object.fill = *fill;
    // The frame is replaced as a whole: sides, width and colour come from the style together.
    if (frame)
        object.frame = *frame;
}

const Style* StyleSheet::find(const QString& name) const {
    const auto it = m_styles.find(name.toLower());
    return it == m_styles.end() ? nullptr : &it->second;
}

namespace {

Style readStyle(const XmlElement& element) {
    Style style;
    if (element.has(u"font"))
        style.font = text::toFont(element.attribute(u"font"));
    if (element.has(u"color"))
        style.textColor = text::toColor(element.attribute(u"color"));
    if (element.has(u"fill"))
        style.fill = text::toColor(element.attribute(u"fill"));
    // The width and colour count only beside a frame attribute: frame LTRB alone gives width 1 in
    // black.
    if (element.has(u"frame")) {
        Frame frame;
        frame.sides = text::toFrameSides(element.attribute(u"frame"));
        frame.width = text::toNumber(element.attribute(u"frameWidth", QStringLiteral("1")));
        frame.color = text::toColor(element.attribute(u"frameColor", QStringLiteral("black")));
        style.frame = frame;
    }
    return style;
}

} // namespace

StyleSheet readStyleSheet(const QString& fileName) {
    const XmlElement root = readXmlFile(fileName);
    if (root.name != u"styles")
        throw ReportError(QStringLiteral("%1: keine Stilvorlage").arg(fileName));
    StyleSheet sheet;
    for (const auto& element : root.children) {
        // Other elements are skipped; of two styles with the same name, the later wins.
        if (element.name == u"style")
            sheet.add(element.attribute(u"name"), readStyle(element));
    }
    return sheet;
}

} // namespace k4::report
