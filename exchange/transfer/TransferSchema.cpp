#include "TransferSchema.h"

#include "TransferRecords.h"

namespace k4::exchange {

namespace {

using Form = TransferValueForm;

// The value forms as patterns; an optional element may also be empty.
struct SimpleType {
    Form form;
    const char* name;
    const char* pattern;
};

const SimpleType kSimpleTypes[] = {
    {Form::Flag, "Flag", "[01]"},
    {Form::WholeNumber, "WholeNumber", "-?[0-9]+"},
    // As the writers and the maintenance firms write decimals: "0", "12.5",
    // "-0.25", ".5", "1.5E-3".
    {Form::Decimal, "Decimal", "-?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+\\-]?[0-9]+)?"},
    {Form::Date, "Date", "[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}"},
};

QString typeName(const TransferElement& e) {
    if (e.Form == Form::Text)
        return QStringLiteral("xs:string");
    for (const SimpleType& type : kSimpleTypes)
        if (type.form == e.Form)
            return QString::fromLatin1(type.name) + (e.mayBeEmpty() ? QStringLiteral("OrEmpty") : QString());
    return QStringLiteral("xs:string");
}

QString occurs(int min, int max) {
    QString text;
    if (min != 1)
        text += QStringLiteral(" minOccurs=\"%1\"").arg(min);
    if (max != 1)
        text += QStringLiteral(" maxOccurs=\"%1\"").arg(max);
    return text;
}

class SchemaWriter {
public:
    void line(int depth, const QString& text) {
        m_text += QString(depth * 2, QLatin1Char(' ')) + text + '\n';
    }

    void simpleTypes() {
        for (const SimpleType& type : kSimpleTypes) {
            const QString pattern = QString::fromLatin1(type.pattern);
            for (const QString& suffix : {QString(), QStringLiteral("OrEmpty")}) {
                line(1,
                     QStringLiteral("<xs:simpleType name=\"%1%2\">").arg(QLatin1String(type.name), suffix));
                line(2, QStringLiteral("<xs:restriction base=\"xs:string\">"));
                line(3, QStringLiteral("<xs:pattern value=\"%1\"/>")
                            .arg(suffix.isEmpty() ? pattern : QStringLiteral("(%1)?").arg(pattern)));
                line(2, QStringLiteral("</xs:restriction>"));
                line(1, QStringLiteral("</xs:simpleType>"));
            }
        }
    }

    void record(TransferRecordKind kind) {
        line(1, QStringLiteral("<xs:element name=\"%1\">").arg(TransferRecords::rootName(kind)));
        line(2, QStringLiteral("<xs:complexType>"));
        line(3, QStringLiteral("<xs:sequence>"));
        line(4, QStringLiteral("<xs:element name=\"%1\" type=\"xs:string\"/>")
                    .arg(TransferRecords::versionElementName()));
        for (const TransferGroup* group : TransferRecords::children(kind, {}))
            groupElement(kind, *group, 4);
        line(3, QStringLiteral("</xs:sequence>"));
        line(2, QStringLiteral("</xs:complexType>"));
        line(1, QStringLiteral("</xs:element>"));
    }

    void groupElement(TransferRecordKind kind, const TransferGroup& group, int depth) {
        const int min = group.MayBeMissing ? 0 : group.Occurrences;
        line(depth,
             QStringLiteral("<xs:element name=\"%1\"%2>").arg(group.Name, occurs(min, group.Occurrences)));
        line(depth + 1, QStringLiteral("<xs:complexType>"));
        line(depth + 2, QStringLiteral("<xs:sequence>"));
        for (const TransferElement& e : group.Elements)
            line(depth + 3, QStringLiteral("<xs:element name=\"%1\" type=\"%2\"%3/>")
                                .arg(e.Name, typeName(e), occurs(e.mayBeAbsent() ? 0 : 1, 1)));
        for (const TransferGroup* child : TransferRecords::children(kind, group.Name))
            groupElement(kind, *child, depth + 3);
        line(depth + 2, QStringLiteral("</xs:sequence>"));
        line(depth + 1, QStringLiteral("</xs:complexType>"));
        line(depth, QStringLiteral("</xs:element>"));
    }

    void transferList() {
        line(1, QStringLiteral("<xs:element name=\"%1\">").arg(TransferRecords::listRootName()));
        line(2, QStringLiteral("<xs:complexType>"));
        line(3, QStringLiteral("<xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\">"));
        for (TransferRecordKind kind : {TransferRecordKind::Plant, TransferRecordKind::Maintenance})
            line(4, QStringLiteral("<xs:element ref=\"%1\"/>").arg(TransferRecords::rootName(kind)));
        line(3, QStringLiteral("</xs:choice>"));
        line(2, QStringLiteral("</xs:complexType>"));
        line(1, QStringLiteral("</xs:element>"));
    }

    const QString& text() const { return m_text; }

private:
    QString m_text;
};

} // namespace

QString TransferSchemaRelativePath() {
    return QStringLiteral("import/xsd/Klarion4_TransferListe_V4.06.xsd");
}

QByteArray TransferSchemaText() {
    SchemaWriter writer;
    writer.line(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>"));
    writer.line(0, QStringLiteral("<!-- Transfer records of version %1. Generated from the record table "
                                  "(exchange/TransferRecords.cpp) by k4_transfer_xsd; do not edit. -->")
                       .arg(TransferRecords::versionText(TransferVersion::V406)));
    writer.line(0, QStringLiteral("<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"));
    writer.simpleTypes();
    // The records are declared globally, so each can be validated alone; the
    // list itself is declared for completeness.
    writer.transferList();
    writer.record(TransferRecordKind::Plant);
    writer.record(TransferRecordKind::Maintenance);
    writer.line(0, QStringLiteral("</xs:schema>"));
    return writer.text().toLatin1();
}

} // namespace k4::exchange
