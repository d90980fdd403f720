/*
 * Loads an XML document completely into a tree of elements. The recursive reader stops quietly at
 * a parse error, and the error is checked once, after the whole input has been read.
 */
#include "XmlTree.h"

#include "ReportError.h"

#include <QFile>
#include <QXmlStreamReader>

namespace k4::report {

// The fallback stands in only for an absent attribute; one that is present but empty stays empty.
QString XmlElement::attribute(QStringView name, const QString& fallback) const {
    return has(name) ? attributes.value(name.toString()).toString() : fallback;
}

const XmlElement* XmlElement::child(QStringView childName) const {
    for (const auto& element : children) {
        if (element.name.compare(childName, Qt::CaseInsensitive) == 0)
            return &element;
    }
    return nullptr;
}

namespace {

// Expects the reader on a start element and leaves it on the matching end element, so the caller's
// loop continues with the next sibling. Text around children is joined: x, a child, then y gives
// xy.
XmlElement readElement(QXmlStreamReader& reader) {
    XmlElement element;
    element.name = reader.name().toString();
    element.attributes = reader.attributes();
    while (reader.readNext() != QXmlStreamReader::EndElement && !reader.atEnd()) {
        if (reader.isStartElement())
            element.children.push_back(readElement(reader));
        else if (reader.isCharacters())
            element.text += reader.text();
    }
    return element;
}

} // namespace

XmlElement readXml(const QByteArray& content, const QString& sourceName) {
    QXmlStreamReader reader(content);
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    if (!reader.isStartElement())
        throw ReportError(QStringLiteral("%1: kein XML-Inhalt").arg(sourceName));
    XmlElement root = readElement(reader);
    // Reading on past the root brings up faults behind it as well.
    while (!reader.atEnd())
        reader.readNext();
    // After an error the tree may be incomplete, so it must not be returned.
    if (reader.hasError()) {
        throw ReportError(QStringLiteral("%1, Zeile %2: %3")
                              .arg(sourceName)
                              .arg(reader.lineNumber())
                              .arg(reader.errorString()));
    }
    return root;
}

XmlElement readXmlFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Datei kann nicht gelesen werden: %1").arg(fileName));
    return readXml(file.readAll(), fileName);
}

} // namespace k4::report
