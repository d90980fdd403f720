/*
 * Turns template XML into a ReportDefinition by walking the element tree from the root down: pages
 * hold bands, bands hold items, and queries and scripts stand beside the pages. Each level has its
 * own reader function that returns a finished value to the level above. Item attributes go through
 * a table of setters, while bands, pages and queries pick theirs by name. A fault at any depth is
 * thrown as a ReportError and gets the source name put in front on its way out.
 */
#include "TemplateReader.h"

#include "ItemKinds.h"
#include "PropertyText.h"
#include "ReportError.h"
#include "XmlTree.h"

#include <QFile>
#include <array>

#include <algorithm>

namespace k4::report {

namespace {

using Setter = void (*)(ReportObject&, QStringView);

// One row of the table that maps an attribute name to the code storing its value. The setters are
// plain function pointers, so the lambdas can't capture anything. A new attribute needs a row and
// a larger array size, as surplus rows don't compile.
struct ObjectProperty {
    QStringView attribute;
    Setter set;
};

// Every attribute an item element may carry.
const std::array<ObjectProperty, 27> kObjectProperties{{
    {u"rect", [](ReportObject& o, QStringView v) { o.geometry = text::toRect(v); }},
    {u"visible", [](ReportObject& o, QStringView v) { o.visible = text::toBool(v); }},
    {u"visibleIf", [](ReportObject& o, QStringView v) { o.visibleIf = v.toString(); }},
    {u"style", [](ReportObject& o, QStringView v) { o.style = v.toString(); }},
    {u"expressions", [](ReportObject& o, QStringView v) { o.expressions = text::toBool(v); }},
    {u"font", [](ReportObject& o, QStringView v) { o.font = text::toFont(v); }},
    {u"color", [](ReportObject& o, QStringView v) { o.textColor = text::toColor(v); }},
    {u"fill", [](ReportObject& o, QStringView v) { o.fill = text::toColor(v); }},
    {u"frame", [](ReportObject& o, QStringView v) { o.frame.sides = text::toFrameSides(v); }},
    {u"frameWidth", [](ReportObject& o, QStringView v) { o.frame.width = text::toNumber(v); }},
    {u"frameColor", [](ReportObject& o, QStringView v) { o.frame.color = text::toColor(v); }},
    {u"align", [](ReportObject& o, QStringView v) { o.alignment = text::toAlignment(v); }},
    {u"wordWrap", [](ReportObject& o, QStringView v) { o.wordWrap = text::toBool(v); }},
    {u"clipped", [](ReportObject& o, QStringView v) { o.clipped = text::toBool(v); }},
    {u"gapX", [](ReportObject& o, QStringView v) { o.gapX = text::toNumber(v); }},
    {u"gapY", [](ReportObject& o, QStringView v) { o.gapY = text::toNumber(v); }},
    {u"lineSpacing", [](ReportObject& o, QStringView v) { o.lineSpacing = text::toNumber(v); }},
    {u"autoWidth", [](ReportObject& o, QStringView v) { o.autoWidth = text::toBool(v); }},
    {u"stretch", [](ReportObject& o, QStringView v) { o.stretch = text::toBool(v); }},
    {u"file", [](ReportObject& o, QStringView v) { o.fileName = v.toString(); }},
    {u"source", [](ReportObject& o, QStringView v) { o.source = v.toString(); }},
    {u"data", [](ReportObject& o,
                 QStringView v) { o.image = QImage::fromData(QByteArray::fromBase64(v.toLatin1())); }},
    {u"center", [](ReportObject& o, QStringView v) { o.center = text::toBool(v); }},
    {u"stretchImage", [](ReportObject& o, QStringView v) { o.stretchImage = text::toBool(v); }},
    {u"keepAspect", [](ReportObject& o, QStringView v) { o.keepAspect = text::toBool(v); }},
    {u"shape", [](ReportObject& o, QStringView v) { o.shape = text::toShape(v); }},
    {u"cellHeight", [](ReportObject& o, QStringView v) { o.cellHeight = text::toNumber(v); }},
}};

// Builds an item from its element. Attributes that are absent leave the defaults of ReportObject
// untouched. The table is shared by all item kinds, so a picture may carry wordWrap without an
// error.
ReportObject readObject(const XmlElement& element, ItemKind kind) {
    ReportObject object;
    object.kind = kind;
    object.name = element.attribute(u"name");
    // The text is taken untrimmed, so spaces and line breaks around it in the template belong to
    // the item. Other kinds drop their element text.
    if (kind == ItemKind::Text)
        object.text = element.text;
    for (const auto& attribute : element.attributes) {
        const QStringView name = attribute.name();
        // The name was read before the loop, so that the error below can tell which item is at
        // fault wherever its name attribute stands. It has no row in the table and would be
        // rejected as unknown.
        if (name == u"name")
            continue;
        // The comparison is case-sensitive: rect is found, Rect is reported as unknown.
        const auto* property = std::find_if(kObjectProperties.begin(), kObjectProperties.end(),
                                            [&](const ObjectProperty& p) { return p.attribute == name; });
        if (property == kObjectProperties.end())
            throw ReportError(
                QStringLiteral("Unbekanntes Attribut \"%1\" an \"%2\"").arg(name.toString(), object.name));
        property->set(object, attribute.value());
    }
    return object;
}

// Reads a band and its items. Missing attributes take the defaults given here, so a band with
// nothing but a name is visible master data of height 0. Unlike with items, an attribute not asked
// for here is passed over without an error.
Band readBand(const XmlElement& element) {
    Band band;
    band.name = element.attribute(u"name");
    band.kind = text::toBandKind(element.attribute(u"kind", QStringLiteral("masterData")));
    band.height = text::toNumber(element.attribute(u"height", QStringLiteral("0")));
    band.visible = text::toBool(element.attribute(u"visible", QStringLiteral("true")));
    band.visibleIf = element.attribute(u"visibleIf");
    band.dataset = element.attribute(u"dataset");
    band.child = element.attribute(u"child");
    band.beforePrint = element.attribute(u"beforePrint");
    band.printOnFirstPage = text::toBool(element.attribute(u"printOnFirstPage", QStringLiteral("true")));
    band.keepWithNext = text::toBool(element.attribute(u"keepWithNext", QStringLiteral("false")));
    for (const auto& child : element.children) {
        const auto kind = itemKindOfElement(child.name);
        if (!kind)
            throw ReportError(QStringLiteral("Unbekanntes Berichtsobjekt \"%1\" im Band \"%2\"")
                                  .arg(child.name, band.name));
        // Items keep their template order within the band.
        band.objects.push_back(readObject(child, *kind));
    }
    return band;
}

ReportPage readPage(const XmlElement& element) {
    ReportPage page;
    page.name = element.attribute(u"name");
    if (element.has(u"paper"))
        page.paperMm = text::toPaperSize(element.attribute(u"paper"));
    // Any value other than landscape, or none at all, gives portrait.
    page.landscape = element.attribute(u"orientation").compare(u"landscape", Qt::CaseInsensitive) == 0;
    if (element.has(u"margins"))
        page.marginsMm = text::toMargins(element.attribute(u"margins"));
    for (const auto& child : element.children) {
        if (child.name != u"band")
            throw ReportError(QStringLiteral("Unerwartetes Element \"%1\" auf der Seite").arg(child.name));
        page.bands.push_back(readBand(child));
    }
    return page;
}

// Reads a query whose statement stands either in the sql attribute or in a child element of that
// name. Parameters keep the order of their elements, each with its expression still unevaluated.
QueryDefinition readQuery(const XmlElement& element) {
    QueryDefinition query;
    query.name = element.attribute(u"name");
    query.sql = element.attribute(u"sql");
    for (const auto& child : element.children) {
        // The child element replaces the attribute when both are given, even if it is empty, and
        // the check below then rejects the query.
        if (child.name == u"sql")
            query.sql = child.text.trimmed();
        else if (child.name == u"param")
            query.parameters.push_back({child.attribute(u"name"), child.attribute(u"expression")});
    }
    if (query.name.isEmpty() || query.sql.isEmpty())
        throw ReportError(QStringLiteral("Abfrage ohne Namen oder SQL-Text"));
    return query;
}

ReportDefinition readDefinition(const XmlElement& root) {
    if (root.name != u"report")
        throw ReportError(QStringLiteral("Keine Berichtsvorlage (Wurzelelement \"%1\")").arg(root.name));
    ReportDefinition definition;
    for (const auto& element : root.children) {
        if (element.name == u"page")
            definition.pages.push_back(readPage(element));
        else if (element.name == u"query")
            definition.queries.push_back(readQuery(element));
        else if (element.name == u"script")
            definition.startScript.push_back(element.text.trimmed());
        else
            throw ReportError(QStringLiteral("Unerwartetes Element \"%1\"").arg(element.name));
    }
    // Runs after the loop so that the objects of every page are present.
    definition.nameUnnamedObjects();
    return definition;
}

} // namespace

// Parses and converts in one try block, so faults from both steps pass through the same handler.
ReportDefinition readTemplateText(const QByteArray& content, const QString& sourceName) {
    try {
        ReportDefinition definition = readDefinition(readXml(content, sourceName));
        definition.fileName = sourceName;
        return definition;
    } catch (const ReportError& error) {
        // XML faults already begin with the source name, faults from the conversion don't. For
        // a.xml, the message "a.xml, Zeile 3: ..." passes unchanged, while "Unerwartetes Element
        // ..." becomes "a.xml: Unerwartetes Element ...".
        if (error.message().startsWith(sourceName))
            throw;
        throw ReportError(sourceName + QStringLiteral(": ") + error.message());
    }
}

ReportDefinition readTemplate(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Datei kann nicht gelesen werden: %1").arg(fileName));
    return readTemplateText(file.readAll(), fileName);
}

} // namespace k4::report
