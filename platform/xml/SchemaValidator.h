#pragma once

#include "platform/text/Codec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

namespace k4::xml {

// The outcome of reading a schema or validating a document. The library's
// messages are collected here and never printed.
struct ValidationResult {
    bool valid = false;
    QStringList messages;

    explicit operator bool() const { return valid; }
};

// One XML schema, read once and used for any number of documents. Both the
// schema and every document are read with the given encoding, whatever their
// declarations say; the parser never touches the network, loads no external
// DTD and expands no entity (a document that uses an entity reference is
// invalid).
class SchemaValidator {
public:
    SchemaValidator(const QString& schemaFile, text::Charset charset);
    ~SchemaValidator();
    SchemaValidator(const SchemaValidator&) = delete;
    SchemaValidator& operator=(const SchemaValidator&) = delete;

    // False when the schema file could not be read or is no valid schema.
    bool isUsable() const { return m_schema != nullptr; }
    const QStringList& schemaMessages() const { return m_messages; }

    // Valid only when the file could be read and parsed and satisfies the schema.
    ValidationResult validateFile(const QString& xmlFile) const;
    // The same for a document held in memory (its bytes in the validator's encoding).
    ValidationResult validateBytes(const QByteArray& document) const;

private:
    // Reads the document with read (which gets the list for its messages) and validates it.
    template <typename Read> ValidationResult validate(Read&& read) const;

    struct Schema;
    std::unique_ptr<Schema> m_schema;
    text::Charset m_charset;
    QStringList m_messages;
};

// Reads the schema and validates one file against it; an unreadable document,
// an unreadable or invalid schema and an invalid document all give false.
ValidationResult validateFile(const QString& xmlFile, const QString& schemaFile, text::Charset charset);

} // namespace k4::xml
