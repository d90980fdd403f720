/*
 * Validates records one at a time and collects those the schema refuses, each with a label for its
 * plant and the element at fault. check() is called once for each record and adds to the list;
 * warningText() then turns the collected refusals into one question for the user. With an unusable
 * schema the list stays empty, so callers have to ask isUsable() to tell that from a clean result.
 */
#include "TransferRecordCheck.h"

#include "uExport.h"

#include "platform/text/Codec.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace k4::exchange {

namespace {

// Upper limit of refusals listed singly in the warning; with 17 refusals, 15 lines are followed by
// "- und 2 weitere".
constexpr int kNamedAtMost = 15;

// The texts of the first elements of these names anywhere in the record.
QString plantLabel(const QByteArray& record) {
    QXmlStreamReader reader(text::decode(text::Charset::Iso8859_15, record));
    QString plantNumber, permit;
    // Stops as soon as both texts are found. Malformed XML, or a child element inside one of the
    // two, puts the reader into an error state; atEnd() is then true and the label is made from
    // what was found up to there.
    while (!reader.atEnd() && (plantNumber.isNull() || permit.isNull())) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"AnlagenNr" && plantNumber.isNull())
            plantNumber = reader.readElementText().trimmed();
        else if (reader.name() == u"ErlaubnisNr" && permit.isNull())
            permit = reader.readElementText().trimmed();
    }
    QStringList parts;
    if (!plantNumber.isEmpty())
        parts << QStringLiteral("Anlagen-Nr. „%1“").arg(plantNumber);
    if (!permit.isEmpty())
        parts << QStringLiteral("Erlaubnis-Nr. „%1“").arg(permit);
    return parts.join(QStringLiteral(", "));
}

// The element the library's first message names ("Element 'Abscheider': ...").
QString refusedElement(const QStringList& messages) {
    // The group captures the text between the quotes, so "Element 'Abscheider': ..." yields
    // Abscheider. Messages of another form are passed over.
    static const QRegularExpression named(QStringLiteral("Element '([^']+)'"));
    for (const QString& message : messages) {
        const auto match = named.match(message);
        if (match.hasMatch())
            return match.captured(1);
    }
    return {};
}

} // namespace

TransferRecordCheck::TransferRecordCheck(const QString& schemaFile)
    : m_validator(schemaFile, text::Charset::Iso8859_15) {
}

void TransferRecordCheck::check(int index, const QByteArray& record) {
    if (!isUsable())
        return;
    // The record comes without a declaration, so the one that opens the transfer file is put in
    // front and the checked bytes name the same encoding as the file.
    const QByteArray document = TExport::Declaration().toLatin1() + record;
    xml::ValidationResult result = m_validator.validateBytes(document);
    if (result.valid)
        return;
    m_refusals.push_back({index, plantLabel(record), refusedElement(result.messages), result.messages});
}

// Expects at least one refusal: the heading has a form for exactly one and a form with a number,
// and an empty list would give the latter with 0.
QString TransferRecordCheck::warningText() const {
    QStringList lines;
    lines << (m_refusals.size() == 1
                  ? QStringLiteral(
                        "Ein Satz der Exportdatei entspricht nicht dem Schema der Transferdateien; "
                        "jeder Import wird ihn abweisen:")
                  : QStringLiteral("%1 Sätze der Exportdatei entsprechen nicht dem Schema der "
                                   "Transferdateien; jeder Import wird sie abweisen:")
                        .arg(m_refusals.size()));
    for (std::size_t i = 0; i < m_refusals.size() && i < kNamedAtMost; ++i) {
        const Refusal& refusal = m_refusals[i];
        // Positions are stored from 0 and shown from 1, so index 0 reads "Anlage 1".
        QString line = QStringLiteral("- Anlage %1").arg(refusal.index + 1);
        if (!refusal.plant.isEmpty())
            line += QStringLiteral(" (%1)").arg(refusal.plant);
        if (!refusal.element.isEmpty())
            line += QStringLiteral(": Element „%1“").arg(refusal.element);
        lines << line;
    }
    if (m_refusals.size() > kNamedAtMost)
        lines << QStringLiteral("- und %1 weitere").arg(m_refusals.size() - kNamedAtMost);
    lines << QString() << QStringLiteral("Soll die Datei trotzdem gespeichert werden?");
    return lines.join(QLatin1Char('\n'));
}

} // namespace k4::exchange
