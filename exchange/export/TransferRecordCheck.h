#pragma once

#include "platform/xml/SchemaValidator.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace k4::exchange {

// Checks the records of a transfer list as they are written against the
// schema that every importing installation validates them with, so a record
// the import would refuse is known before the file is kept.
class TransferRecordCheck {
public:
    // A record the schema refuses: its position in the list (from 0), how the
    // user knows the plant, and the first element the schema objects to.
    struct Refusal {
        int index = 0;
        QString plant;   // "Anlagen-Nr. „A 17“, Erlaubnis-Nr. „E-4“", or empty
        QString element; // empty when the message names none
        QStringList messages;
    };

    explicit TransferRecordCheck(const QString& schemaFile);

    // False when the schema cannot be read; then nothing is checked.
    bool isUsable() const { return m_validator.isUsable(); }
    // One record as written into the list (ISO-8859-15 bytes, no declaration).
    void check(int index, const QByteArray& record);
    const std::vector<Refusal>& refusals() const { return m_refusals; }

    // The German warning naming the refused records (at most a screenful of
    // them, then how many more), ending with the question whether to keep the file.
    QString warningText() const;

private:
    xml::SchemaValidator m_validator;
    std::vector<Refusal> m_refusals;
};

} // namespace k4::exchange
