#pragma once

#include <QString>
#include <QXmlStreamAttributes>

#include <memory>
#include <vector>

namespace k4::report {

// One element of a small XML file read whole: its name, attributes, text
// content and child elements. The template and style sheet readers walk it.
struct XmlElement {
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    std::vector<XmlElement> children;

    bool has(QStringView attribute) const { return attributes.hasAttribute(attribute.toString()); }
    QString attribute(QStringView attribute, const QString& fallback = {}) const;
    const XmlElement* child(QStringView name) const;
};

// Reads a file into its root element; throws ReportError when the file cannot
// be read or is no well-formed XML.
XmlElement readXmlFile(const QString& fileName);
XmlElement readXml(const QByteArray& content, const QString& sourceName);

} // namespace k4::report
